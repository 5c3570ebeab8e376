// The VM-interface object's list of window receivers and the receiver each
// interested window owns. A broadcast delivers to every receiver, in attach order,
// synchronously on the broadcasting thread's behalf.
#pragma once

#include <mutex>
#include <vector>

#include "gui_thread.h"

class CNotifyReceiver;

class CNotifyBroadcaster {
 public:
  CNotifyBroadcaster() = default;
  CNotifyBroadcaster(const CNotifyBroadcaster&) = delete;
  CNotifyBroadcaster& operator=(const CNotifyBroadcaster&) = delete;
  ~CNotifyBroadcaster();

  void Attach(CNotifyReceiver* receiver);
  void Detach(CNotifyReceiver* receiver);
  void Broadcast(std::uint32_t message, WPARAM wParam, LPARAM lParam);

 private:
  // Platform threads broadcast while windows attach on the GUI thread.
  std::mutex mutex_;
  std::vector<CNotifyReceiver*> receivers_;
};

class CNotifyReceiver {
 public:
  CNotifyReceiver() = default;
  CNotifyReceiver(const CNotifyReceiver&) = delete;
  CNotifyReceiver& operator=(const CNotifyReceiver&) = delete;
  virtual ~CNotifyReceiver();

  // Sends the message to the window (and waits for it) when one is set.
  virtual LRESULT Deliver(std::uint32_t message, WPARAM wParam, LPARAM lParam);
  virtual void RemoveBroadcaster(CNotifyBroadcaster* broadcaster);
  virtual void AddBroadcaster(CNotifyBroadcaster* broadcaster);

  void SetWindow(CMessageTarget* window) { window_ = window; }
  CMessageTarget* GetWindow() const { return window_; }

 private:
  std::mutex mutex_;
  CMessageTarget* window_ = nullptr;
  std::vector<CNotifyBroadcaster*> broadcasters_;
};
