/*
 * Runs each HTTP connection on a worker thread bound to a slot. Opening gives a new handle one
 * resource, which holds the request data and output buffer, and one slot; later calls store
 * pointers in the resource, queue a phase and wake the worker. The worker runs the phases in order
 * and reports each through the host's notifier, gathering output in the buffer and connecting only
 * at the first send. A close sets a flag that cuts the queue short and has the worker free both
 * entries. tableLock guards ownership, phaseLock a slot's queue, and useLock the connection while
 * a phase or a direct read runs.
 */
#include "net/http/http_engine.h"

#include "net/http/http_host_services.h"
#include "net/http/http_resources.h"
#include "net/http/http_session.h"
#include "vm/platform/RkPorting.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Resources and slots are two separate tables joined only by the handle. Each is searched for its
// own first free entry, so the same connection may sit at different indexes in the two.
std::array<HttpResource, kHttpSlotCount> resources;
std::array<HttpThreadSlot, kHttpSlotCount> slots;
// Guards the handle counter and which handle owns which resource and slot.
std::mutex tableLock;
// The next handle to give out; takeHandle moves it on under tableLock.
HttpHandle handleCounter = 0;
std::int32_t trustedFlag = 0;
std::atomic<std::int32_t> timeoutMs{kHttpDefaultTimeoutMs};
std::atomic<std::int32_t> waitBoundMs{kHttpDefaultWaitBoundMs};

// UserAgentGetString is given no size and may fill 512 bytes, so the buffer must not be smaller
// than this.
constexpr std::int32_t kUserAgentSize = 512;
constexpr std::int32_t kLoggedUrlBytes = 1024;

// ---- Tables ------------------------------------------------------------------------

void HttpResetResources() {
  // Only ownership and socket fields are put back here, with -1 or null for no socket. HttpOpen
  // sets the URL, header, body and output fields anew for each handle.
  std::lock_guard<std::mutex> guard(tableLock);
  for (HttpResource& resource : resources) {
    resource.handle = kHttpInvalidHandle;
    resource.plainSocket = -1;
    resource.tls = nullptr;
    resource.socketToClose = -1;
    resource.unhooked = false;
  }
}

