/*
 * Keeps two copies of the proxy address, one for plain HTTP and one for HTTPS, and answers both
 * the over-the-air client and the HTTP engine from them. Initialization fills both from the same
 * project setting; until then, and after finalization, requests go straight to their origin. The
 * copies are file-wide and have no lock here.
 */
#include "ams/ota/network_setting.h"

#include <exception>
#include <new>
#include <string>

#include "net/http/http_host_services.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/log/emu_log.h"

namespace {

struct ProxyCopy {
  std::string host;
  std::uint16_t port = 0;
  // A host without a port, or a port without a host, counts as no proxy.
  bool set() const { return !host.empty() && port != 0; }
};
ProxyCopy httpProxy, httpsProxy;

// The host pointer handed out belongs to the stored copy or to the origin, so it is valid only
// until the setting is initialized or finalized again, or the origin's text goes away.
void proxyFor(const ProxyCopy& proxy, const NAppHostAddress* origin, NAppHostAddress* result) {
  if (!origin || !origin->host) {
    nxc_printf("[NAppNetworSetting] ERROR: the argument \"origin\" is invalid.\n");
    return;
  }
  if (!result) {
    nxc_printf("[NAppNetworSetting] ERROR: the argument \"proxy\" is invalid.\n");
    return;
  }
  *result = proxy.set() ? NAppHostAddress{proxy.host.c_str(), proxy.port} : *origin;
}

// Gives the engine the same choice as proxyFor, with a flag telling whether the address is a
// proxy. A null host is replaced because it could not be turned into a string.
HttpProxyAnswer engineProxy(bool secure, const char* host, std::uint16_t port) {
  const ProxyCopy& proxy = secure ? httpsProxy : httpProxy;
  return proxy.set() ? HttpProxyAnswer{proxy.host, proxy.port, true} : HttpProxyAnswer{host ? host : "", port, false};
}

}  // namespace

std::int32_t NAppNetworkSettingInitialize() {
  // Clearing first means that each early way out below leaves no proxy from an earlier project.
  httpProxy = httpsProxy = ProxyCopy{};
  try {
    // The project's proxy as the HTTP engine's default services read it (enabled, host, port).
    HttpProxyAnswer answer = HttpDefaultHostServices().proxy(false, "", 0);
    if (!answer.viaProxy || answer.host.empty() || answer.port == 0) return 0;
    try {
      httpProxy = ProxyCopy{answer.host, answer.port};
      httpsProxy = httpProxy;
    } catch (const std::bad_alloc&) {
      // The second copy can fail after the first succeeded; clearing both keeps HTTP and HTTPS
      // from differing.
      httpProxy = httpsProxy = ProxyCopy{};
      EmuLogError(__FILE__, __LINE__, "HTTP Proxy Not Enough Memory");
      return -1;
    }
    EmuLogInfo(__FILE__, __LINE__, "HTTP Proxy Host name [%s]", httpProxy.host.c_str());
    EmuLogInfo(__FILE__, __LINE__, "HTTP Proxy Port number [%d]", httpProxy.port);
  } catch (const std::exception&) {
    // A setting that cannot be read is logged but still returns 0, and connections are then made
    // directly.
    EmuLogError(__FILE__, __LINE__, "Unknown Exception in HTTP PROXY Initialize Function");
  }
  return 0;
}

void NAppNetworkSettingFinalize() { httpProxy = httpsProxy = ProxyCopy{}; }

void NAppNetworkSettingGetHttpProxy(const NAppHostAddress* origin, NAppHostAddress* result) {
  proxyFor(httpProxy, origin, result);
}

void NAppNetworkSettingGetHttpsProxy(const NAppHostAddress* origin, NAppHostAddress* result) {
  proxyFor(httpsProxy, origin, result);
}

void NAppNetworkSettingServeHttpEngine() {
  // Starts from the current services so that replacing the proxy callback leaves the others as
  // they are.
  HttpHostServices services = HttpGetHostServices();
  services.proxy = &engineProxy;
  HttpSetHostServices(services);
}
