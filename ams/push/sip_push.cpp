/*
 * Links the SIP service to the SIP natives of the VM and supplies the push handler for SIP
 * connections. Messages the service delivers are kept as records in a bounded list, beside one
 * separately stored request. When a native asks for a request through HostSipLayer,
 * quorsipCollectRequests passes the matching records through callWithView and copyRequest into two
 * copies whose C strings the natives read. Records are guarded by requestMutex, which is held
 * while a view is handed to its callback. SipPushInitialize must run before the service or the
 * natives can reach this code, and SipPushFinalize disconnects both and drops the requests.
 */
#include "ams/push/sip_push.h"

#include <cstring>
#include <list>
#include <mutex>
#include <optional>

#include "ams/push/push_registry.h"
#include "vmhost/nappvm.h"
#include "net/wma/sip_messages.h"
#include "net/wma/sip_service.h"
#include "vm/native/vm_hooks.h"

namespace {

constexpr std::size_t kSipLatestRequestsMax = 32;  // the oldest goes first

std::mutex requestMutex;  // the stored request and the latest-request list
std::mutex hookMutex;     // the SIP service's current target
// At most one request is stored; SipStoredRequestSet overwrites it.
std::optional<SipRequestRecord> stored;
std::list<SipRequestRecord> latest;
std::string currentTargetSuite, currentTargetVendor;

// The VM's copies: texts kept NUL-terminated behind the SipStoredRequest the natives read.
struct RequestCopy {
  // Absent and empty texts both end up as empty strings here, so the has flags below carry the
  // difference and bind turns absent ones into null.
  std::string nickname, name, vendor, version, message, link, contentType, data;
  std::uint32_t timeHigh = 0, timeLow = 0;
  SipStoredRequest view;
  bool hasNickname = false, hasVersion = false, hasMessage = false, hasLink = false, hasContentType = false;
  // Points view into this object's own strings, so it must run after the copy has reached its
  // final place. A move after bind could leave the pointers aimed at the old object, because short
  // strings are often stored inside the string itself.
  void bind() {
    view = SipStoredRequest{};
    view.receivedHigh = timeHigh;
    view.receivedLow = timeLow;
    view.nickname = hasNickname ? nickname.c_str() : nullptr;
    // Can be set without a check because copyRequest accepts only views that have both an
    // application name and a vendor.
    view.hasPushInfo = true;
    view.applicationName = name.c_str();
    view.vendor = vendor.c_str();
    view.version = hasVersion ? version.c_str() : nullptr;
    view.message = hasMessage ? message.c_str() : nullptr;
    view.infoUrl = hasLink ? link.c_str() : nullptr;
    view.contentType = hasContentType ? contentType.c_str() : nullptr;
    // The body may contain zero bytes, so readers must go by applicationDataLength. It is exposed
    // only together with a content type.
    view.applicationData = hasContentType ? reinterpret_cast<const std::uint8_t*>(data.data()) : nullptr;
    view.applicationDataLength = hasContentType ? static_cast<std::int32_t>(data.size()) : 0;
  }
};
std::optional<RequestCopy> pushCopy, latestCopy;

bool sameNames(const SipRequestRecord& r, const char* suite, std::int32_t suiteLength, const char* vendor,
               std::int32_t vendorLength) {
  // Compares the names byte for byte; a null name matches no record. Lengths must not be negative,
  // since the cast would turn them into huge sizes.
  return suite && vendor && r.applicationName == std::string(suite, static_cast<std::size_t>(suiteLength)) &&
         r.vendor == std::string(vendor, static_cast<std::size_t>(vendorLength));
}

// Builds the view of a record (pairs in the caller's storage) and calls the function.
std::int32_t callWithView(const SipRequestRecord& r, SipRequestFunction function, void* argument) {
  // The pairs point into the record and this stack frame, so the view is valid only until function
  // returns. Both callers hold requestMutex here, so function must not call anything that locks it
  // again.
  SipPair nickname{r.nickname.data(), static_cast<std::uint32_t>(r.nickname.size())};
  // The order is fixed and copyRequest relies on it: 0 application name, 1 vendor, 2 version, 3
  // message, 4 link.
  SipPair headers[5] = {{r.applicationName.data(), static_cast<std::uint32_t>(r.applicationName.size())},
                        {r.vendor.data(), static_cast<std::uint32_t>(r.vendor.size())},
                        {r.version.data(), static_cast<std::uint32_t>(r.version.size())},
                        {r.message.data(), static_cast<std::uint32_t>(r.message.size())},
                        {r.infoLink.data(), static_cast<std::uint32_t>(r.infoLink.size())}};
  // Name and vendor have no has flag in the record, so an empty one counts as absent and later
  // fails SipCheckCopyLimits.
  bool present[5] = {!r.applicationName.empty(), !r.vendor.empty(), r.hasVersion, r.hasMessage, r.hasInfoLink};
  SipPair contentType{r.contentType.data(), static_cast<std::uint32_t>(r.contentType.size())};
  SipRequestView view{};
  view.timeHigh = r.timeHigh;
  view.timeLow = r.timeLow;
  view.nickname = r.hasNickname ? &nickname : nullptr;
  for (int i = 0; i < 5; ++i) view.headers[i] = present[i] ? &headers[i] : nullptr;
  view.contentType = r.hasContentType ? &contentType : nullptr;
  view.applicationData = r.hasContentType ? r.applicationData.data() : nullptr;
  view.applicationDataLength = r.hasContentType ? static_cast<std::uint32_t>(r.applicationData.size()) : 0;
  return function(view, argument);
}

std::string text(const SipPair* pair) { return pair ? std::string(pair->data, pair->length) : std::string(); }

// The caller's function of the collection: the view copied into a RequestCopy.
std::int32_t copyRequest(const SipRequestView& view, void* argument) {
  // Checked before anything is written, so a refused view leaves the target copy untouched, and
  // the failure code travels back to quorsipCollectRequests.
  if (SipCheckCopyLimits(view) != 0) return kSipFailure;
  auto* copy = static_cast<RequestCopy*>(argument);
  copy->hasNickname = view.nickname != nullptr;
  copy->nickname = text(view.nickname);
  copy->name = text(view.headers[0]);
  copy->vendor = text(view.headers[1]);
  copy->hasVersion = view.headers[2] != nullptr;
  copy->version = text(view.headers[2]);
  copy->hasMessage = view.headers[3] != nullptr;
  copy->message = text(view.headers[3]);
  copy->hasLink = view.headers[4] != nullptr;
  copy->link = text(view.headers[4]);
  copy->hasContentType = view.contentType != nullptr;
  copy->contentType = text(view.contentType);
  copy->data.assign(view.applicationData ? view.applicationData : "", view.applicationDataLength);
  copy->timeHigh = view.timeHigh;
  copy->timeLow = view.timeLow;
  return 0;
}

// The SIP layer the natives reach: receiver, messages and registration of the SIP
// service; the stored requests are the collected copies.
class HostSipLayer : public SipLayer {
 public:
  std::int32_t receiverOpen() override { return RkNxclSipReceiverOpen(); }
  std::int32_t receiverClose(std::int32_t handle) override { return RkNxclSipReceiverClose(handle); }
  std::int32_t getMessage(std::int32_t handle, SipMessageReader reader, void* target) override {
    return SipServiceGetMessage(handle, reader, target);
  }
  std::int32_t releaseMessage(std::int32_t handle) override { return RkNxclSipReleaseMessage(handle); }
  std::int32_t registrationStatus() override { return RkNxclSipGetRegistrationStatus(); }
  std::int32_t registerNow() override { return RkNxclSipRegister(); }
  const SipStoredRequest* pushRequest() override {
    // Each call refreshes both copies, so texts obtained earlier from pushRequest or latestRequest
    // may be replaced by the next call of either.
    quorsipCollectRequests();
    return pushCopy ? &pushCopy->view : nullptr;
  }
  const SipStoredRequest* latestRequest() override {
    quorsipCollectRequests();
    return latestCopy ? &latestCopy->view : nullptr;
  }
};
HostSipLayer hostLayer;

std::int32_t sipStart(const char* connection, std::int32_t length, const char* filter, std::int32_t filterLength) {
  std::string suite, vendor;
  // Nothing is opened here. Starting only checks that the connection parses completely and that
  // the filter is exactly "*", the one value SipPushRegisterFromDescriptor uses.
  if (!SipParseConnection(std::string(connection, static_cast<std::size_t>(length)), &suite, &vendor)) return -1;
  return std::string(filter, static_cast<std::size_t>(filterLength)) == "*" ? 0 : -2;
}
std::int32_t sipStop(const char*, std::int32_t) { return 0; }
// Never reports input, so PushEventTick passes over SIP entries and does not launch a suite from
// them.
bool sipPending(const char*, std::int32_t) { return false; }
std::int32_t sipDiscard(const char*, std::int32_t) { return 0; }

// An array rather than a pointer, because the handler below takes the scheme length from sizeof.
const char kSipHandlerScheme[] = "quorsipmsg";
const PushProtocolHandler kSipHandler{kSipHandlerScheme, sizeof kSipHandlerScheme - 1, kPushRegistryPermission,
                                      static_cast<std::int32_t>(std::char_traits<char>::length(kPushRegistryPermission)),
                                      sipStart, sipStop, sipPending, sipDiscard};

}  // namespace