// Takes the first free entry. Search and claim happen under one lock, so two opens at once cannot
// get the same entry; null when all are taken.
HttpResource* HttpAllocateResource(HttpHandle handle) {
  if (handle == kHttpInvalidHandle) {
    nxc_printf("[HttpAllocateResource] ERROR: invalid handle\n");
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(tableLock);
  for (HttpResource& resource : resources) {
    if (resource.handle == kHttpInvalidHandle) {
      resource.handle = handle;
      return &resource;
    }
  }
  nxc_printf("[HttpAllocateResource] ERROR: no resource can be allocated any more.\n");
  return nullptr;
}

// Only marks the entry free and leaves its other fields as they are, so the session must be
// released first. A handle that owns no entry still gives 0.
std::int32_t HttpFreeResource(HttpHandle handle) {
  if (handle == kHttpInvalidHandle) {
    nxc_printf("[HttpFreeResource] ERROR: invalid handle\n");
    return -1;
  }
  std::lock_guard<std::mutex> guard(tableLock);
  for (HttpResource& resource : resources)
    if (resource.handle == handle) resource.handle = kHttpInvalidHandle;
  return 0;
}

// The slot's counterpart of HttpAllocateResource. A slot whose close has been asked for but not
// yet carried out by its worker still counts as taken.
HttpThreadSlot* HttpClaimThread(HttpHandle handle) {
  if (handle == kHttpInvalidHandle) return nullptr;
  std::lock_guard<std::mutex> guard(tableLock);
  for (HttpThreadSlot& slot : slots) {
    if (slot.served == kHttpInvalidHandle) {
      slot.served = handle;
      return &slot;
    }
  }
  return nullptr;
}

// The served handle is cleared last: from then on HttpClaimThread may give the slot to a new open,
// which must find an empty queue and no close flag.
void releaseSlot(HttpThreadSlot* slot) {
  std::lock_guard<std::mutex> phaseGuard(slot->phaseLock);
  slot->phases.clear();
  slot->closeFlag = false;
  slot->served = kHttpInvalidHandle;
}

// Queues a phase for the slot's worker and wakes it; -1 when no slot serves the handle.
std::int32_t HttpWakeThread(HttpHandle handle, std::int32_t phase) {
  HttpThreadSlot* slot = HttpFindThread(handle);
  if (!slot) return -1;
  std::lock_guard<std::mutex> guard(slot->phaseLock);
  // kPhaseNone queues nothing and only wakes the worker, which is how HttpClose gets its flag
  // noticed.
  if (phase != kPhaseNone) slot->phases.push_back(phase);
  // The event is set while phaseLock is held, and the worker resets it and takes the queue under
  // the same lock. A phase is therefore either in the batch just taken or sets the event again
  // after the reset.
  return PsaiEventSet(slot->event) == PSAI_OK ? 0 : -1;
}

HttpHandle takeHandle() {
  std::lock_guard<std::mutex> guard(tableLock);
  // -1 is never given out: after -2 the counter holds -1, and the next call hands out 0 instead.
  // The addition is done unsigned because 2147483647 + 1 would overflow a signed integer; it wraps
  // to -2147483648 and counts up from there.
  HttpHandle handle = handleCounter == kHttpInvalidHandle ? 0 : handleCounter;
  handleCounter = static_cast<HttpHandle>(static_cast<std::uint32_t>(handle) + 1);
  return handle;
}

// ---- Output --------------------------------------------------------------------------

bool sendOutput(HttpThreadSlot* slot, HttpResource* resource) {
  HttpHandle handle = slot->served;
  // The connection is opened by the first send, whether a full buffer, a flush or a finish causes
  // it. Until then the request line and headers only sit in the buffer, and a host that cannot be
  // reached shows up in that later phase.
  if (!slot->connected) {
    if (slot->closeFlag || HttpSessionOpen(handle) != 0) return false;
    slot->connected = true;
  }
  std::int32_t sent = 0;
  // A send may take only part of the bytes, so the loop goes on from where it stopped and looks at
  // the close flag before each try. The count returns to 0 only once everything has gone out.
  while (sent < resource->outputCount) {
    if (slot->closeFlag) return false;
    std::int32_t n = HttpSessionSend(handle, resource->output + sent, resource->outputCount - sent);
    if (n < 0) return false;
    sent += n;
  }
  resource->outputCount = 0;
  return true;
}

// Copies into the buffer and sends it each time it fills. With 4,000 of 4,096 bytes held, 200 more
// are split: 96 fill the buffer, it is sent, and the other 104 start the next one. True means the
// bytes were taken, not that they have left; a count of 0 writes nothing and succeeds.
bool writeOutput(HttpThreadSlot* slot, HttpResource* resource, const void* bytes, std::int32_t count) {
  const auto* cursor = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    std::int32_t piece = std::min(count, kHttpOutputSize - resource->outputCount);
    std::memcpy(resource->output + resource->outputCount, cursor, static_cast<std::size_t>(piece));
    resource->outputCount += piece;
    cursor += piece;
    count -= piece;
    if (resource->outputCount == kHttpOutputSize && !sendOutput(slot, resource)) return false;
  }
  return true;
}

bool writeText(HttpThreadSlot* slot, HttpResource* resource, const char* text) {
  return writeOutput(slot, resource, text, static_cast<std::int32_t>(std::strlen(text)));
}

// The origin or its proxy, from the host's network settings; the request line's form
// and the connection both follow it.
void takeRoute(HttpResource* r) {
  // The resource keeps the host with a length, while the proxy lookup gets it as a C string. The
  // zeroed extra byte ends the text even when the host fills all kHttpHostSize bytes.
  char host[kHttpHostSize + 1] = {};
  std::memcpy(host, r->host, static_cast<std::size_t>(std::min(r->hostLength, kHttpHostSize)));
  r->route = HttpGetHostServices().proxy(r->secure != 0, host, r->port);
}

// ---- Phases --------------------------------------------------------------------------

void notify(HttpThreadSlot* slot, std::int32_t code, std::int32_t value) {
  HttpGetHostServices().notify(slot->eventTarget, code, value);
}

void failWithError(HttpThreadSlot* slot) { notify(slot, kHttpEventFailed, kHttpErrorValue); }
// Used by the phases that end in a session call, so the event can name the reason kept in
// lastError. HttpOpen presets that to kHttpErrorValue, which is what goes out when nothing more
// exact was stored.
void failWithSlotError(HttpThreadSlot* slot) { notify(slot, kHttpEventFailed, slot->lastError); }

// The path and query of the URL, without its fragment.
std::int32_t originPathLength(const HttpResource* r) {
  // For "/a?b=1#top" the answer is 6, the length of "/a?b=1". A URL without a path gives 0, and
  // writeTarget then sends "/".
  if (!r->path) return 0;
  const void* hash = std::memchr(r->path, '#', static_cast<std::size_t>(r->pathLength));
  return hash ? static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hash) - r->path) : r->pathLength;
}

