// The handset's network setting: the proxy for plain HTTP and the one for HTTPS tunnels,
// copied once from the open project when the services start. The over-the-air client
// connects through it, and the HTTP engine of Java applications asks it for its proxy
// while the platform runs.
#pragma once

#include <cstdint>

struct NAppHostAddress {
  const char* host;  // terminated
  std::uint16_t port;
};

// 0, or -1 when a copy cannot be made.
std::int32_t NAppNetworkSettingInitialize();
void NAppNetworkSettingFinalize();
// The address to connect to for a request to origin: the proxy when one is set, else the
// origin. A null origin, origin host or result is traced and leaves the result alone.
void NAppNetworkSettingGetHttpProxy(const NAppHostAddress* origin, NAppHostAddress* result);
void NAppNetworkSettingGetHttpsProxy(const NAppHostAddress* origin, NAppHostAddress* result);
// Has the HTTP engine of Java applications ask this setting for its proxy (until the
// engine's services are reset when it stops).
void NAppNetworkSettingServeHttpEngine();
