/*
 * Links broadcasters and receivers many to many, each side listing the other under its own mutex.
 * Attach fills both lists, and either destructor takes its object out of its partners' lists. Each
 * method releases its own mutex before calling the other side, so the two locks are never nested
 * and cannot deadlock each other.
 */
#include "notify_broadcaster.h"

#include <algorithm>

namespace {

template <typename T>
bool Contains(const std::vector<T*>& list, T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename T>
void Erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

CNotifyBroadcaster::~CNotifyBroadcaster() {
  std::vector<CNotifyReceiver*> receivers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap empties the list under the lock and leaves a private copy to walk without it.
    receivers.swap(receivers_);
  }
  for (CNotifyReceiver* receiver : receivers) receiver->RemoveBroadcaster(this);
}

void CNotifyBroadcaster::Attach(CNotifyReceiver* receiver) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Attaching twice keeps one entry, so a receiver gets each message once.
    if (!Contains(receivers_, receiver)) receivers_.push_back(receiver);
  }
  receiver->AddBroadcaster(this);
}

void CNotifyBroadcaster::Detach(CNotifyReceiver* receiver) {
  std::lock_guard<std::mutex> lock(mutex_);
  Erase(receivers_, receiver);
}

void CNotifyBroadcaster::Broadcast(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  std::vector<CNotifyReceiver*> receivers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    receivers = receivers_;  // never deliver under the lock: the GUI may attach meanwhile
  }
  // Receivers are served in the order they were attached; one attached during the loop first hears
  // the next broadcast.
  for (CNotifyReceiver* receiver : receivers) receiver->Deliver(message, wParam, lParam);
}

CNotifyReceiver::~CNotifyReceiver() {
  std::vector<CNotifyBroadcaster*> broadcasters;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    broadcasters.swap(broadcasters_);
  }
  for (CNotifyBroadcaster* broadcaster : broadcasters) broadcaster->Detach(this);
  window_ = nullptr;
}

LRESULT CNotifyReceiver::Deliver(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  // A receiver without a window drops the message and answers 0.
  return window_ ? SendMessageSync(window_, message, wParam, lParam) : 0;
}

void CNotifyReceiver::RemoveBroadcaster(CNotifyBroadcaster* broadcaster) {
  std::lock_guard<std::mutex> lock(mutex_);
  Erase(broadcasters_, broadcaster);
}

void CNotifyReceiver::AddBroadcaster(CNotifyBroadcaster* broadcaster) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Contains(broadcasters_, broadcaster)) broadcasters_.push_back(broadcaster);
}