// A proxy takes a plain http request in the absolute form; an origin server, and one
// reached through a tunnel, take the origin form.
bool writeTarget(HttpThreadSlot* slot, HttpResource* r) {
  std::int32_t pathLength = r->pathLength;
  if (r->route.viaProxy && !r->secure) {
    auto beforePath = static_cast<std::int32_t>(r->path ? r->path - r->url : r->urlLength);
    if (!writeOutput(slot, r, r->url, beforePath)) return false;
  } else {
    pathLength = originPathLength(r);
  }
  // The target must start with a slash, so an empty path becomes "/" and "?q=1" becomes "/?q=1".
  const bool rooted = pathLength > 0 && r->path[0] == '/';
  return (rooted || writeText(slot, r, "/")) && writeOutput(slot, r, r->path, pathLength);
}

// HTTP/1.1 names the port in Host unless it is the scheme's default: virtual hosts and
// redirects on another port depend on it.
bool writeHostLine(HttpThreadSlot* slot, HttpResource* r) {
  if (!writeText(slot, r, "Host: ") || !writeOutput(slot, r, r->host, r->hostLength)) return false;
  // Plain http on port 8080 gives "Host: name:8080", and on port 80 just "Host: name"; https on
  // port 80 does name it. A port of 0 counts as not given.
  const std::uint16_t defaultPort = r->secure ? 443 : 80;
  if (r->port != 0 && r->port != defaultPort) {
    // The longest 16-bit port, ":65535", needs 7 bytes with its terminator.
    char port[8];
    std::snprintf(port, sizeof port, ":%u", static_cast<unsigned>(r->port));
    if (!writeText(slot, r, port)) return false;
  }
  return writeText(slot, r, "\r\n");
}

void writeRequestLine(HttpThreadSlot* slot, HttpResource* r) {
  // Indexed by HttpMethod, whose values start at 1, hence the null at 0.
  static const char* const kMethods[] = {nullptr, "GET ", "HEAD ", "POST "};
  // The order of the chain matters: the null and range checks must come before the table is
  // indexed. HttpOpen does not check the method, so an unknown one fails here, as an event and not
  // as a refused open.
  bool ok = r && r->method >= kHttpGet && r->method <= kHttpPost && writeText(slot, r, kMethods[r->method]) &&
            writeTarget(slot, r) && writeText(slot, r, " HTTP/1.1\r\n") && writeHostLine(slot, r) &&
            writeText(slot, r, "Connection: close\r\n");
  if (ok) {
    HttpLog("###[INFO] Http writeRequestLine : Success. HttpHandle : %x\n", slot->served.load());
    // Success means the text is in the output buffer; it may not have been sent, nor the
    // connection opened.
    notify(slot, kHttpEventRequestLine, 0);
  } else {
    HttpLog("###[FAILED] Http writeRequestLine : Error has caused while writing RequestLine.  HttpHandle : %x\n",
            slot->served.load());
    failWithError(slot);
  }
}

// The lengths are compared first, since HttpCompareNoCase looks at the given number of bytes in
// both texts; this also keeps a mere prefix from matching.
bool equalsNoCase(const std::uint8_t* text, std::int32_t length, const char* word) {
  std::int32_t wordLength = static_cast<std::int32_t>(std::strlen(word));
  return length == wordLength && HttpCompareNoCase(text, word, length);
}

// The application's User-Agent gives way to the line from writeUserAgent. X-Wap-Profile is dropped
// with nothing put in its place.
bool isReplacedHeader(const HttpHeaderEntry& entry) {
  return equalsNoCase(entry.name, entry.nameLength, "user-agent") ||
         equalsNoCase(entry.name, entry.nameLength, "x-wap-profile");
}

// writeRequestLine has already written this very line, so the application's copy would only repeat
// it.
bool isConnectionCloseHeader(const HttpHeaderEntry& entry) {
  return equalsNoCase(entry.name, entry.nameLength, "connection") &&
         equalsNoCase(entry.value, entry.valueLength, "close");
}

// CR, LF or NUL in a name or value would split the request (header injection).
bool isWellFormed(const HttpHeaderEntry& entry) {
  // A null text passes only with length 0, which allows an empty value; the name needs at least
  // one byte.
  auto clean = [](const std::uint8_t* text, std::int32_t length) {
    if (length < 0 || (length > 0 && !text)) return false;
    for (std::int32_t i = 0; i < length; ++i)
      if (text[i] == '\r' || text[i] == '\n' || text[i] == '\0') return false;
    return true;
  };
  return entry.nameLength > 0 && clean(entry.name, entry.nameLength) && clean(entry.value, entry.valueLength);
}

