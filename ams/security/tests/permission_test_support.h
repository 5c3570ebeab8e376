// Shared by the permission tests that run a suite against the real manager: a loopback
// peer for the suite's socket opens, and the state a permission has in the record of the
// selected application.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "ams/security/permission_store.h"

namespace permission_test {

// Accepts connections on loopback, counts them and closes each at once.
class CountingPeer {
 public:
  CountingPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 8) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (int client; (client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        ++accepted_;
        close(client);
      }
    });
  }
  ~CountingPeer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  CountingPeer(const CountingPeer&) = delete;
  CountingPeer& operator=(const CountingPeer&) = delete;
  int port() const { return port_; }  // 0 when the peer could not listen
  int accepted() const { return accepted_; }

 private:
  int listener_ = -1, port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

// The state of the named permission in the selected application's record, -1 when the
// record has no such permission.
inline std::int32_t StoredPermissionState(const std::u16string& name) {
  for (std::int32_t n = 0; n < quor::RkMidp20PermissionGetNumPermissions(); ++n)
    if (quor::RkMidp20PermissionGetPermissionName(n) == name) return quor::RkMidp20PermissionGetState(n);
  return -1;
}

}  // namespace permission_test
