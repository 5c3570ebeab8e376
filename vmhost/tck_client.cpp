// The test-kit client (see tck_client.h).
#include "vmhost/tck_client.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "vmhost/connection_events.h"
#include "vm/platform/RkPorting.h"
#include "vm/support/vm_printf.h"

namespace quor {

namespace {

// Fetches a test descriptor, and if wanted its archive, by driving event-based HTTP functions as
// if they were blocking calls. Each step (open, finish the request, read, close) clears one shared
// wait record, makes the call and waits for the matching event, so only one exchange can run at a
// time. omTck_getDescriptor chooses the server and hands over to omTck_fetchNext, which builds the
// URL, gets the body through getBody and omTck_httpGet, and picks the values out with
// omTck_readKey. Results land in the caller's record.
constexpr std::int32_t kHttpGetMethod = 1;
constexpr std::int32_t kEventOpened = 1, kEventFinished = 6, kEventRead = 7, kEventClosed = 8;
constexpr std::int32_t kUrlRoom = 128;
constexpr std::int32_t kPollMilliseconds = 100;

// Both tables must keep the same order, since omTck_key picks by index alone: 0 is the request
// path, 2 the main class, 3 the archive URL.
const char* const kCldcKeys[] = {"getNextApp", "JAR-File-Size", "Main-Class", "JAR-File-URL",
                                 "MyValet",    "UseBrowser",    "UseTelephone"};
const char* const kMidpKeys[] = {"getNextApp.jad", "MIDlet-Jar-Size", "MIDlet-1",    "MIDlet-Jar-URL",
                                 "MyValet",        "UseBrowser",      "UseTelephone"};

std::mutex functionsLock;
TckHttpFunctions http{};
std::string defaultServer = "http://127.0.0.1/";

// Returns a copy, so one exchange uses the same set of functions throughout and the lock is not
// held during the waits.
TckHttpFunctions httpFunctions() {
  std::lock_guard<std::mutex> guard(functionsLock);
  return http;
}

// Has to run before the call that causes the event. Clearing the record afterwards could wipe out
// an event that has already arrived, and waitForEvent would then not return.
void armWait() {
  HttpTestKitWait& wait = omTestKit_httpWait();
  wait.arrived = 0;
  wait.event = -1;
  wait.value = 0;
}

// Polls the wait record; the VM wake-up event ends each 100 ms wait early.
std::int32_t waitForEvent(std::int32_t* value) {
  HttpTestKitWait& wait = omTestKit_httpWait();
  // There is no overall time limit: the loop ends only when an event has arrived.
  for (std::int32_t polls = 1; !wait.arrived; ++polls) {
    RkWakeupEventReset();
    // Second look after the reset: an event that came between the loop test and the reset has lost
    // its wake-up signal, but its arrived flag is still seen here.
    if (wait.arrived) break;
    RkWakeupEventWait(kPollMilliseconds);
    // 100 polls of at most 100 ms are about 10 seconds, hence polls / 10. Early wake-ups make the
    // real time shorter.
    if (polls % 100 == 0) consolePrintf("[tck_agent] Waiting for HTTP event... %d(sec)\n", polls / 10);
  }
  *value = wait.value;
  return wait.event;
}

// Advances the CR LF CR LF matcher over the new bytes; the offset just past the header, or -1.
std::int32_t headerEnd(const char* data, std::int32_t from, std::int32_t to, std::int32_t* state) {
  static const char kEnd[] = "\r\n\r\n";
  for (std::int32_t i = from; i < to; ++i) {
    // The state counts the characters matched so far and is kept by the caller, so an end split
    // over two reads is still found. On a mismatch a CR counts as a new first character: in CR CR
    // LF CR LF the second CR starts the match again.
    if (data[i] == kEnd[*state]) {
      if (++*state == 4) return i + 1;
    } else {
      *state = data[i] == '\r' ? 1 : 0;
    }
  }
  return -1;
}

// The status at offset 9 of the status line and the Content-Length, -1 when none.
void parseHeader(const char* data, std::int32_t headerSize, std::int32_t* status, std::int32_t* contentLength) {
  // The copy ends with a null, which atoi needs. In "HTTP/1.1 200 OK" offset 9 is the "2" of the
  // status.
  std::string header(data, static_cast<std::size_t>(headerSize));
  *status = header.size() > 12 ? std::atoi(header.c_str() + 9) : -1;
  *contentLength = -1;
  static const char kLength[] = "Content-Length: ";
  // Looks only straight after a CR LF, so the text counts just at the start of a line. The
  // comparison is exact, including case and the single space.
  for (std::size_t at = header.find("\r\n"); at != std::string::npos; at = header.find("\r\n", at + 2)) {
    if (header.compare(at + 2, sizeof kLength - 1, kLength) == 0) {
      *contentLength = std::atoi(header.c_str() + at + 2 + sizeof kLength - 1);
      break;
    }
  }
}

// One HttpRead step that must end with event 7; its byte count or -1.
std::int32_t readStep(const TckHttpFunctions& f, std::int32_t handle, char* buffer, std::int32_t room,
                      const char* failure, const char* badEvent) {
  armWait();
  if (f.read(handle, reinterpret_cast<std::uint8_t*>(buffer), room) < 0) {
    consolePrintf("%s", failure);
    return -1;
  }
  std::int32_t value = 0;
  std::int32_t event = waitForEvent(&value);
  if (event != kEventRead || value < 0) {
    consolePrintf(badEvent, event);
    return -1;
  }
  // Zero is passed on as a valid result; receive decides whether the data may end there.
  return value;
}

std::int32_t receive(const TckHttpFunctions& f, std::int32_t handle, char* buffer, std::int32_t size,
                     std::int32_t* received) {
  std::int32_t length = 0, state = 0, headerSize = -1;
  while (headerSize < 0) {
    // The buffer is full and the header has not ended.
    if (length >= size) return -1;
    std::int32_t n = readStep(f, handle, buffer + length, size - length,
                              "[tck_agent] Failed to receive HTTP response header.\n",
                              "[tck_agent]  Failed to receive HTTP response header. Event status=%d\n");
    // A read of zero bytes is an error here, while in the body loop below it is a normal end.
    if (n <= 0) return -1;
    headerSize = headerEnd(buffer, length, length + n, &state);
    length += n;
  }
  std::int32_t status = 0, contentLength = 0;
  parseHeader(buffer, headerSize, &status, &contentLength);
  // The read that completes the header may already hold part of the body. With a 100-byte header
  // and a Content-Length of 50, reading stops once length reaches 150. Without a Content-Length it
  // goes on until a zero-byte read or a full buffer.
  while (contentLength < 0 || length - headerSize < contentLength) {
    if (length >= size) break;
    std::int32_t n = readStep(f, handle, buffer + length, size - length, "[tck_agent] Failed to receive HTTP response.\n",
                              "[tck_agent] Failed to receive HTTP response. Event status=%d\n");
    if (n < 0) return -1;
    if (n == 0) break;
    length += n;
  }
  // Catches both an early end and a buffer too small for the announced body. Without a
  // Content-Length there is nothing to compare.
  if (contentLength >= 0 && length - headerSize < contentLength) {
    consolePrintf("[tck_agent] Received response body size is illegal.\n");
    consolePrintf("recvLength = %d, contentLength = %d, headerSize = %d\n", length, contentLength, headerSize);
    return -1;
  }
  *received = length;
  return status;
}

// Moves the body to the start of the buffer: its length, or -1 without an empty line.
std::int32_t takeBody(char* buffer, std::int32_t received) {
  std::string text(buffer, static_cast<std::size_t>(received));
  std::size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos) {
    consolePrintf("ERROR: invalid JAD file.\n");
    return -1;
  }
  auto body = static_cast<std::int32_t>(received - (end + 4));
  // Source and target overlap, so memmove is needed. With 150 bytes received and the empty line
  // found at 96, the 50 bytes from offset 100 move to the front.
  std::memmove(buffer, buffer + end + 4, static_cast<std::size_t>(body));
  return body;
}

// GETs until the status is 200 (503 asks again at once): the body's length, or -2 (no
// answer), -3 (another status), -1 (no header end).
std::int32_t getBody(const char* url, char* buffer, std::int32_t size) {
  for (;;) {
    std::int32_t received = 0;
    std::int32_t status = omTck_httpGet(url, buffer, size, &received);
    if (status == 503) continue;
    if (status < 0) return -2;
    if (status != 200) return -3;
    return takeBody(buffer, received);
  }
}

}  // namespace