bool writeUserAgent(HttpThreadSlot* slot, HttpResource* r) {
  char agent[kUserAgentSize] = {};
  std::int32_t length = UserAgentGetString(agent);
  bool trusted = UserAgentIsTrusted() != 0;
  // With the text "Phone/1.0", a trusted application sends "User-Agent: Phone/1.0" and an
  // untrusted one "User-Agent: Phone/1.0 UNTRUSTED/1.0". Without a text the trusted one sends no
  // User-Agent line, and the untrusted one only the mark.
  if (length > 0) {
    return writeText(slot, r, "User-Agent: ") && writeOutput(slot, r, agent, length) &&
           (trusted || writeText(slot, r, " UNTRUSTED/1.0")) && writeText(slot, r, "\r\n");
  }
  return trusted || writeText(slot, r, "User-Agent: UNTRUSTED/1.0\r\n");
}

void writeHeaders(HttpThreadSlot* slot, HttpResource* r) {
  bool ok = r != nullptr;
  for (std::int32_t i = 0; ok && i < r->headerCount; ++i) {
    const HttpHeaderEntry& entry = r->headers[i];
    // Checked before the skip below, so a malformed entry fails the phase even if it is one that
    // would have been left out.
    if (!isWellFormed(entry)) {
      ok = false;
      break;
    }
    if (isConnectionCloseHeader(entry) || isReplacedHeader(entry)) continue;
    ok = writeOutput(slot, r, entry.name, entry.nameLength) && writeText(slot, r, ": ") &&
         writeOutput(slot, r, entry.value, entry.valueLength) && writeText(slot, r, "\r\n");
  }
  // Comes after the application's headers and only in this phase, so a request without a headers
  // phase carries no User-Agent line. The blank line that ends the block is left to
  // endHeaderBlock, as more may follow.
  ok = ok && writeUserAgent(slot, r);
  if (ok) {
    HttpLog("###[INFO] Http WriteHeader : Success. HttpHandle : %x\n", slot->served.load());
    notify(slot, kHttpEventHeaders, 0);
  } else {
    HttpLog("###[FAILED] Http WriteHeader : Error has caused while writing Header.  HttpHandle : %x\n",
            slot->served.load());
    failWithError(slot);
  }
}

// Writes the blank line between headers and body exactly once. The first body phase does it, or
// the finish phase when there is no body; without the flag, a second body piece would have a stray
// line break in front of it. Header lines written after this point would land in the body.
bool endHeaderBlock(HttpThreadSlot* slot, HttpResource* r) {
  if (slot->headerEnded) return true;
  if (!writeText(slot, r, "\r\n")) return false;
  slot->headerEnded = true;
  return true;
}

// A body may come in several pieces, each answered by an event with its own length. The bytes go
// out as given: no Content-Length and no chunk framing is added.
void writeBody(HttpThreadSlot* slot, HttpResource* r) {
  if (r && endHeaderBlock(slot, r) && writeOutput(slot, r, r->body, r->bodyLength)) {
    notify(slot, kHttpEventBody, r->bodyLength);
  } else {
    failWithError(slot);
  }
}

// Sends whatever is still buffered, connecting first if no earlier phase did. A small request goes
// out entirely here.
void finishRequest(HttpThreadSlot* slot, HttpResource* r) {
  if (r && endHeaderBlock(slot, r) && sendOutput(slot, r)) {
    notify(slot, kHttpEventFinished, 0);
  } else {
    failWithSlotError(slot);
  }
}

// Leaves the header block open, so it may come between header and body phases. Even an empty
// buffer makes it open the connection.
void flushRequest(HttpThreadSlot* slot, HttpResource* r) {
  if (r && sendOutput(slot, r)) {
    notify(slot, kHttpEventFlushed, 0);
  } else {
    failWithSlotError(slot);
  }
}

void readResponse(HttpThreadSlot* slot, HttpResource* r) {
  // A missing resource and a close that came in after the phase was picked up are told apart by
  // the event's value.
  if (!r || slot->closeFlag) {
    notify(slot, kHttpEventFailed, r ? kHttpClosedValue : kHttpErrorValue);
    return;
  }
  std::int32_t count = HttpSessionRecv(slot->served, r->readBuffer, r->readSize);
  // 0 is the end of the response and goes out as an ordinary read event, not as a failure.
  if (count >= 0) {
    notify(slot, kHttpEventRead, count);
  } else {
    failWithSlotError(slot);
  }
}

