#include "net/http/http_host_services.h"

#include "settings/project_data.h"

namespace {

std::int32_t postNothing(std::int32_t, std::int32_t, std::int32_t) { return 0; }

// The project's proxy serves http and https alike, when a host and a port are set.
HttpProxyAnswer projectProxy(bool, const char* host, std::uint16_t port) {
  const CProjectData* project = GetCurrentProject();
  if (project) {
    const NetworkSetting& network = project->m_java.m_network;
    if (network.m_useProxy && !network.m_proxyAddress.empty() && network.m_proxyPort > 0 &&
        network.m_proxyPort <= 65535)
      return {network.m_proxyAddress, static_cast<std::uint16_t>(network.m_proxyPort), true};
  }
  return {host, port, false};
}

HttpHostServices installed = HttpDefaultHostServices();

}  // namespace

HttpHostServices HttpDefaultHostServices() { return {postNothing, projectProxy}; }

void HttpSetHostServices(const HttpHostServices& services) { installed = services; }

const HttpHostServices& HttpGetHostServices() { return installed; }
