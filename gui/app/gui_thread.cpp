/*
 * Carries calls from other threads to the GUI thread through one shared queue. A sender adds a
 * record, wakes the GUI thread and sleeps until the record is marked done, either by
 * ServeIncomingSends after running it or by CancelQueuedCalls without running it. Posted work
 * takes Qt's own event queue instead, and nobody waits for it. InitGuiThread has to run first,
 * because the choice between running at once and queueing rests on the thread id it records.
 */
#include "gui_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Shared by the waiting sender and the thread that serves it. The result and the done flag are
// written under the queue's mutex.
struct PendingCall {
  std::function<LRESULT()> fn;
  LRESULT result = 0;
  bool done = false;
  bool cancellable = false;
};

struct CallQueue {
  std::mutex mutex;
  std::condition_variable changed;  // a call queued or finished
  std::deque<std::shared_ptr<PendingCall>> calls;
  bool refusingCancellable = false;  // after CancelQueuedCalls until AcceptCancellableCalls
  LRESULT refusal = 0;
};

CallQueue& Queue() {
  static auto* queue = new CallQueue;  // outlives threads still sending at exit
  return *queue;
}

std::thread::id g_guiThread;

void WakeGuiThread() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { ServeIncomingSends(); }, Qt::QueuedConnection);
}

}  // namespace

void InitGuiThread() { g_guiThread = std::this_thread::get_id(); }

bool IsGuiThread() { return std::this_thread::get_id() == g_guiThread; }

void ServeIncomingSends() {
  CallQueue& queue = Queue();
  for (;;) {
    std::shared_ptr<PendingCall> call;
    {
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (queue.calls.empty()) return;
      call = queue.calls.front();
      queue.calls.pop_front();
    }
    // Runs without the lock, so fn may itself send or queue calls. The record has already left the
    // queue, so a nested ServeIncomingSends cannot run it twice.
    LRESULT result = call->fn();
    {
      std::lock_guard<std::mutex> lock(queue.mutex);
      call->result = result;
      call->done = true;
    }
    // All senders share this condition, so all are woken and each checks its own done flag.
    queue.changed.notify_all();
  }
}

namespace {

LRESULT QueueAndWait(const std::function<LRESULT()>& fn, bool cancellable) {
  auto call = std::make_shared<PendingCall>();
  call->fn = fn;
  call->cancellable = cancellable;
  CallQueue& queue = Queue();
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Tested under the same lock as the insertion, so a cancellable call is either refused here or
    // already queued where CancelQueuedCalls finds it.
    if (cancellable && queue.refusingCancellable) return queue.refusal;
    queue.calls.push_back(call);
  }
  queue.changed.notify_all();  // a GUI thread inside GuiWait
  WakeGuiThread();             // a GUI thread in an event loop
  std::unique_lock<std::mutex> lock(queue.mutex);
  queue.changed.wait(lock, [&] { return call->done; });
  return call->result;
}

}  // namespace

LRESULT CallOnGuiThread(const std::function<LRESULT()>& fn) {
  // Queueing from the GUI thread would make it wait for itself.
  if (IsGuiThread()) return fn();
  return QueueAndWait(fn, false);
}

LRESULT CallOnGuiThreadCancellable(const std::function<LRESULT()>& fn) {
  if (IsGuiThread()) return fn();
  return QueueAndWait(fn, true);
}

void CancelQueuedCalls(LRESULT result) {
  CallQueue& queue = Queue();
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.refusingCancellable = true;
    queue.refusal = result;
    for (auto it = queue.calls.begin(); it != queue.calls.end();) {
      // Calls that may not be cancelled keep their place and order. One already running has left
      // the queue and is not touched.
      if ((*it)->cancellable) {
        (*it)->result = result;
        (*it)->done = true;
        it = queue.calls.erase(it);
      } else {
        ++it;
      }
    }
  }
  queue.changed.notify_all();
}

LRESULT SendMessageSync(CMessageTarget* target, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!target) return 0;
  return CallOnGuiThread([=] { return target->HandleMessage(message, wParam, lParam); });
}

void PostToGuiThread(std::function<void()> fn) {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void PostMessageAsync(CMessageTarget* target, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Only the pointer is queued, so the target must still exist when the event loop reaches the
  // message.
  if (target) PostToGuiThread([=] { target->HandleMessage(message, wParam, lParam); });
}

bool GuiWait(const std::function<bool()>& done, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  const bool gui = IsGuiThread();
  CallQueue& queue = Queue();
  while (!done()) {
    // The last done() catches a condition that came true just as the time ran out.
    if (timeoutMs >= 0 && Clock::now() >= deadline) return done();
    if (gui) {
      ServeIncomingSends();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::unique_lock<std::mutex> lock(queue.mutex);
    // A change in done() does not signal this condition, so the sleep is cut to 5 ms slices; on
    // the GUI thread a newly queued call ends it sooner.
    queue.changed.wait_for(lock, std::chrono::milliseconds(5),
                           [&] { return gui && !queue.calls.empty(); });
  }
  return true;
}

void AcceptCancellableCalls() {
  CallQueue& queue = Queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.refusingCancellable = false;
}