// Puts a length byte of size plus 32 before each name. A 5-byte suite gets byte 37, '%', and a
// 4-byte vendor gets 36, '$'. The byte wraps at 256, so only names of up to 255 bytes can be read
// back by SipParseConnection.
std::string SipMakeConnection(const std::string& suite, const std::string& vendor) {
  std::string out(kSipScheme);
  out.push_back(static_cast<char>((suite.size() + 32) & 0xFF));
  out += suite;
  out.push_back(static_cast<char>((vendor.size() + 32) & 0xFF));
  out += vendor;
  return out;
}

// Reverses SipMakeConnection. The suite output may already be written when the vendor part fails,
// so callers should use the outputs only after true.
bool SipParseConnection(const std::string& connection, std::string* suite, std::string* vendor) {
  if (connection.compare(0, kSipSchemeLength, kSipScheme) != 0) return false;
  std::size_t at = kSipSchemeLength;
  auto field = [&](std::string* out) {
    if (at >= connection.size()) return false;
    // Adding 256 before taking off 32 keeps the value from going below zero, and the mask undoes
    // the wrap: byte 37 gives 261, then 5. The unsigned cast stops bytes above 127 from counting
    // as negative.
    std::size_t n = (static_cast<unsigned char>(connection[at]) + 256 - 32) & 0xFF;
    // The check above guarantees at least one byte at this position, so the subtraction cannot
    // wrap below zero.
    if (connection.size() - at - 1 < n) return false;
    out->assign(connection, at + 1, n);
    at += 1 + n;
    return true;
  };
  // Both fields must use up the whole string; trailing bytes make it invalid.
  return field(suite) && field(vendor) && at == connection.size();
}

