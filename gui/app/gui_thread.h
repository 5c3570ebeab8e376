// Work for the GUI thread from any thread, with the Windows rule that a thread blocked
// in a synchronous send still serves the sends that arrive for it: the GUI thread
// serves pending calls from its event loop, from every nested modal loop (they process
// posted events) and inside GuiWait, so a platform thread waiting on the GUI and a GUI
// waiting on that thread never deadlock. Every cross-thread call goes through here
// (SendMessageSync, CallOnGuiThread); never send while holding a lock the GUI may need.
#pragma once

#include <functional>

#include "win_messages.h"

// Something that takes window messages (the main frame, LCD windows, receivers).
class CMessageTarget {
 public:
  virtual ~CMessageTarget() = default;
  virtual LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
};

// Records the calling thread as the GUI thread; called once the QApplication exists.
void InitGuiThread();
bool IsGuiThread();

// Runs fn on the GUI thread and returns its result; from the GUI thread it runs at once.
LRESULT CallOnGuiThread(const std::function<LRESULT()>& fn);
// The same for work that may be given up: a queued call that has not started when
// CancelQueuedCalls runs never runs, and its caller gets that result instead, as does
// every such call made afterwards until AcceptCancellableCalls. A call already running
// finishes normally.
LRESULT CallOnGuiThreadCancellable(const std::function<LRESULT()>& fn);
void CancelQueuedCalls(LRESULT result);
void AcceptCancellableCalls();
// SendMessage: the target's handler on the GUI thread; the caller waits for the result.
LRESULT SendMessageSync(CMessageTarget* target, std::uint32_t message, WPARAM wParam, LPARAM lParam);
// PostMessage: queued for the GUI thread's event loop; returns at once.
void PostMessageAsync(CMessageTarget* target, std::uint32_t message, WPARAM wParam, LPARAM lParam);
void PostToGuiThread(std::function<void()> fn);

// Runs every call that other threads have queued for the GUI thread.
void ServeIncomingSends();
// A wait of the GUI thread: serves incoming sends and Qt events until done() or the
// timeout (ms, -1 none); returns done(). From another thread it simply polls.
bool GuiWait(const std::function<bool()>& done, int timeoutMs);
