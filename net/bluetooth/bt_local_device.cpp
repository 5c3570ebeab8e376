/*
 * Answers for the handset's own Bluetooth device by two paths. Requests go through submit, which
 * queues one of the workers here; the worker calls the simulator, puts the result into the
 * record's status, posts the record and frees it. Immediate operations read the caches that
 * startUp fills, or ask the simulator on the calling thread. Initialization must come first: it
 * starts the dispatcher and queues the worker that makes the link the device calls need.
 */
#include "net/bluetooth/bt_local_device.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <stdexcept>

#include "net/bluetooth/bt_dispatcher.h"
#include "net/bluetooth/bt_sim_link.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"

namespace {

// Written by the start-up worker only.
std::int32_t deviceClassCache = 0;
// Zero means no level has been taken yet, so startUp reads SIM_XML_VERBOSE again; once it is, say,
// 2, later start-ups keep 2.
std::int32_t verbosityCache = 0;

// Throws rather than answering null. The returned shared pointer keeps the link alive during a
// call, even when another thread clears it meanwhile.
std::shared_ptr<BtSimLink> requireLink() {
  std::shared_ptr<BtSimLink> link = BtSimGetLink();
  if (!link) throw std::runtime_error("LocalDevice not initialised");
  return link;
}

// The local device's answer to a method without parameters.
XmlRpcVariant askLocalDevice(const char* method) {
  XmlRpcVariant answer;
  requireLink()->localDevice.call(method, XmlRpcVariant(), answer);
  return answer;
}

// The local device's name and address never change while its link lives: the start-up
// worker asks for them once, so that the VM thread never waits on the simulator for them.
std::mutex identityMutex;
std::string friendlyNameCache, addressCache;

void setIdentity(std::string name, std::string address) {
  std::lock_guard<std::mutex> guard(identityMutex);
  friendlyNameCache = std::move(name);
  addressCache = std::move(address);
}

// The answer's text, empty for a fault or no answer.
std::string localText(const char* method) {
  try {
    XmlRpcVariant answer = askLocalDevice(method);
    return answer.kind() == kXmlRpcString ? answer.asString() : std::string();
  } catch (const XmlRpcException&) {
    return std::string();
  }
}

struct ClassRequest {
  JabwtEvent head;
  std::int32_t value;  // the mode or the class bits
};

// The post copies the record's words, so it can be freed right after. A worker calls this last,
// since one that throws earlier has its record posted by BtRunJob.
void postAndFree(JabwtEvent* record) {
  BtPostEvent(record);
  std::free(record);
}

std::int32_t startUp(JabwtEvent* record) {
  const char* friendlyName = std::getenv("SIM_FRIENDLY_NAME");
  const char* verbose = std::getenv("SIM_XML_VERBOSE");
  if (verbosityCache == 0) {
    if (verbose) verbosityCache = std::atoi(verbose);
    XmlRpcLog::setLogLevel(verbosityCache);
  }
  // A failed connect does not leave the worker as an exception: its code becomes the status, no
  // link is set, and the reads below are skipped.
  if (!BtSimGetLink()) {
    try {
      BtSimSetLink(BtSimConnect(friendlyName ? friendlyName : "client"));
    } catch (const XmlRpcException& e) {
      record->status = e.getCode();
    }
  }
  if (BtSimGetLink()) {
    std::string name = localText(".getFriendlyName");
    // Both answers are in hand before setIdentity takes identityMutex, so a thread reading the
    // name is not held up by the simulator.
    setIdentity(std::move(name), localText(".getBluetoothAddress"));
    XmlRpcVariant answer = askLocalDevice(".getDeviceClass");
    deviceClassCache = BtDeviceClassFromValue(answer).bits();
  }
  postAndFree(record);
  return 0;
}

std::int32_t setDiscoverable(JabwtEvent* record) {
  XmlRpcVariant params;
  params[0] = reinterpret_cast<ClassRequest*>(record)->value;
  XmlRpcVariant answer;
  requireLink()->localDevice.call(".setDiscoverable", params, answer);
  if (!answer.asBool()) record->status = -1;
  postAndFree(record);
  return 0;
}

std::int32_t getDiscoverable(JabwtEvent* record) {
  std::int32_t mode = -1;
  // The mode itself is the status, so failures, fault codes included, all become -1 and cannot be
  // taken for a mode.
  record->status = BtGetDiscoverable(&mode) == 0 && mode >= 0 ? mode : -1;
  postAndFree(record);
  return 0;
}

std::int32_t getDeviceClass(JabwtEvent* record) {
  XmlRpcVariant answer = askLocalDevice(".getDeviceClass");
  record->status = BtDeviceClassFromValue(answer).bits();
  postAndFree(record);
  return 0;
}

std::int32_t setDeviceClass(JabwtEvent* record) {
  // Only a check: the call below goes through the session, not the link, so a missing link must be
  // found here.
  requireLink();
  XmlRpcVariant params;
  // The class read at start-up stays: a bit it had cannot be cleared.
  params[0] = reinterpret_cast<ClassRequest*>(record)->value | deviceClassCache;
  XmlRpcVariant answer;
  BtSimCall("dovra/DeviceManager.setDeviceClass", params, answer);
  record->status = answer.asInt();
  postAndFree(record);
  return 0;
}

// Each job gets a ClassRequest, also those that ignore the value. BtSubmitRequest takes the record
// over even when it refuses it, so nothing is freed here.
std::int32_t submit(std::int32_t callerId, std::int32_t code, std::int32_t value, BtWorker worker) {
  auto* record = reinterpret_cast<ClassRequest*>(BtNewEvent(callerId, sizeof(ClassRequest), code));
  if (!record) return -1;
  record->value = value;
  return BtSubmitRequest(worker, &record->head);
}

// A fault's code as a getter's result; code 0 would read as success, so it reads as -1.
std::int32_t faultResult(const XmlRpcException& e) { return e.getCode() == 0 ? -1 : e.getCode(); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t BtLocalDeviceInitialize(std::int32_t callerId) {
  // This run's end shuts the emulation down.
  RkSetBluetoothShutdown(&BtSimShutdown);
  RkSetBluetoothAbort(&BtSimAbortCallsInFlight);
  BtSimSetLink(nullptr);  // a new start-up makes a new link
  setIdentity(std::string(), std::string());
  // Must come before submit, because starting the dispatcher empties the job list.
  BtStartDispatcher();
  return submit(callerId, kBtEventInitialized, 0, &startUp);
}

std::int32_t BtSetDiscoverable(std::int32_t callerId, std::int32_t mode) {
  return submit(callerId, kBtEventSetDiscoverable, mode, &setDiscoverable);
}

std::int32_t BtRequestDiscoverable(std::int32_t callerId) {
  return submit(callerId, kBtEventGotDiscoverable, 0, &getDiscoverable);
}

std::int32_t BtGetDeviceClass(std::int32_t callerId) {
  return submit(callerId, kBtEventGotDeviceClass, 0, &getDeviceClass);
}

std::int32_t BtSetDeviceClass(std::int32_t callerId, std::int32_t classBits) {
  return submit(callerId, kBtEventSetDeviceClass, classBits, &setDeviceClass);
}

bool BtLocalDeviceExists() { return BtSimGetLink() != nullptr; }

// A name of 10 bytes with size 4 copies 4 and returns 10, so the caller can tell it was cut; a
// negative size copies nothing.
std::int32_t BtGetLocalFriendlyName(char* buffer, std::int32_t size) {
  if (!BtSimGetLink()) return -1;
  std::lock_guard<std::mutex> guard(identityMutex);
  std::size_t copied = std::min(friendlyNameCache.size(), static_cast<std::size_t>(std::max(size, 0)));
  std::memcpy(buffer, friendlyNameCache.data(), copied);
  return static_cast<std::int32_t>(friendlyNameCache.size());
}

// The digits 0A give 0 << 4 | 10 = 10. A bad digit ends the loop with the bytes before it already
// written, so the buffer counts only on true.
bool BtAddressFromText(const std::string& text, std::uint8_t* address) {
  if (text.size() != 12) return false;
  for (int i = 0; i < 6; ++i) {
    int high = hexDigit(text[2 * i]), low = hexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    address[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

std::int32_t BtGetLocalAddress(std::uint8_t* address) {
  if (!BtSimGetLink()) return -1;
  std::lock_guard<std::mutex> guard(identityMutex);
  return BtAddressFromText(addressCache, address) ? 0 : -1;
}

std::int32_t BtGetDiscoverable(std::int32_t* mode) {
  if (!BtSimGetLink()) return -1;
  try {
    XmlRpcVariant answer = askLocalDevice(".getDiscoverable");
    *mode = answer.asInt();
    return 0;
  } catch (const XmlRpcException& e) {
    return faultResult(e);
  } catch (const std::exception&) {
    return -1;
  }
}