// Looks at the scheme only, so a string with broken name fields still gives 1 here although
// SipParseConnection refuses it.
std::int32_t SipConnectionIsSip(const char* connection) {
  return connection && std::strncmp(connection, kSipScheme, kSipSchemeLength) == 0 ? 1 : 0;
}

std::int32_t SipConnectionNamesSuite(const char* connection, const char* suite, std::int32_t suiteLength,
                                     const char* vendor, std::int32_t vendorLength) {
  std::string s, v;
  // Null arguments and strings that do not parse count as not naming the suite. The connection is
  // read up to its first NUL.
  if (!connection || !suite || !vendor || !SipParseConnection(connection, &s, &v)) return 0;
  return s == std::string(suite, static_cast<std::size_t>(suiteLength)) &&
                 v == std::string(vendor, static_cast<std::size_t>(vendorLength))
             ? 1
             : 0;
}

void SipStoredRequestSet(const SipRequestRecord& record) {
  std::lock_guard<std::mutex> lock(requestMutex);
  stored = record;
}

// Drops only the record. A copy already collected stays readable, because quorsipCollectRequests
// leaves it alone when nothing is stored.
void SipStoredRequestFree() {
  std::lock_guard<std::mutex> lock(requestMutex);
  stored.reset();
}

void SipLatestRequestAdd(const SipRequestRecord& record) {
  std::lock_guard<std::mutex> lock(requestMutex);
  latest.push_back(record);
  // The list is trimmed after the insert: the 33rd record pushes out the first, leaving 32.
  if (latest.size() > kSipLatestRequestsMax) latest.pop_front();
}

std::int32_t SipLatestRequestRemove(const char* suite, std::int32_t suiteLength, const char* vendor,
                                    std::int32_t vendorLength) {
  std::lock_guard<std::mutex> lock(requestMutex);
  std::size_t before = latest.size();
  // Takes out every record of the suite, not just the newest; the result is 0 when at least one
  // went and -1 when none matched.
  latest.remove_if([&](const SipRequestRecord& r) { return sameNames(r, suite, suiteLength, vendor, vendorLength); });
  return latest.size() < before ? 0 : -1;
}

