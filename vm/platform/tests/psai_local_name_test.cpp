// The local name of a socket under a resolver that answers the machine's own name slowly:
// the name is looked up once for the process, not at every query (the VM thread asks for
// local addresses, and a stalled resolver would stall it each time). This program stands
// in for the C library's gethostname and getaddrinfo.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "vm/platform/Psai.h"

namespace {

constexpr char kHostName[] = "quor-slow-resolver-host";
constexpr std::uint32_t kHostAddress = 0x0A010203;  // 10.1.2.3
std::atomic<int> gHostLookups{0};

}  // namespace

extern "C" int gethostname(char* name, size_t length) {
  if (length < sizeof kHostName) return -1;
  std::memcpy(name, kHostName, sizeof kHostName);
  return 0;
}

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
  using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (node && std::strcmp(node, kHostName) == 0) {
    ++gHostLookups;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    addrinfo numeric{};
    numeric.ai_family = AF_INET;
    numeric.ai_flags = AI_NUMERICHOST;
    return real("10.1.2.3", service, &numeric, result);
  }
  return real(node, service, hints, result);
}

TEST(PsaiLocalName, TheHostNameIsLookedUpOnceWhateverTheQueries) {
  std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  PsaiSocketAddress loopback{0x7F000001, 0};
  ASSERT_EQ(PsaiSocketBind(s, &loopback, 8), 0);
  for (int i = 0; i < 20; ++i) {
    PsaiSocketAddress local{};
    std::int32_t length = 0;
    ASSERT_EQ(PsaiSocketGetLocalName(s, &local, &length), 0);
    EXPECT_EQ(local.address, kHostAddress) << "the host name's address";
    EXPECT_NE(local.port, 0);
  }
  EXPECT_EQ(gHostLookups.load(), 1);
  PsaiSocketClose(s);
}