void omTck_setHttpFunctions(const TckHttpFunctions* functions) {
  std::lock_guard<std::mutex> guard(functionsLock);
  http = functions ? *functions : TckHttpFunctions{};
}

void omTck_setDefaultServerUrl(const char* url) { defaultServer = url ? url : "http://127.0.0.1/"; }
const char* omTck_defaultServerUrl() { return defaultServer.c_str(); }

bool omTck_isServerUrl(const char* value, std::int32_t length) {
  if (length < 4 || length > 63) return false;
  std::string url(value, static_cast<std::size_t>(length));
  if (url.back() != '/' || (url.size() >= 2 && url[url.size() - 2] == '/')) return false;
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::int32_t omTck_classify(const char* className) {
  if (!className) return -1;
  if (std::strcmp(className, "jp.co.dovra.cldc.tck.TCK") == 0) return kTckKindCldc;
  if (std::strcmp(className, "jp.co.dovra.midp.tck.TCK") == 0) return kTckKindMidp;
  return -1;
}

const char* omTck_key(std::int32_t kind, std::int32_t index) {
  if (index < 0 || index > 6) {
    consolePrintf("omTck: get key index error.\n");
    return nullptr;
  }
  return kind == kTckKindCldc ? kCldcKeys[index] : kMidpKeys[index];
}

std::int32_t omTck_serverHostPort(const char* url, char* out) {
  std::string text = url ? url : "";
  std::size_t colon = text.find(':');
  std::size_t start = colon != std::string::npos && text.compare(colon, 3, "://") == 0 ? colon + 3 : 0;
  std::size_t end = text.find('/', start);
  std::string host = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (host.find(':') == std::string::npos) host += ":8088";
  // 63 characters and the terminator fill kTckServerRoom, so out must have room for 64.
  if (host.size() > 63) return -1;
  std::memcpy(out, host.c_str(), host.size() + 1);
  return 0;
}

// With thirdField, "MIDlet-1: Name, icon.png, a.Main" gives "a.Main": the scan stops at the colon,
// passes two commas, then skips spaces. A line that ends before the second comma gives -1.
std::int32_t omTck_readKey(const char* text, std::int32_t length, const char* key, bool thirdField, char* out,
                           std::int32_t room) {
  std::string t(text, static_cast<std::size_t>(length));
  std::size_t at = t.find(key);
  if (at == std::string::npos || room < 1) return -1;
  auto lineEnd = [&](std::size_t i) { return i >= t.size() || t[i] == '\r' || t[i] == '\n'; };
  std::size_t i = at + std::strlen(key);
  while (!lineEnd(i) && t[i] != ':') ++i;
  if (lineEnd(i)) return -1;
  for (int commas = thirdField ? 2 : 0; commas > 0; --commas) {
    ++i;
    while (!lineEnd(i) && t[i] != ',') ++i;
    if (lineEnd(i)) return -1;
  }
  ++i;
  while (!lineEnd(i) && t[i] == ' ') ++i;
  // A longer value is cut to room - 1 characters, and the length returned is that of the stored
  // text. It can be 0 for an empty value, and trailing blanks stay in.
  std::int32_t n = 0;
  while (!lineEnd(i) && n < room - 1) out[n++] = t[i++];
  out[n] = 0;
  return n;
}

std::int32_t omTck_httpGet(const char* url, char* buffer, std::int32_t size, std::int32_t* received) {
  TckHttpFunctions f = httpFunctions();
  *received = 0;
  std::int32_t value = 0;
  armWait();
  // Without an installed open function the handle is -1, the same as a failed open.
  std::int32_t handle = f.open ? f.open(reinterpret_cast<const std::uint8_t*>(url),
                                        static_cast<std::int32_t>(std::strlen(url)), kHttpGetMethod, 0)
                               : -1;
  if (handle < 0) {
    consolePrintf("[tck_agent] Failed to open HTTP connection.\n");
    return -1;
  }
  std::int32_t status = -1;
  std::int32_t event = waitForEvent(&value);
  if (event != kEventOpened) {
    consolePrintf("[tck_agent] Failed to open HTTP connection. Event status=%d\n", event);
  } else {
    armWait();
    if (f.finishRequest(handle) < 0) {
      consolePrintf("[tck_agent] Failed to send HTTP request.\n");
    } else if ((event = waitForEvent(&value)) != kEventFinished) {
      consolePrintf("[tck_agent] Failed to send HTTP request. Event status=%d\n", event);
    } else {
      status = receive(f, handle, buffer, size, received);
    }
  }
  // Once opened, the connection is closed on failure too. Waiting for the close event keeps it
  // from turning up in the wait of the next exchange. A failed close replaces even a good status
  // with -1.
  armWait();
  if (f.close(handle) < 0) {
    consolePrintf("[tck_agent] Failed to close HTTP connection.\n");
    return -1;
  }
  if ((event = waitForEvent(&value)) != kEventClosed) {
    consolePrintf("[tck_agent] Failed to close HTTP connection. Event status=%d\n", event);
    return -1;
  }
  return status;
}

std::int32_t omTck_fetchNext(TckState* state, bool descriptorOnly) {
  DmTckRecord* r = state->record;
  std::string server = state->server;
  // Tighter than the 63 characters omTck_serverHostPort lets through: host, colon and port
  // together may have 31.
  if (server.size() >= 32) return -1;
  std::size_t colon = server.find(':');
  std::string host = server.substr(0, colon);
  std::string rest = colon == std::string::npos ? "" : server.substr(colon + 1);
  std::string port = rest.substr(0, rest.find('/'));
  if (host.size() > 31 || port.size() > 7) return -1;
  if (host.empty()) host = "127.0.0.1";
  // Reached when the text has no port digits, as with "host:", which omTck_serverHostPort leaves
  // alone because it already has a colon.
  if (port.empty()) port = "8080";
  char url[kUrlRoom + 1];
  int n = std::snprintf(url, sizeof url, "http://%s:%s/test/%s", host.c_str(), port.c_str(), omTck_key(state->kind, 0));
  if (n >= kUrlRoom) {
    consolePrintf("TCK ERROR : send buffer over.\n");
    return -1;
  }
  // The header passes through this buffer before takeBody removes it, so descriptorSize must cover
  // header and body. The one byte held back is for the terminator.
  std::int32_t body = getBody(url, r->descriptor, r->descriptorSize - 1);
  if (body < 0) return body;
  r->descriptorLength = body;
  r->descriptor[body] = 0;
  // Below 1 also covers a key that is present with an empty value.
  if (omTck_readKey(r->descriptor, body, omTck_key(state->kind, 3), false, r->archiveUrl, r->archiveUrlSize) < 1)
    return -4;
  if (omTck_readKey(r->descriptor, body, omTck_key(state->kind, 2), state->kind == kTckKindMidp, r->mainClass,
                    r->mainClassSize) < 1)
    return -6;
  if (descriptorOnly) return 200;
  std::int32_t archive = getBody(r->archiveUrl, r->archive, r->archiveSize);
  if (archive < 0) return -5;
  r->archiveLength = archive;
  return 200;
}

namespace {

// The server the started test kit's descriptor names ("microOmbrel-TckServer", the rule
// of a test-kit run), else the default.
std::string descriptorServer(const DmJavaApp* app) {
  // One byte larger than a valid server needs: a 64-character value is stored whole and then
  // refused by omTck_isServerUrl, instead of being cut to an acceptable 63.
  char value[kTckServerRoom + 1];
  std::int32_t n = app->jadBytes && app->jadSize > 0
                       ? omTck_readKey(static_cast<const char*>(app->jadBytes), app->jadSize, "microOmbrel-TckServer",
                                       false, value, sizeof value)
                       : -1;
  while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == '\t')) --n;
  return n > 0 && omTck_isServerUrl(value, n) ? std::string(value, static_cast<std::size_t>(n))
                                              : std::string(omTck_defaultServerUrl());
}

}  // namespace

std::int32_t DamsTckGetDescriptor(std::int32_t, void*, const DmJavaApp* app) {
  return omTck_getDescriptor(app, nullptr);
}

std::int32_t omTck_getDescriptor(const DmJavaApp* app, const char* serverUrl) {
  if (!app || !app->tck) return -1;
  // The state lasts for this call only; what was fetched stays in app->tck.
  TckState state{1, kTckKindMidp, {}, app->tck};
  std::string server = serverUrl ? std::string(serverUrl) : descriptorServer(app);
  if (omTck_serverHostPort(server.c_str(), state.server) != 0) return -1;
  std::int32_t result = omTck_fetchNext(&state, true);
  if (result == 200) return app->tck->descriptorLength;
  // The finer codes -4 and -6 are folded into -3. -5 cannot occur, as the archive is not fetched.
  return result == -1 || result == -2 ? result : -3;
}

}  // namespace quor
