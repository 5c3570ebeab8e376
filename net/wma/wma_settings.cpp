/*
 * Keeps the ports and the server name of the messaging link in one process-wide object behind a
 * lock. Setters check their text before they store anything, and getters return copies. Each call
 * locks for itself, so values read by separate calls may come from different moments.
 */
#include "net/wma/wma_settings.h"

#include <cstring>
#include <mutex>

namespace {

struct WmaSettings {
  uint16_t clientPort = kWmaDefaultClientPort;
  uint16_t serverPort = kWmaDefaultServerPort;
  // Zero-filled, one byte beyond the longest name so it always ends in NUL.
  char serverName[kWmaServerNameMax + 1] = {};
  size_t serverNameLength = 0;
};

std::mutex settingsLock;
WmaSettings settings;

// The value is checked after each digit so a long run of digits cannot overflow.
bool parsePort(const char* text, size_t length, uint16_t* port) {
  uint32_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // "70000" passes as 7000, then becomes 70000 and is refused. With length 0 the loop does not
    // run and the port is 0.
    if (value > 65535) return false;
  }
  *port = static_cast<uint16_t>(value);
  return true;
}

int setPort(const char* text, size_t length, uint16_t WmaSettings::*field) {
  uint16_t port = 0;
  // A null text is accepted only with length 0, where parsePort does not read it.
  if ((text == nullptr && length != 0) || !parsePort(text, length, &port)) return -1;
  std::lock_guard<std::mutex> guard(settingsLock);
  settings.*field = port;
  return 0;
}

}  // namespace

int WmaSetClientPort(const char* text, size_t length) { return setPort(text, length, &WmaSettings::clientPort); }

int WmaSetServerPort(const char* text, size_t length) { return setPort(text, length, &WmaSettings::serverPort); }

int WmaSetServerName(const char* text, size_t length) {
  if (length > kWmaServerNameMax || (text == nullptr && length != 0)) return -1;
  std::lock_guard<std::mutex> guard(settingsLock);
  // Clears the whole buffer, so no tail of a longer earlier name stays behind the new one.
  std::memset(settings.serverName, 0, sizeof settings.serverName);
  if (length != 0) std::memcpy(settings.serverName, text, length);
  settings.serverNameLength = length;
  return 0;
}

uint16_t WmaGetClientPort() {
  std::lock_guard<std::mutex> guard(settingsLock);
  return settings.clientPort;
}

uint16_t WmaGetServerPort() {
  std::lock_guard<std::mutex> guard(settingsLock);
  return settings.serverPort;
}

std::string WmaGetServerName() {
  std::lock_guard<std::mutex> guard(settingsLock);
  return std::string(settings.serverName, settings.serverNameLength);
}

void WmaResetSettings() {
  std::lock_guard<std::mutex> guard(settingsLock);
  settings = WmaSettings{};
}
