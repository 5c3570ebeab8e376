// The test-kit client: in a test-kit run the VM fetches the next test application from
// a compatibility-test server over HTTP ("http://host:port/test/getNextApp[.jad]", then
// the archive URL the descriptor names) through the HTTP engine, whose events for its
// own connection (notification handle 0) arrive in the wait record of DmHttpNotifyEvent.
// VM thread (or the manager's VM thread for DamsTckGetDescriptor).
//
// The server is the default "http://127.0.0.1/", else the descriptor's
// "microOmbrel-TckServer", else "-tck_host URL" of the launch arguments, on port 8088 when
// none is named; a 503 is asked again. The test application is registered as "/tck.jar"
// before "/app.jar", and the run returns 2 so that the host starts the next test; a failed
// fetch returns 0 and ends the series. The HTTP host services' notifier must be
// DmHttpNotifyEvent, installed by whoever links both.
#pragma once

#include <cstdint>

#include "vmhost/vm_launch.h"

namespace quor {

// The test-kit record the manager makes for a test-kit run; the buffers are its own.
struct DmTckRecord {
  std::int32_t reserved[2];
  char* archive;
  std::int32_t archiveLength, archiveSize;
  char* descriptor;
  std::int32_t descriptorLength, descriptorSize;
  char* archiveUrl;
  std::int32_t archiveUrlSize;
  char* mainClass;
  std::int32_t mainClassSize;
  std::int32_t downloaded;  // 1 once the host put the test application into the archive buffer
};

// The HTTP engine's porting functions the client calls (the emulator installs the real
// ones; without them every fetch fails to open).
struct TckHttpFunctions {
  std::int32_t (*open)(const std::uint8_t* url, std::int32_t urlLength, std::int32_t method, std::int32_t target);
  std::int32_t (*finishRequest)(std::int32_t handle);
  std::int32_t (*read)(std::int32_t handle, std::uint8_t* buffer, std::int32_t size);
  std::int32_t (*close)(std::int32_t handle);
};
void omTck_setHttpFunctions(const TckHttpFunctions* functions);  // copied; null: none

enum : std::int32_t { kTckKindCldc = 0, kTckKindMidp = 1 };
constexpr std::int32_t kTckServerRoom = 64;

// One test-kit run's state.
struct TckState {
  std::int32_t active;
  std::int32_t kind;
  char server[kTckServerRoom];  // host:port
  DmTckRecord* record;
};

// The kind of a test-kit class name, -1 for any other name.
std::int32_t omTck_classify(const char* className);
// The key names of a kind: 0 request path, 1 archive size, 2 main class, 3 archive URL,
// 4-6 the MyValet, UseBrowser and UseTelephone switches; null after
// "omTck: get key index error.\n".
const char* omTck_key(std::int32_t kind, std::int32_t index);
// The "host:port" of a server URL ("http[s]://host[:port]/..."); ":8088" when it names no
// port. 0, or -1 when it does not fit in 63 characters.
std::int32_t omTck_serverHostPort(const char* url, char* out);
// The value of a key in a descriptor text into out (at most room - 1 characters); for
// the main-class key of the MIDP kind the third comma field. Its length, or -1.
std::int32_t omTck_readKey(const char* text, std::int32_t length, const char* key, bool thirdField, char* out,
                           std::int32_t room);
// One GET into buffer (header and body); the HTTP status and *received, or -1.
std::int32_t omTck_httpGet(const char* url, char* buffer, std::int32_t size, std::int32_t* received);
// Fetches the next test application into the record: 200, or -1 (bad server text,
// URL too long), -2 (no answer), -3 (another status), -4 (no archive URL), -5 (archive
// fetch failed), -6 (no main class). With descriptorOnly the archive is not fetched.
std::int32_t omTck_fetchNext(TckState* state, bool descriptorOnly);

// The server a run uses unless the descriptor ("microOmbrel-TckServer") or the launch
// arguments ("-tck_host") name another: "http://127.0.0.1/" until set (copied; the
// manager may set the one of its own arguments).
void omTck_setDefaultServerUrl(const char* url);
const char* omTck_defaultServerUrl();
// The server URL a descriptor attribute may name: 4 to 63 characters, "http://" or
// "https://" first, ending with one "/" (not "//").
bool omTck_isServerUrl(const char* value, std::int32_t length);

// DamsTckGetDescriptor: the next test descriptor (MIDP kind) into the application's
// test-kit record; its length, or -1, -2, -3 when fetching, opening or parsing fails.
std::int32_t DamsTckGetDescriptor(std::int32_t heapSize, void* heap, const DmJavaApp* app);
// The same from the server the test kit's descriptor names ("microOmbrel-TckServer"), else
// the default; serverUrl (the "-tck_host" of the launch arguments) comes before both.
std::int32_t omTck_getDescriptor(const DmJavaApp* app, const char* serverUrl);

}  // namespace quor