void closeConnection(HttpThreadSlot* slot) {
  HttpHandle handle = slot->served;
  if (slot->connected) HttpSessionDisconnect(handle);
  // The session is let go before HttpFreeResource, because from then on the handle no longer leads
  // to the entry and a new open may take it.
  HttpSessionRelease(handle);
  slot->connected = false;
  std::int32_t code = kHttpEventFailed, value = kHttpErrorValue;
  if (HttpGetResource(handle)) {
    HttpFreeResource(handle);
    HttpLog("###[INFO] Http closeConnection : Normal end.  HttpHandle : %x\n", handle);
    code = kHttpEventClosed;
    value = 0;
  }
  // The slot is free before the caller hears of the close, so an open that follows the
  // close event always finds it.
  const std::int32_t target = slot->eventTarget;
  // The handle and event target were copied beforehand: once the slot is released, a new open may
  // overwrite them. For the same reason the event below is posted without going through the slot.
  releaseSlot(slot);
  HttpGetHostServices().notify(target, code, value);
}

// The resource may be null here; each handler checks for that itself and reports it as a failure,
// so the caller still gets an event.
void runPhase(HttpThreadSlot* slot, std::int32_t phase) {
  HttpResource* resource = HttpGetResource(slot->served);
  switch (phase) {
    case kPhaseRequestLine: writeRequestLine(slot, resource); break;
    case kPhaseHeaders: writeHeaders(slot, resource); break;
    case kPhaseBody: writeBody(slot, resource); break;
    case kPhaseFinish: finishRequest(slot, resource); break;
    case kPhaseRead: readResponse(slot, resource); break;
    case kPhaseFlush: flushRequest(slot, resource); break;
    default: break;
  }
}

// One worker's loop; the argument is the index of its slot, fixed for the life of the thread.
std::int32_t httpThread(std::uintptr_t argument) {
  HttpThreadSlot* slot = &slots[argument];
  for (;;) {
    PsaiResult waited = PsaiEventWait(slot->event, PSAI_WAIT_FOREVER);
    if (waited != PSAI_OK) {
      nxc_printf("[httpThread]ERROR: failed to wait event. error:%d\n", waited);
      return -1;
    }
    std::deque<std::int32_t> phases;
    {
      std::lock_guard<std::mutex> guard(slot->phaseLock);
      PsaiEventReset(slot->event);
      // The whole queue is taken at once, so callers can go on queueing without waiting for the
      // phases to run.
      phases.swap(slot->phases);
    }
    for (std::int32_t phase : phases) {
      // Looked at before each phase: after a close the rest of the batch is dropped without
      // events, and the close event follows.
      if (slot->closeFlag) break;
      // Held for one phase at a time, so HttpReadArrived cannot use the connection on another
      // thread while the phase runs.
      std::lock_guard<std::mutex> use(slot->useLock);
      runPhase(slot, phase);
    }
    if (slot->closeFlag && slot->served != kHttpInvalidHandle) {
      std::lock_guard<std::mutex> use(slot->useLock);
      closeConnection(slot);
    }
  }
}

// The slot's socket for a read on the caller's thread: only while the worker has
// nothing to do for the connection and its request has gone out.
std::unique_lock<std::mutex> claimIdleSlot(HttpThreadSlot* slot, HttpHandle handle) {
  // Only tries the lock: a worker may hold it through a long wait for data, and the caller must
  // not be held up by that. An unlocked result means busy. useLock comes before phaseLock here
  // just as in closeConnection, and that order must stay to avoid a deadlock.
  std::unique_lock<std::mutex> use(slot->useLock, std::try_to_lock);
  if (!use) return use;
  std::lock_guard<std::mutex> guard(slot->phaseLock);
  // The handle is compared again because the slot may have been closed and given to another
  // connection since the caller looked it up.
  if (!slot->phases.empty() || slot->closeFlag || !slot->connected || slot->served != handle) use.unlock();
  return use;
}

// ---- Porting-function checks -------------------------------------------------------

