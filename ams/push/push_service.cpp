/*
 * Connects the push registry and the alarm table to the application manager. PushAMSInitialize
 * registers the connection handlers, loads both tables and starts a thread that runs PushEventTick
 * every 500 ms. A tick takes the first connection with waiting input, or failing that a due alarm,
 * turns it into a launch record and passes it to the current PushHostServices. The alarm functions
 * are called here with the registry lock held, while launch runs without it. PushAMSFinalize
 * undoes the start, ending the thread before the tables it reads go away.
 */
#include "ams/push/push_service.h"

#include <atomic>
#include <cstring>

#include "ams/push/push_registry.h"
#include "ams/push/sip_push.h"
#include "net/natives/net_services.h"
#include "net/socket/rk_socket.h"
#include "net/socket/rk_udp.h"
#include "net/wma/rk_wma.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

namespace {

constexpr std::int32_t kThreadPriority = 3;
constexpr std::size_t kThreadStack = 10240;
constexpr std::int32_t kTickMilliseconds = 500;

// Stands in while no manager is set, so host is never null; its launch answers -1, which makes a
// tick discard the waiting input.
PushHostServices noHost;
PushHostServices* host = &noHost;

std::atomic<bool> started{false}, threadEnabled{true};
std::atomic<bool> stopThread{false}, threadLeft{true};
PsaiThreadId pushThread = -1;
// Set to end the thread's wait between two ticks at once.
PsaiEventId stopEvent = -1;

// The sizeof terms drop the closing NUL and count correctly only for string literals, not for
// pointers.
#define PUSH_HANDLER(scheme, permission, prefix)                                                                  \
  PushProtocolHandler{scheme, sizeof scheme - 1, permission, sizeof permission - 1, prefix##StartListening, \
                      prefix##StopListening, prefix##HasPendingData, prefix##DiscardPendingData}

const PushProtocolHandler kSocketHandler =
    PUSH_HANDLER("socket", "javax.microedition.io.Connector.serversocket", SocketPush);
const PushProtocolHandler kDatagramHandler =
    PUSH_HANDLER("datagram", "javax.microedition.io.Connector.datagramreceiver", UDPPush);
const PushProtocolHandler kSmsHandler = PUSH_HANDLER("sms", "javax.microedition.io.Connector.sms", WmaPush);
const PushProtocolHandler kCbsHandler = PUSH_HANDLER("cbs", "javax.microedition.io.Connector.cbs", WmaPush);

// Writes no terminator: fillRecord zeroes the record first, and the 255-byte limit leaves the last
// of the 256 bytes as NUL.
bool copyText(char* field, std::uint32_t* length, const std::string& text) {
  if (text.size() > kPushTextMax) return false;
  std::memcpy(field, text.data(), text.size());
  *length = static_cast<std::uint32_t>(text.size());
  return true;
}

bool fillRecord(NAppPushEvent* record, const std::string& suite, const std::string& vendor, const std::string& midlet) {
  *record = NAppPushEvent{};
  return copyText(record->name, &record->nameLength, suite) && copyText(record->vendor, &record->vendorLength, vendor) &&
         copyText(record->midlet, &record->midletLength, midlet);
}

std::uint64_t currentTime() {
  std::uint32_t high = 0, low = 0;
  PsaiTimeGetCurrent(&high, &low);
  return static_cast<std::uint64_t>(high) << 32 | low;
}

std::int32_t threadMain(std::uintptr_t) {
  nxc_printf("[PushEventThread]thread starts.\n");
  while (!stopThread) {
    PushEventTick(currentTime());
    if (stopEvent >= 0) PsaiEventWait(stopEvent, kTickMilliseconds);
    else PsaiThreadSleep(kTickMilliseconds);
  }
  // Must stay the thread's last write, since stopPushThread deletes the thread once it sees this
  // flag.
  threadLeft = true;
  return 0;
}

void stopPushThread() {
  if (pushThread < 0) return;
  // Set before the event, otherwise the woken thread could find the flag still false and wait
  // again.
  stopThread = true;
  if (stopEvent >= 0) PsaiEventSet(stopEvent);
  // The thread leaves its wait at once; a launch it is handing over ends first.
  for (int waited = 0; !threadLeft && waited < 10000; waited += 10) PsaiThreadSleep(10);
  if (!threadLeft) nxc_printf("[PushEventThread] did not stop; left running\n");
  else PsaiThreadDelete(pushThread);
  pushThread = -1;
  // A thread that is still running may be waiting on the event, so the event is kept then.
  if (threadLeft && stopEvent >= 0) {
    PsaiEventDelete(stopEvent);
    stopEvent = -1;
  }
}

}  // namespace

void PushSetHostServices(PushHostServices* services) { host = services ? services : &noHost; }
PushHostServices& PushHost() { return *host; }
void PushSetThreadEnabled(bool enabled) { threadEnabled = enabled; }

std::int32_t PushAMSInitialize() {
  if (started.exchange(true)) return 0;
  // The socket, datagram and messaging services listen on behalf of registered suites.
  NetEnsureServices();
  // Handlers come before PushRegistryStart, which offers each stored entry to its handler and
  // drops the refused ones.
  for (const PushProtocolHandler* h : {&kSocketHandler, &kDatagramHandler, &kSmsHandler, &kCbsHandler, SipPushHandler()})
    PushRegisterProtocol(h);
  SipPushInitialize();
  PushRegistryStart();
  PushRegistryLock();
  AlarmTableInitialize();
  PushRegistryUnlock();
  if (threadEnabled) {
    stopThread = false;
    threadLeft = false;
    if (stopEvent < 0) stopEvent = PsaiEventCreate();
    else PsaiEventReset(stopEvent);
    pushThread = PsaiThreadCreate(&threadMain, 0, kThreadPriority, kThreadStack);
    if (pushThread < 0 || PsaiThreadStart(pushThread) != PSAI_OK) {
      // No thread will set the flag now, and without this stopPushThread would wait its full 10
      // seconds. started stays true, so PushAMSFinalize is still needed.
      threadLeft = true;
      return -10;
    }
  }
  return 0;
}

void PushAMSFinalize() {
  if (!started.exchange(false)) return;
  stopPushThread();
  PushRegistryStop();
  PushRegistryLock();
  AlarmTableFinalize();
  PushRegistryUnlock();
  SipPushFinalize();
}

std::int32_t PushEventTick(std::uint64_t now) {
  NAppPushEvent record;
  std::string connection;
  bool found = false;
  // Walks a copy of the slots, so the handlers are called without the registry lock.
  for (const PushEntry& e : PushRegistryEntries()) {
    const PushProtocolHandler* h = PushHandlerFor(e.connection);
    if (!h || !h->hasPendingInput(e.connection.data(), static_cast<std::int32_t>(e.connection.size()))) continue;
    if (!fillRecord(&record, e.suite, e.vendor, e.midlet)) continue;
    connection = e.connection;
    found = true;
    break;
  }
  bool alarm = false;
  if (!found) {
    PushAlarmEntry due;
    PushRegistryLock();
    if (AlarmFindDue(now, &due)) {
      alarm = true;
      found = fillRecord(&record, due.suite, due.vendor, due.midlet);
      // An alarm whose names do not fit the record can never launch; left in the table it would
      // come up again at later ticks.
      if (!found) AlarmRemoveDue(now);
    }
    PushRegistryUnlock();
  }
  if (!found) return 0;
  std::int32_t result = host->launch(record, connection.empty() ? nullptr : connection.c_str());
  // The due alarms go once the manager has taken one; while it is busy with another
  // push's question they stay for a later tick.
  if (alarm && result != kPushLaunchBusy) {
    PushRegistryLock();
    // Uses the tick's own time, so alarms that fell due while launch was running stay for the next
    // tick.
    AlarmRemoveDue(now);
    PushRegistryUnlock();
  }
  if (result == kPushLaunchBusy) return kPushLaunchBusy;
  if (result < 0) {
    PushDiscardPendingInput(connection);
    return -1;
  }
  return 1;
}

std::int32_t PushUnregisterSuite(const std::string& vendor, const std::string& suite) {
  // The registry takes suite before vendor, the reverse of this function; both are strings, so the
  // compiler would not notice a swap.
  PushRegistryRemoveSuite(suite, vendor);
  PushRegistryLock();
  AlarmRemoveSuite(suite, vendor);
  PushRegistryUnlock();
  return 0;
}
