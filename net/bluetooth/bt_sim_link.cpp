/*
 * Carries the calls to the simulator and manages the link's start and end. BtSimConnect asks the
 * bootstrap port for a session port and keeps a session client for it; simCall then runs each call
 * on its own copy, so several dispatcher threads can call at once. Copies under way are listed in
 * activeCalls, through which an abort reaches them. linkMutex guards the link and the session,
 * callLock the list and the shut-down flag; neither is held while a call waits. Simulator faults
 * come out as XmlRpcException.
 */
#include "net/bluetooth/bt_sim_link.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "net/bluetooth/bt_connection.h"
#include "net/bluetooth/bt_dispatcher.h"
#include "vm/support/vm_printf.h"

namespace {

std::mutex linkMutex;
std::shared_ptr<BtSimLink> theLink;
std::unique_ptr<XmlRpcClient> session;  // never used itself: every call works on a copy

// The call lock guards the calls in flight and the shut-down flag.
std::mutex callLock;
std::set<XmlRpcClient*> activeCalls;
bool shuttingDown = false;

std::mutex agentMutex;  // the discovery agent is made once

// Seconds the simulator has to acknowledge the shut-down at VM end.
constexpr double kShutdownCallTimeLimit = 5.0;

std::unique_ptr<XmlRpcClient> sessionCopy() {
  std::lock_guard<std::mutex> guard(linkMutex);
  if (!session) return nullptr;
  return std::make_unique<XmlRpcClient>(*session);
}

}  // namespace

void BtSimObject::call(const char* method, const XmlRpcVariant& params, XmlRpcVariant& result) const {
  BtSimCall(reference + method, params, result);
}

void BtSimHostAndPort(const char* simHost, std::string* host, int* port) {
  *host = simHost && *simHost ? simHost : "localhost";
  *port = kBtSimBootstrapPort;
  // Only a single colon followed by a valid port splits the text: "box:8100" gives box and 8100,
  // while "box:", "::1" and "box:70000" stay whole as the host, with the default port.
  std::size_t colon = host->rfind(':');
  if (colon == std::string::npos || colon + 1 == host->size() || host->find(':') != colon) return;
  char* end = nullptr;
  long number = std::strtol(host->c_str() + colon + 1, &end, 10);
  if (*end || number < 1 || number > 65535) return;
  *port = static_cast<int>(number);
  host->resize(colon);
}

std::shared_ptr<BtSimLink> BtSimConnect(const char* friendlyName) {
  {
    std::lock_guard<std::mutex> guard(callLock);
    // Must be cleared before the first BtSimCall, which would otherwise be aborted because of the
    // flag the last shut-down set.
    shuttingDown = false;
  }
  std::string host;
  int port = 0;
  BtSimHostAndPort(std::getenv("SIM_HOST"), &host, &port);
  auto bootstrap = std::make_unique<XmlRpcClient>(host, port);
  bootstrap->setTimeLimit(kBtSimCallTimeLimit);
  XmlRpcVariant answer;
  if (!bootstrap->execute("DiscoveryService.launchSurrogateVStack", XmlRpcVariant(friendlyName), answer) ||
      answer.hasMember("faultString"))
    throw XmlRpcException("error contacting Simulator", -1);
  int sessionPort = answer.asInt();
  {
    std::lock_guard<std::mutex> guard(linkMutex);
    session = std::make_unique<XmlRpcClient>(host, sessionPort);
    session->setTimeLimit(kBtSimCallTimeLimit);
  }
  XmlRpcVariant reference;
  try {
    BtSimCall("javax/bluetooth/LocalDevice.getLocalDevice", XmlRpcVariant(), reference);
  } catch (...) {
    // A failure here does not fail the connect: after a second's wait the link is made with an
    // empty reference.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  auto made = std::make_shared<BtSimLink>();
  made->localDevice.reference = reference.kind() == kXmlRpcString ? reference.asString() : std::string();
  made->bootstrap = std::move(bootstrap);
  return made;
}

namespace {

// After an abort only the shut-down's own call may start: any other would wait where
// nothing ends it but its time limit.
// True when the simulator answered (a fault answer throws).
bool simCall(const std::string& method, const XmlRpcVariant& params, XmlRpcVariant& result, bool shutdownCall) {
  result.clear();
  std::unique_ptr<XmlRpcClient> copy = sessionCopy();
  if (!copy) return false;
  if (shutdownCall) copy->setTimeLimit(kShutdownCallTimeLimit);
  {
    std::lock_guard<std::mutex> guard(callLock);
    // The flag test and the insert share one lock with BtSimAbortAllCalls, so a new call either
    // sees the flag or is in the set when the abort runs.
    if (shuttingDown && !shutdownCall) copy->abort();
    activeCalls.insert(copy.get());
  }
  bool answered = copy->execute(method.c_str(), params, result);
  {
    std::lock_guard<std::mutex> guard(callLock);
    // Taken off the list before the client is destroyed, since the set holds bare pointers.
    activeCalls.erase(copy.get());
  }
  copy->close();
  if (result.hasMember("faultCode")) {
    std::int32_t code = result["faultCode"].asInt();
    std::string text = result.hasMember("faultClass")    ? result["faultClass"].asString()
                       : result.hasMember("faultString") ? result["faultString"].asString()
                                                         : std::string("unknown error");
    consolePrintf("fault %s code %d\n", text.c_str(), code);
    throw XmlRpcException(text, code);
  }
  return answered;
}

}  // namespace

void BtSimCall(const std::string& method, const XmlRpcVariant& params, XmlRpcVariant& result) {
  simCall(method, params, result, false);
}

BtSimOutcome BtSimCallFor(const std::string& method, const XmlRpcVariant& params, XmlRpcVariant& result) {
  auto start = std::chrono::steady_clock::now();
  if (simCall(method, params, result, false)) return BtSimOutcome::answered;
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // The call reports only that it got no answer, so the time taken tells why: with a limit of 10
  // seconds, a failure after 9 or more counts as timed out, one after 2 as failed.
  return took.count() >= kBtSimCallTimeLimit * 0.9 ? BtSimOutcome::timedOut : BtSimOutcome::failed;
}

// Sleeps in steps of 20 ms so that a shut-down or `ended` cuts it short; true means the full
// length passed. A pause of 50 ms can therefore last 60 or a little more.
bool BtSimPause(std::chrono::milliseconds length, const std::function<bool()>& ended) {
  auto until = std::chrono::steady_clock::now() + length;
  constexpr auto kStep = std::chrono::milliseconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (BtSimIsShuttingDown() || (ended && ended())) return false;
    std::this_thread::sleep_for(kStep);
  }
  return !BtSimIsShuttingDown() && !(ended && ended());
}