// The common checks of the phase functions: the handle, its resource and its slot.
bool checkHandle(HttpHandle handle, const char* name, bool checkResource) {
  if (handle == kHttpInvalidHandle) {
    HttpLog("###[FAILED] Http %s : Invalid HttpHandle was passed.\n", name);
    return false;
  }
  // Flush and finish skip this check, as they store nothing in the resource; the worker finds out
  // for itself if it is gone.
  if (checkResource && !HttpGetResource(handle)) {
    HttpLog("###[FAILED] Http %s : Http Resource allocation was failed.\n", name);
    return false;
  }
  if (!HttpFindThread(handle)) {
    HttpLog("###[FAILED] Http %s : Http connection corresponding to a handle does not exist.\n", name);
    return false;
  }
  return true;
}

// 0 says only that the phase was queued; its outcome comes later as an event.
std::int32_t wake(HttpHandle handle, std::int32_t phase, const char* name) {
  if (HttpWakeThread(handle, phase) != 0) {
    HttpLog("###[FAILED] Http %s : Error has caused while setting the http event.\n", name);
    return -1;
  }
  return 0;
}

}  // namespace

// ---- Shared with the session layer ----------------------------------------------------

HttpResource* HttpGetResource(HttpHandle handle) {
  if (handle == kHttpInvalidHandle) {
    nxc_printf("[HttpGetResource] ERROR: invalid handle\n");
    return nullptr;
  }
  // The lock covers the search only. The table never moves, so the pointer stays usable, but the
  // entry belongs to this handle only until HttpFreeResource.
  std::lock_guard<std::mutex> guard(tableLock);
  for (HttpResource& resource : resources)
    if (resource.handle == handle) return &resource;
  nxc_printf("[HttpGetResource] ERROR: not found resource corresponding to the connection\n");
  return nullptr;
}

HttpThreadSlot* HttpFindThread(HttpHandle handle, int* index) {
  if (handle == kHttpInvalidHandle) return nullptr;
  std::lock_guard<std::mutex> guard(tableLock);
  for (int i = 0; i < kHttpSlotCount; ++i) {
    if (slots[i].served == handle) {
      if (index) *index = i;
      return &slots[i];
    }
  }
  return nullptr;
}

// Without a slot for the handle, the event is dropped silently, as there is no target to send it
// to.
void HttpNotifySlotEvent(HttpHandle handle, std::int32_t code, std::int32_t value) {
  if (HttpThreadSlot* slot = HttpFindThread(handle)) notify(slot, code, value);
}

void HttpSetSlotError(HttpHandle handle, std::int32_t value) {
  if (HttpThreadSlot* slot = HttpFindThread(handle)) slot->lastError = value;
}

void HttpLog(const char* format, ...) {
  if (!SettingsGetHttpLogEnabled()) return;
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  // Flushed at once so that the last lines are not lost in the buffer if the process stops.
  std::fflush(stdout);
}

// ---- Porting functions -------------------------------------------------------------------

HttpHandle HttpOpen(const std::uint8_t* url, std::int32_t urlLength, std::int32_t method, std::int32_t eventTarget) {
  if (!url) {
    HttpLog("###[FAILED] Http Open : Access URL illegal.\n");
    return kHttpInvalidHandle;
  }
  HttpHandle handle = takeHandle();
  // A negative precision would count as none at all, and printing would run on to a terminator the
  // URL need not have; so the length is held between 0 and 1,024.
  int shown = std::min(std::max(urlLength, 0), kLoggedUrlBytes);
  HttpLog("###[INFO] Http Open : HttpHandle : %x  Access URL : %.*s\n", handle, shown, url);
  HttpLog("###[INFO] Http Open : URL length : %d\n", urlLength);
  HttpResource* resource = HttpAllocateResource(handle);
  if (!resource) {
    HttpLog("###[FAILED] Http Open : Http Resource allocation was failed.  HttpHandle : %x\n", handle);
    return kHttpInvalidHandle;
  }
  resource->outputCount = 0;
  resource->url = url;
  resource->urlLength = urlLength;
  resource->method = method;
  resource->headers = nullptr;
  resource->headerCount = 0;
  resource->body = nullptr;
  resource->bodyLength = 0;
  // The entry may come from an earlier connection, whose flags must not carry over.
  resource->sendRefused = false;
  resource->timeouts = false;
  resource->unhooked = false;
  HttpThreadSlot* slot = HttpClaimThread(handle);
  // All later failures share the exit below. Each message must keep exactly one %x, since the
  // handle is the only argument passed with it.
  const char* failure = nullptr;
  if (!slot) {
    failure = "###[FAILED] Http Open : Http Connection maximum number was exceeded.  HttpHandle : %x\n";
  } else {
    slot->eventTarget = eventTarget;
    slot->lastError = kHttpErrorValue;  // never the value of an earlier connection
    slot->connected = false;
    slot->headerEnded = false;
    if (HttpParseUrl(url, urlLength, resource) != 0) {
      failure = "###[FAILED] Http Open : Error has caused while parsing the URL.  HttpHandle : %x\n";
    } else {
      takeRoute(resource);
      // Must come last: the worker may start on the request line at once and reads the fields set
      // above.
      if (HttpWakeThread(handle, kPhaseRequestLine) != 0)
        failure = "###[FAILED] Http Open : Error has caused while setting the http event.  HttpHandle : %x\n";
    }
  }
  if (failure) {
    HttpLog(failure, handle);
    // Also clears a phase that was queued although its event could not be set. A failed open is
    // told by the return value alone; the engine posts no event for it.
    if (slot) releaseSlot(slot);
    HttpFreeResource(handle);
    return kHttpInvalidHandle;
  }
  return handle;
}

