// The link to the outside Bluetooth simulator: the bootstrap call that launches this
// client's stack in the simulator, the session it answers, the proxies of simulator
// objects, and BtSimCall, through which every simulator call goes, with its fault rule.
// SIM_HOST names the simulator's host, optionally followed by ":port" for a bootstrap
// port other than 7883.
//
// The bootstrap call is "DiscoveryService.launchSurrogateVStack" and answers the session
// port. Every later call works on a copy of the session client with a connection of its own.
// A fault answer (faultCode with faultClass or faultString) prints "fault TEXT code N" on the
// console and throws. At the VM's end RkBluetoothShutdown aborts the calls in flight, tells
// the simulator "dovra/DeviceManager.shutdown", stops the pool and closes the session and the
// bootstrap connection.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/bluetooth/xmlrpc_client.h"

inline constexpr int kBtSimBootstrapPort = 7883;
// Seconds one simulator call may take before it fails as unanswered.
inline constexpr double kBtSimCallTimeLimit = 30.0;

// A simulator object: its methods are called as the reference text, a point and the name.
struct BtSimObject {
  std::string reference;
  // Throws XmlRpcException for a fault answer (see BtSimCall).
  void call(const char* method, const XmlRpcVariant& params, XmlRpcVariant& result) const;
};

struct BtSimLink {
  BtSimObject localDevice;
  std::unique_ptr<BtSimObject> discoveryAgent;  // made on first use
  std::atomic<std::int32_t> dataPortBase{0};    // asked on first use; 0 until then
  // The bootstrap connection stays open while the link lives: the simulator keeps this
  // client's device for as long as it is open.
  std::unique_ptr<XmlRpcClient> bootstrap;
  ~BtSimLink() {
    if (bootstrap) bootstrap->close();
  }
};

// Launches the stack under the friendly name and makes the link; throws
// XmlRpcException("error contacting Simulator", -1) when the simulator cannot be had.
std::shared_ptr<BtSimLink> BtSimConnect(const char* friendlyName);
// One call on a connection of its own; a failed call leaves result invalid. A fault
// answer prints "fault <text> code <code>" and throws XmlRpcException(text, code).
void BtSimCall(const std::string& method, const XmlRpcVariant& params, XmlRpcVariant& result);
// How a call went: answered, or unanswered because its time limit ran out (a held call
// such as an accept may still be answered when asked again) or because it failed before
// that (the simulator is gone or refused the connection). A fault answer throws as for
// BtSimCall.
enum class BtSimOutcome { answered, timedOut, failed };
BtSimOutcome BtSimCallFor(const std::string& method, const XmlRpcVariant& params, XmlRpcVariant& result);
// A pause between retries that ends early at shut-down or when `ended` says so: true
// when the whole pause passed.
bool BtSimPause(std::chrono::milliseconds length, const std::function<bool()>& ended);
// Ends every call in flight, once, until the next BtSimConnect.
void BtSimAbortAllCalls();
// Ends the calls in flight now (a VM kill); later calls run as before.
void BtSimAbortCallsInFlight();
bool BtSimIsShuttingDown();
// Ends the Bluetooth emulation at VM end: the shut-down flag (1) when it is already set,
// else 0.
std::int32_t BtSimShutdown();

// The link of this run (null before the start-up made one).
std::shared_ptr<BtSimLink> BtSimGetLink();
void BtSimSetLink(std::shared_ptr<BtSimLink> link);
// The discovery agent of the link, asked for on first use.
const BtSimObject& BtSimDiscoveryAgent(BtSimLink& link);
// The base of the data ports of the link's simulator, asked for on first use: each
// simulator on a machine has its own, so that devices of two simulators, numbered
// alike, never share a port. A simulator that names none (a fault, an answer that is no
// port) has the default base; -1 when it did not answer (asked again next time).
std::int32_t BtSimDataPortBase(BtSimLink& link);

// The simulator's host and bootstrap port from a SIM_HOST text (null: "localhost").
void BtSimHostAndPort(const char* simHost, std::string* host, int* port);

// A class of device as the simulator answers it: three ints ORed into one.
struct BtDeviceClass {
  std::int32_t major = 0, minor = 0, service = 0;
  std::int32_t bits() const { return major | minor | service; }
};
BtDeviceClass BtDeviceClassFromValue(XmlRpcVariant& value);