std::int32_t SipPostAppStopped(const char*, std::int32_t suiteLength, const char*, std::int32_t vendorLength) {
  // No SIP service takes the names; longer ones are refused first all the same.
  (void)suiteLength;
  (void)vendorLength;
  return -1;
}

std::int32_t SipNotifySuite(const char*) { return 0; }  // no notification hook is installed

std::int32_t SipClearCurrentTarget(const char* suite, std::int32_t suiteLength, const char* vendor,
                                   std::int32_t vendorLength) {
  std::lock_guard<std::mutex> lock(hookMutex);
  if (!suite || !vendor || currentTargetSuite != std::string(suite, static_cast<std::size_t>(suiteLength)) ||
      currentTargetVendor != std::string(vendor, static_cast<std::size_t>(vendorLength)))
    return 0;
  currentTargetSuite.clear();
  currentTargetVendor.clear();
  return 1;
}

std::int32_t RkNxclSipGetPushRequest(SipRequestFunction function, void* argument) {
  std::lock_guard<std::mutex> lock(requestMutex);
  if (!stored || !function) return kSipFailure;
  // The caller's function runs under requestMutex and its result is returned unchanged.
  return callWithView(*stored, function, argument);
}

std::int32_t RkNxclSipGetLatestRequest(SipRequestFunction function, void* argument) {
  const char *name = nullptr, *vendor = nullptr;
  // The request belongs to the suite running in the VM, so without one there is nothing to look
  // up.
  if (!function || quor::NAppVmGetSuiteNameAndVendor(&name, &vendor) < 0 || !name || !vendor) return kSipFailure;
  std::lock_guard<std::mutex> lock(requestMutex);
  const SipRequestRecord* found = nullptr;
  // There is no early exit on purpose: records are appended in order of arrival, so the last match
  // is the newest. Records without a requestMark are skipped.
  for (const SipRequestRecord& r : latest)
    if (r.requestMark && sameNames(r, name, static_cast<std::int32_t>(std::strlen(name)), vendor,
                                   static_cast<std::int32_t>(std::strlen(vendor))))
      found = &r;
  return found ? callWithView(*found, function, argument) : kSipFailure;
}

// Receiving and registration belong to the SIP service; without it (no SIP server set)
// they answer as unavailable.
std::int32_t RkNxclSipReceiverOpen() { return SipServiceReceiverOpen(); }
std::int32_t RkNxclSipReceiverClose(std::int32_t handle) { return SipServiceReceiverClose(handle); }

namespace {

// Carries the caller's function and argument through the single target pointer that the service
// hands back to callWithMessage.
struct MessageCall {
  SipRequestFunction function;
  void* argument;
};

// The service's message as the porting functions' view.
std::int32_t callWithMessage(const SipMessageView& m, void* target) {
  auto* call = static_cast<MessageCall*>(target);
  auto pair = [](const SipText& t, SipPair* out) -> const SipPair* {
    // A null pointer means the text is absent, while an empty text with a valid pointer still
    // counts as present.
    if (!t.data) return nullptr;
    *out = {t.data, static_cast<std::uint32_t>(t.length)};
    return out;
  };
  SipPair nickname, headers[5], contentType;
  // Zeroed first, and the service's message sets no time, so timeHigh and timeLow stay 0 on this
  // path.
  SipRequestView view{};
  view.nickname = pair(m.nickname, &nickname);
  const SipText* texts[5] = {&m.applicationName, &m.vendor, &m.version, &m.message, &m.infoUrl};
  // Without push info all five headers are null, whatever the message's text fields contain.
  for (int i = 0; i < 5; ++i) view.headers[i] = m.hasPushInfo ? pair(*texts[i], &headers[i]) : nullptr;
  view.contentType = pair(m.contentType, &contentType);
  view.applicationData = reinterpret_cast<const char*>(m.applicationData);
  view.applicationDataLength = static_cast<std::uint32_t>(m.applicationDataLength);
  return call->function(view, call->argument);
}

}  // namespace