std::int32_t BtSimShutdown() {
  // A second shut-down makes no call (the flag stays set until the next start-up).
  if (BtSimIsShuttingDown()) return 1;
  std::shared_ptr<BtSimLink> current = BtSimGetLink();
  if (!current) {
    BtStopDispatcher();  // a start-up that failed still started the threads
    return 0;
  }
  // The order matters: BtStopDispatcher waits for its threads, so their calls and socket waits
  // must be ended first.
  BtSimAbortAllCalls();
  // Wakes every worker that waits on a data socket; the simulator's side of the
  // connections ends with the shut-down call.
  BtConnectionCloseAll();
  try {
    XmlRpcVariant ignored;
    simCall("dovra/DeviceManager.shutdown", XmlRpcVariant(), ignored, true);
  } catch (const XmlRpcException&) {
    // A fault at shut-down changes nothing: the emulation ends anyway.
  }
  BtStopDispatcher();
  BtSimSetLink(nullptr);
  std::unique_ptr<XmlRpcClient> ended;
  {
    // Moved out under the lock and closed outside it; from here sessionCopy answers null and calls
    // return unanswered.
    std::lock_guard<std::mutex> guard(linkMutex);
    ended = std::move(session);
  }
  if (ended) ended->close();
  if (current->bootstrap) current->bootstrap->close();
  return 0;
}

void BtSimAbortAllCalls() {
  std::lock_guard<std::mutex> guard(callLock);
  if (shuttingDown) return;
  shuttingDown = true;
  for (XmlRpcClient* call : activeCalls) call->abort();
  activeCalls.clear();
}

// Leaves the flag and the set alone, so later calls can still run and an aborted one takes itself
// off the list.
void BtSimAbortCallsInFlight() {
  std::lock_guard<std::mutex> guard(callLock);
  for (XmlRpcClient* call : activeCalls) call->abort();
}

bool BtSimIsShuttingDown() {
  std::lock_guard<std::mutex> guard(callLock);
  return shuttingDown;
}

std::shared_ptr<BtSimLink> BtSimGetLink() {
  std::lock_guard<std::mutex> guard(linkMutex);
  return theLink;
}

void BtSimSetLink(std::shared_ptr<BtSimLink> newLink) {
  std::lock_guard<std::mutex> guard(linkMutex);
  theLink = std::move(newLink);
}

// The lock is held through the call, so a second thread waits and gets the same agent. A fault
// leaves none stored, and the next caller asks again. The result lives only as long as the link.
const BtSimObject& BtSimDiscoveryAgent(BtSimLink& of) {
  std::lock_guard<std::mutex> guard(agentMutex);
  if (!of.discoveryAgent) {
    XmlRpcVariant reference;
    of.localDevice.call(".getDiscoveryAgent", XmlRpcVariant(), reference);
    of.discoveryAgent = std::make_unique<BtSimObject>();
    of.discoveryAgent->reference = reference.kind() == kXmlRpcString ? reference.asString() : std::string();
  }
  return *of.discoveryAgent;
}

// No answer returns -1 and stores nothing, so the next caller asks again; a fault or a value
// outside 1 to 65535 stores and returns the default.
std::int32_t BtSimDataPortBase(BtSimLink& of) {
  std::int32_t known = of.dataPortBase;
  if (known > 0) return known;
  XmlRpcVariant answer;
  std::int32_t base = kBtDefaultDataPortBase;
  try {
    if (BtSimCallFor("dovra/ConnectionManager.getDataPortBase", XmlRpcVariant(), answer) != BtSimOutcome::answered)
      return -1;
    if (answer.kind() == kXmlRpcInt && answer.asInt() > 0 && answer.asInt() <= 65535) base = answer.asInt();
  } catch (const XmlRpcException&) {
  }
  of.dataPortBase = base;
  return base;
}

BtDeviceClass BtDeviceClassFromValue(XmlRpcVariant& value) {
  BtDeviceClass deviceClass;
  if (value.kind() != kXmlRpcStruct) return deviceClass;
  deviceClass.major = value["majorDeviceClass"].asInt();
  deviceClass.minor = value["minorDeviceClass"].asInt();
  deviceClass.service = value["serviceClass"].asInt();
  return deviceClass;
}