std::int32_t HttpWriteHeader(HttpHandle handle, const HttpHeaderEntry* headers, std::int32_t count) {
  HttpLog("###[INFO] Http WriteHeader : Access HttpHandle : %x\n", handle);
  if (!checkHandle(handle, "WriteHeader", true)) return -1;
  // Null with a count of 0 is allowed, and the phase it starts still writes the User-Agent line.
  if (!headers && count > 0) {
    HttpLog("###[FAILED] Http WriteHeader : Illegal header address : %x\n", 0u);
    return -1;
  }
  HttpResource* resource = HttpGetResource(handle);
  resource->headers = headers;
  resource->headerCount = headers ? count : 0;
  return wake(handle, kPhaseHeaders, "WriteHeader");
}

std::int32_t HttpWrite(HttpHandle handle, const std::uint8_t* body, std::int32_t length) {
  HttpLog("###[INFO] Http Write : Access HttpHandle : %x\n", handle);
  if (!checkHandle(handle, "Write", true)) return -1;
  if (!body || length < 0) {
    HttpLog("###[FAILED] Http Write : Illegal data address : %x\n", 0u);
    return -1;
  }
  HttpResource* resource = HttpGetResource(handle);
  // There is one body field per connection, not one per queued phase. A second call before the
  // first one's event would replace the bytes the first has yet to write; the header entries and
  // the read buffer work the same way.
  resource->body = body;
  resource->bodyLength = length;
  return wake(handle, kPhaseBody, "Write");
}

std::int32_t HttpFlush(HttpHandle handle) {
  HttpLog("###[INFO] Http Flush : Access HttpHandle : %x\n", handle);
  if (!checkHandle(handle, "Flush", false)) return -1;
  return wake(handle, kPhaseFlush, "Flush");
}

std::int32_t HttpFinishRequest(HttpHandle handle) {
  HttpLog("###[INFO] Http FinishRequest : Access HttpHandle : %x\n", handle);
  if (!checkHandle(handle, "FinishRequest", false)) return -1;
  return wake(handle, kPhaseFinish, "FinishRequest");
}

std::int32_t HttpRead(HttpHandle handle, std::uint8_t* buffer, std::int32_t size) {
  HttpLog("###[INFO] HttpRead : Access HttpHandle : %x\n", handle);
  if (!checkHandle(handle, "Read", true)) return -1;
  if (!buffer || size < 0) return -1;
  HttpResource* resource = HttpGetResource(handle);
  resource->readBuffer = buffer;
  resource->readSize = size;
  return wake(handle, kPhaseRead, "Read");
}

std::int32_t HttpReadArrived(HttpHandle handle, std::uint8_t* buffer, std::int32_t size) {
  HttpThreadSlot* slot = buffer && size >= 0 ? HttpFindThread(handle) : nullptr;
  if (!slot) return kHttpReadLater;  // HttpRead refuses it with its own message
  std::unique_lock<std::mutex> use = claimIdleSlot(slot, handle);
  // Anything but a positive answer goes back to the caller as later, so ends and errors found at
  // this point are left to the worker's read.
  if (!use || HttpSessionArrived(handle) <= 0) return kHttpReadLater;
  HttpLog("###[INFO] HttpRead : Access HttpHandle : %x\n", handle);
  std::int32_t count = HttpSessionRecv(handle, buffer, size);
  // A successful direct read posts no event; the return value is the whole answer.
  if (count >= 0) return count;
  // The lock is still held, so the worker cannot have closed the connection, and the slot's error
  // and event target still belong to this handle.
  failWithSlotError(slot);
  return kHttpReadFailed;
}

