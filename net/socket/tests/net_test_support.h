// Shared helpers of the networking tests: empty platform pools, a trace recorder, an
// event recorder installed as the connection notifications, and loopback peers made
// with plain host sockets; eventually() comes from the platform tests' helpers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "net/socket/connection_events.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPool.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/tests/psai_test_support.h"

namespace nettest {

// The trace lines that nxc_printf writes.
class TraceRecorder : public RkPlatformStandInServices {
 public:
  std::int32_t TraceOutput(const char* text) override {
    std::lock_guard<std::mutex> guard(mutex_);
    text_ += text;
    return 0;
  }
  std::string text() {
    std::lock_guard<std::mutex> guard(mutex_);
    return text_;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    text_.clear();
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

// One reported event: its source and up to four values.
struct Event {
  std::string kind;  // "socket", "server", "accept", "udp", "receive", "query", "comm"
  std::int32_t a, b, c, d;
  bool operator==(const Event& other) const {
    return kind == other.kind && a == other.a && b == other.b && c == other.c && d == other.d;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << e.kind << "(" << e.a << "," << e.b << "," << e.c << "," << e.d << ")";
}

class EventRecorder {
 public:
  static EventRecorder& instance() {
    static EventRecorder recorder;
    return recorder;
  }
  void add(Event event) {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  // Removes and returns the first event of the kind and handle (a), waiting up to ten
  // seconds for it; a "none" event when it does not come.
  Event take(const std::string& kind, std::int32_t handle) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->kind == kind && (handle == kAny || it->a == handle)) {
          Event found = *it;
          events_.erase(it);
          return found;
        }
      }
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return {"none", 0, 0, 0, 0};
    }
  }
  // Whether an event of the kind and handle arrives within the time.
  bool arrivesWithin(const std::string& kind, std::int32_t handle, std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, time, [&] {
      for (const Event& e : events_) {
        if (e.kind == kind && (handle == kAny || e.a == handle)) return true;
      }
      return false;
    });
  }
  void clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.clear();
  }
  static constexpr std::int32_t kAny = -999999;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

inline quor::net::ConnectionNotifications recordingNotifications() {
  quor::net::ConnectionNotifications n;
  n.socketEvent = [](std::int32_t h, std::int32_t e, std::int32_t v) { EventRecorder::instance().add({"socket", h, e, v, 0}); };
  n.serverSocketEvent = [](std::int32_t h, std::int32_t e, std::int32_t v) {
    EventRecorder::instance().add({"server", h, e, v, 0});
  };
  n.serverSocketAccept = [](std::int32_t h, std::int32_t r, std::int32_t c) {
    EventRecorder::instance().add({"accept", h, r, c, 0});
  };
  n.udpEvent = [](std::int32_t h, std::int32_t t, std::int32_t v) { EventRecorder::instance().add({"udp", h, t, v, 0}); };
  n.udpReceive = [](std::int32_t h, std::int32_t count, std::int32_t length, std::int32_t port) {
    EventRecorder::instance().add({"receive", h, count, length, port});
  };
  n.udpQuery = [](std::int32_t v) { EventRecorder::instance().add({"query", 0, v, 0, 0}); };
  n.commEvent = [](std::int32_t h, std::int32_t e, std::int32_t v) { EventRecorder::instance().add({"comm", h, e, v, 0}); };
  return n;
}

// Every networking test starts from empty pools with a trace and the recorder.
class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PsaiEmptyAllPools();
    ASSERT_EQ(RkTraceInitialize(), 0);
    SetRkPlatformServices(&trace);
    EventRecorder::instance().clear();
    quor::net::ConnectionNotifications n = recordingNotifications();
    quor::net::SetConnectionNotifications(&n);
  }
  void TearDown() override {
    quor::net::SetConnectionNotifications(nullptr);
    SetRkPlatformServices(nullptr);
    RkTraceFinalize();
    PsaiEmptyAllPools();
  }
  EventRecorder& events() { return EventRecorder::instance(); }
  TraceRecorder trace;
};

// A host socket bound to 127.0.0.1 on a free port.
inline int boundHostSocket(int type, std::uint16_t* port) {
  int s = socket(AF_INET, type, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  // A peer that never answers must not hang the test.
  timeval timeout{10, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return s;
}

}  // namespace nettest