std::int32_t RkNxclSipGetMessage(std::int32_t message, void* argument, SipRequestFunction function) {
  if (!function) return kSipFailure;
  // Lives on this stack frame, so it is valid only while SipServiceGetMessage is running.
  MessageCall call{function, argument};
  return SipServiceGetMessage(message, callWithMessage, &call);
}
std::int32_t RkNxclSipReleaseMessage(std::int32_t message) { return SipServiceReleaseMessage(message); }
std::int32_t RkNxclSipGetRegistrationStatus() { return SipServiceRegistrationStatus(); }
std::int32_t RkNxclSipRegister() { return SipServiceRegister(); }

std::int32_t DmSipNotifyMessage(std::int32_t receiver, std::int32_t message, std::int32_t status) {
  if (receiver == -1) return kSipFailure;
  // A delivered message 7 on receiver 3 is posted as {1, 3, 7}, and status is not looked at.
  // Message -1 reports a failed receive instead: it needs status kSipFailure and is posted with -1
  // in the first place and the failure code in the last.
  std::int32_t event[3] = {1, receiver, message};
  if (message == -1) {
    if (status != kSipFailure) return kSipFailure;
    event[0] = -1;
    event[2] = kSipFailure;
  }
  return quor::postSipEvent(event, 3, 0) == 0 ? 0 : kSipFailure;
}

std::int32_t DmSipNotifyRegistration(std::int32_t state) {
  if (state != 0 && state != 1) return kSipFailure;
  // The third value is only filler that keeps the event at three words, the length message events
  // have too.
  const std::int32_t event[3] = {2, state, 0};
  return quor::postSipEvent(event, 3, 0) == 0 ? 0 : kSipFailure;
}

// Sizes are in bytes. The nickname must be present but has no limit, name and vendor need 1 to 64,
// and the other three may be absent. A 65-byte vendor therefore fails, while a missing version
// passes.
std::int32_t SipCheckCopyLimits(const SipRequestView& view) {
  auto within = [](const SipPair* pair, std::uint32_t low, std::uint32_t high) {
    return pair && pair->length >= low && pair->length <= high;
  };
  auto optional = [](const SipPair* pair, std::uint32_t high) { return !pair || pair->length <= high; };
  if (!view.nickname || !within(view.headers[0], 1, 64) || !within(view.headers[1], 1, 64) ||
      !optional(view.headers[2], 32) || !optional(view.headers[3], 60) || !optional(view.headers[4], 1024))
    return kSipFailure;
  // With a content type the body may have up to 20480 bytes; without one there must be neither a
  // data pointer nor a length.
  if (view.contentType ? view.applicationDataLength > 20480
                       : view.applicationData != nullptr || view.applicationDataLength != 0)
    return kSipFailure;
  return 0;
}

std::int32_t quorsipCollectRequests() {
  bool haveStored = false;
  {
    // The lock covers only this look, because RkNxclSipGetPushRequest takes the same non-recursive
    // mutex. If the request is freed in between, that call fails and the copy is dropped.
    std::lock_guard<std::mutex> lock(requestMutex);
    haveStored = stored.has_value();
  }
  // Without a stored request the previous copy stays; one that breaks the limits leaves none.
  if (haveStored) {
    RequestCopy copy;
    if (RkNxclSipGetPushRequest(copyRequest, &copy) == 0) {
      // Move first, bind second: bind has to take the addresses of the strings in their final
      // place.
      pushCopy = std::move(copy);
      pushCopy->bind();
    } else {
      pushCopy.reset();
    }
  }
  RequestCopy last;
  if (RkNxclSipGetLatestRequest(copyRequest, &last) == 0) {
    latestCopy = std::move(last);
    latestCopy->bind();
  } else {
    // Unlike the push copy, the latest copy does not outlive its record: no match for the running
    // suite, or one beyond the limits, clears it.
    latestCopy.reset();
  }
  return 0;
}

const PushProtocolHandler* SipPushHandler() { return &kSipHandler; }

