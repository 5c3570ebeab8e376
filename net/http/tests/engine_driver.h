// The HTTP tests' view of the engine: a recorder in place of the VM host's notifier, a
// settable proxy, and a driver that runs one request phase by phase as the Java side
// does, waiting for each phase's event.
#pragma once

#include "net/http/http_engine.h"
#include "net/http/http_host_services.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace http_test {

struct HttpEvent {
  std::int32_t target, code, value;
  bool operator==(const HttpEvent&) const = default;
};

class EventRecorder {
 public:
  static EventRecorder& get() {
    static EventRecorder recorder;
    return recorder;
  }
  static std::int32_t notify(std::int32_t target, std::int32_t code, std::int32_t value) {
    get().post({target, code, value});
    // Holds the posting worker back after a close event, as a busy machine would.
    if (code == 8 && get().lingerAfterClose_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 1;
  }
  void lingerAfterClose(bool on) { lingerAfterClose_ = on; }
  void post(HttpEvent event) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      events_.push_back(event);
    }
    changed_.notify_all();
  }
  // The next event of the target not yet taken; {target, -1, -1} after the time-out.
  HttpEvent take(std::int32_t target, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> guard(lock_);
    HttpEvent found{target, -1, -1};
    changed_.wait_for(guard, timeout, [&] {
      for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->target == target) {
          found = *it;
          events_.erase(it);
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::vector<HttpEvent> pending(std::int32_t target) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<HttpEvent> result;
    for (const HttpEvent& e : events_)
      if (e.target == target) result.push_back(e);
    return result;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<HttpEvent> events_;
  std::atomic<bool> lingerAfterClose_{false};
};

struct ProxySetting {
  static ProxySetting& get() {
    static ProxySetting setting;
    return setting;
  }
  static HttpProxyAnswer answer(bool, const char* host, std::uint16_t port) {
    const ProxySetting& s = get();
    if (s.port) return {s.host, s.port, true};
    return {host, port, false};
  }
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: no proxy
};

inline void installTestServices() { HttpSetHostServices({EventRecorder::notify, ProxySetting::answer}); }

// One request, run as the Java side runs it.
class Request {
 public:
  Request(std::string url, std::int32_t method, std::int32_t target) : url_(std::move(url)), target_(target) {
    handle_ = HttpOpen(reinterpret_cast<const std::uint8_t*>(url_.data()), static_cast<std::int32_t>(url_.size()),
                       method, target);
  }
  HttpHandle handle() const { return handle_; }
  std::int32_t target() const { return target_; }
  HttpEvent next() { return EventRecorder::get().take(target_); }
  std::vector<HttpEvent>& events() { return events_; }

  // Waits for the phase's event, skipping the HTTPS notice (2, 0); keeps every event seen.
  HttpEvent expectPhase() {
    for (;;) {
      HttpEvent e = next();
      events_.push_back(e);
      if (e.code != 2) return e;
    }
  }
  void headers(std::vector<std::pair<std::string, std::string>> list) {
    headerTexts_ = std::move(list);
    entries_.clear();
    for (auto& [name, value] : headerTexts_)
      entries_.push_back({reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<std::int32_t>(name.size()),
                          reinterpret_cast<const std::uint8_t*>(value.data()), static_cast<std::int32_t>(value.size())});
    HttpWriteHeader(handle_, entries_.data(), static_cast<std::int32_t>(entries_.size()));
  }
  void body(const std::string& bytes) {
    body_ = bytes;
    HttpWrite(handle_, reinterpret_cast<const std::uint8_t*>(body_.data()), static_cast<std::int32_t>(body_.size()));
  }
  // Reads until the end of the response, or a failure event; the bytes received. With
  // arrivedFirst, as the Java side reads: what has arrived at once, the rest through the
  // worker.
  std::string readAll(std::int32_t chunk = 8192, HttpEvent* last = nullptr, bool arrivedFirst = false) {
    std::string received;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(chunk));
    for (;;) {
      std::int32_t taken = arrivedFirst ? HttpReadArrived(handle_, buffer.data(), chunk) : kHttpReadLater;
      if (taken >= 0) ++arrivedReads_;
      if (taken > 0) {
        received.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(taken));
        continue;
      }
      if (taken == kHttpReadLater && HttpRead(handle_, buffer.data(), chunk) != 0) break;
      HttpEvent e = taken == 0 ? HttpEvent{target_, 7, 0} : expectPhase();
      if (last) *last = e;
      if (e.code != 7 || e.value <= 0) break;
      received.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(e.value));
    }
    return received;
  }
  // Reads that took arrived bytes (or the end) without the worker.
  int arrivedReads() const { return arrivedReads_; }
  // open, headers, finish, read all, close: the bytes of the response.
  std::string simpleGet(std::vector<std::pair<std::string, std::string>> list = {}, bool arrivedFirst = false) {
    expectPhase();
    headers(std::move(list));
    expectPhase();
    HttpFinishRequest(handle_);
    expectPhase();
    std::string response = readAll(8192, nullptr, arrivedFirst);
    close();
    return response;
  }
  HttpEvent close() {
    HttpClose(handle_);
    for (;;) {
      HttpEvent e = next();
      events_.push_back(e);
      if (e.code == 8 || e.code == -1) return e;
    }
  }

 private:
  std::string url_;
  std::int32_t target_;
  HttpHandle handle_;
  std::vector<std::pair<std::string, std::string>> headerTexts_;
  std::vector<HttpHeaderEntry> entries_;
  std::string body_;
  std::vector<HttpEvent> events_;
  int arrivedReads_ = 0;
};

}  // namespace http_test
