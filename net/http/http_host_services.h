// What the HTTP engine takes from the VM host: the notifier that posts its events into
// the VM's HTTP connection queue, and the network settings' proxy for http and https.
// The host installs its own; the defaults post nothing and take the proxy from the open
// project's network settings.
#pragma once

#include <cstdint>
#include <string>

struct HttpProxyAnswer {
  std::string host;
  std::uint16_t port = 0;
  bool viaProxy = false;
};

struct HttpHostServices {
  // (event target, code, value); the post's result.
  std::int32_t (*notify)(std::int32_t target, std::int32_t code, std::int32_t value);
  // The proxy for the origin, or the origin itself when none is configured.
  HttpProxyAnswer (*proxy)(bool secure, const char* host, std::uint16_t port);
};

HttpHostServices HttpDefaultHostServices();
void HttpSetHostServices(const HttpHostServices& services);
const HttpHostServices& HttpGetHostServices();