namespace {

void notifyMessage(std::int32_t receiver, std::int32_t message) { DmSipNotifyMessage(receiver, message, 0); }
void notifyRegistration(std::int32_t state) { DmSipNotifyRegistration(state); }

// Every message the SIP service delivers becomes the latest request of its suite.
void rememberRequest(const SipMessageView& m, std::uint64_t receivedMs) {
  auto text = [](const SipText& t) { return t.data ? std::string(t.data, static_cast<std::size_t>(t.length)) : std::string(); };
  SipRequestRecord r;
  // RkNxclSipGetLatestRequest passes over records whose mark is 0, so without this the request
  // would never be found.
  r.requestMark = 1;
  // Splits the 64-bit milliseconds into two words: 5000000000 becomes high 1 and low 705032704.
  r.timeHigh = static_cast<std::uint32_t>(receivedMs >> 32);
  r.timeLow = static_cast<std::uint32_t>(receivedMs);
  r.hasNickname = m.nickname.data != nullptr;
  r.nickname = text(m.nickname);
  r.applicationName = text(m.applicationName);
  r.vendor = text(m.vendor);
  r.hasVersion = m.version.data != nullptr;
  r.version = text(m.version);
  r.hasMessage = m.message.data != nullptr;
  r.message = text(m.message);
  r.hasInfoLink = m.infoUrl.data != nullptr;
  r.infoLink = text(m.infoUrl);
  r.hasContentType = m.contentType.data != nullptr;
  r.contentType = text(m.contentType);
  if (m.applicationData)
    r.applicationData.assign(reinterpret_cast<const char*>(m.applicationData), static_cast<std::size_t>(m.applicationDataLength));
  // Size limits are not applied here; they are checked when the record is collected.
  SipLatestRequestAdd(r);
}

const SipServiceNotifier kHostNotifier{notifyMessage, notifyRegistration, rememberRequest};

}  // namespace

void SipPushInitialize() {
  SetSipLayer(&hostLayer);
  SipServiceSetNotifier(&kHostNotifier);
}

void SipPushFinalize() {
  // The notifier goes first, so that the service has no callback left to add records through while
  // the list is being emptied.
  SipServiceSetNotifier(nullptr);
  SetSipLayer(nullptr);
  // Locks requestMutex itself, so it has to come before the lock below or the thread would block
  // on its own mutex.
  SipStoredRequestFree();
  std::lock_guard<std::mutex> lock(requestMutex);
  latest.clear();
  pushCopy.reset();
  latestCopy.reset();
}

std::int32_t SipPushRegisterFromDescriptor(const PushAttributeLookup& attributes, bool checkDeclared) {
  std::string sip;
  // Anything but exactly "Y" is a success that changes nothing, so an earlier SIP registration
  // stays as it is.
  if (!attributes("MIDqlet-SIP", &sip) || sip != "Y") return 0;
  std::string suite, vendor;
  if (!attributes("MIDlet-Name", &suite) || !attributes("MIDlet-Vendor", &vendor)) return -1;
  // Taken before any change, so that each failure after this point can put the suite's entries and
  // alarms back.
  PushSnapshot snapshot = PushRegistrySnapshot(suite, vendor);
  std::string connection = SipMakeConnection(suite, vendor);
  std::int32_t result = 0;
  std::string first;
  // Both checks are skipped when checkDeclared is false; a missing handler then shows up as -3
  // from PushRegistryAdd.
  if (checkDeclared && PushHandlerPermission(connection).empty()) result = -4;
  else if (checkDeclared && !PushCheckDeclaredPermission(attributes, PushHandlerPermission(connection))) result = -2;
  std::string midlet;
  if (result == 0) {
    // MIDlet-1 must have exactly two commas, and the class is the third field without blanks.
    // "Chess,/c.png, demo.Main" has commas at 5 and 12 and gives "demo.Main". A missing attribute
    // or any other comma count leaves midlet empty, which ends in -1.
    std::size_t comma1 = std::string::npos, comma2 = std::string::npos;
    if (attributes("MIDlet-1", &first)) comma1 = first.find(',');
    if (comma1 != std::string::npos) comma2 = first.find(',', comma1 + 1);
    if (comma2 != std::string::npos && first.find(',', comma2 + 1) == std::string::npos) midlet = first.substr(comma2 + 1);
    std::size_t a = midlet.find_first_not_of(" \t"), b = midlet.find_last_not_of(" \t");
    midlet = a == std::string::npos ? std::string() : midlet.substr(a, b - a + 1);
    if (midlet.empty()) result = -1;
  }
  if (result == 0) {
    // The suite's own push entries stay: only an earlier SIP registration is replaced.
    PushRegistryRemove(connection);
    // Every registry error becomes -3, including texts too long for an entry. The result of the
    // removal above is ignored because a first installation has nothing to remove.
    if (PushRegistryAdd(PushEntry{connection, midlet, "*", suite, vendor}) != 0) result = -3;
  }
  if (result != 0) PushRegistryRestore(snapshot);
  return result;
}
