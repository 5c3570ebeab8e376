#include "net/http/http_engine.h"

#include "settings/hidden_class_list.h"
#include "settings/project_data.h"

#include <algorithm>
#include <cstring>

std::int32_t SettingsGetHttpLogEnabled() {
  const CProjectData* project = GetCurrentProject();
  return project && project->m_option.m_httpLog != 0 ? 1 : 0;
}

std::int32_t UserAgentGetString(char* buffer) {
  if (!buffer) return 0;
  std::string agent = GetHttpUserAgent();
  std::size_t length = std::min<std::size_t>(agent.size(), 512);
  std::memcpy(buffer, agent.data(), length);
  return static_cast<std::int32_t>(length);
}