std::int32_t HttpAvailable(HttpHandle handle) {
  HttpLog("###[INFO] Http Available : Access HttpHandle : %x\n", handle);
  if (handle == kHttpInvalidHandle) {
    HttpLog("###[FAILED] Http Available : Invalid HttpHandle was passed.\n");
    return -1;
  }
  return HttpSessionAvailable(handle);
}

std::int32_t HttpClose(HttpHandle handle) {
  HttpLog("###[INFO] HttpClose : Access HttpHandle : %x\n", handle);
  if (handle == kHttpInvalidHandle) {
    HttpLog("###[FAILED] Http Close : Invalid HttpHandle was passed.\n");
    return -1;
  }
  HttpThreadSlot* slot = HttpFindThread(handle);
  if (!slot) {
    HttpLog("###[FAILED] Http Close : Http connection corresponding to a handle does not exist.\n");
    return -1;
  }
  bool hasResource = HttpGetResource(handle) != nullptr;
  // Done on the caller's thread, because a worker waiting on the socket would otherwise not get to
  // the flag until its wait ended.
  std::int32_t closed = hasResource ? HttpSessionClose(handle) : -1;
  // Set before the wake: the worker may find an empty queue, and the flag alone tells it to close.
  slot->closeFlag = true;
  if (wake(handle, kPhaseNone, "Close") != 0) return -1;
  // Even without a resource the worker has been woken, so that the slot becomes free again; only
  // the answer is then -1.
  return hasResource && closed == 0 ? 0 : -1;
}

std::int32_t HttpUseTimeouts(HttpHandle handle) {
  HttpResource* resource = handle == kHttpInvalidHandle ? nullptr : HttpGetResource(handle);
  if (!resource) return -1;
  resource->timeouts = true;
  return 0;
}

void HttpSetReadWaits(std::int32_t timeout, std::int32_t bound) {
  // Values of 0 or less leave the setting alone: (5000, 0) changes the time-out and keeps the
  // bound.
  if (timeout > 0) timeoutMs = timeout;
  if (bound > 0) waitBoundMs = bound;
}

// With the defaults, a connection that asked for time-outs waits up to 30,000 ms for data and any
// other up to 300,000 ms.
std::int32_t HttpReadWaitMs(const HttpResource* resource) { return resource->timeouts ? timeoutMs : waitBoundMs; }

// ---- Start and end ------------------------------------------------------------------------

std::int32_t HttpInit() {
  HttpResetResources();
  for (int i = 0; i < kHttpSlotCount; ++i) {
    HttpThreadSlot& slot = slots[i];
    slot.closeFlag = false;
    slot.served = kHttpInvalidHandle;
    slot.phases.clear();
    // The event must exist before the thread starts, as waiting on it is the first thing the
    // worker does.
    slot.event = PsaiEventCreate();
    if (slot.event < 0) return -1;
    slot.thread = PsaiThreadCreate(httpThread, static_cast<std::uintptr_t>(i), 3, 10240);
    if (slot.thread < 0) {
      nxc_printf("[HttpInit]ERROR: PsaiThreadCreate()=%08x\n", static_cast<unsigned>(slot.thread));
      return -1;
    }
    PsaiThreadStart(slot.thread);
  }
  if (HttpSessionInit() != 0) {
    nxc_printf("[HttpInit]ERROR: HttpSessionInit failure\n");
    return -1;
  }
  return 0;
}

void HttpTerm() {
  // The workers are stopped first, so none is running a phase on the connections closed below.
  // closeConnection does not run for those, so its close event is not posted.
  for (HttpThreadSlot& slot : slots) {
    if (slot.thread >= 0) {
      PsaiThreadTerminate(slot.thread);
      PsaiThreadDelete(slot.thread);
      // The -1 here and for the event makes a second HttpTerm pass over them.
      slot.thread = -1;
    }
    if (slot.event >= 0) {
      PsaiEventDelete(slot.event);
      slot.event = -1;
    }
  }
  for (HttpResource& resource : resources) {
    if (resource.handle != kHttpInvalidHandle) {
      // The same order as in a normal close: shut down, then release, while the handle still leads
      // to its resource.
      HttpSessionClose(resource.handle);
      HttpSessionRelease(resource.handle);
    }
  }
  HttpResetResources();
  HttpSessionTerm();
}

// ---- User-Agent -----------------------------------------------------------------------

void UserAgentSetTrusted(std::int32_t trusted) { trustedFlag = trusted != 0 ? 1 : 0; }

std::int32_t UserAgentIsTrusted() { return trustedFlag; }
