// The handset's L2CAP and RFCOMM connections and notifiers: a table of 16 slots whose
// index is the connection id the Java side keeps. Control goes to the simulator's
// connection manager; payload goes over the slot's data socket. Long operations are
// requests completed by a JabwtEvent, so that only the asking Java thread waits for the
// simulator; the MTU getters that answer on the calling thread are for dispatcher threads.
//
// Records are held by shared_ptr, so a worker keeps its record after the slot is freed. The
// accepting side answers the connecting side with one byte over the data socket (after the
// user's authorization, when asked). The simulator pairs a connect with an accept and answers
// both; payload never passes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/bluetooth/bt_data_socket.h"

inline constexpr std::int32_t kBtConnectionSlots = 16;
inline constexpr std::int32_t kBtKindL2cap = 0, kBtKindRfcomm = 1;

// The connection flag word.
inline constexpr std::int32_t kBtFlagAuthenticate = 1, kBtFlagEncrypt = 2, kBtFlagMaster = 4, kBtFlagAuthorize = 8;
inline constexpr std::int32_t kBtStateAuthorized = 8;

// Completion codes.
inline constexpr std::int32_t kBtEventL2capConnected = 0x30080, kBtEventL2capSent = 0x30081,
                              kBtEventL2capReceived = 0x30082, kBtEventL2capAccepted = 0x40083,
                              kBtEventRfcommConnected = 0x30090, kBtEventRfcommWritten = 0x30091,
                              kBtEventRfcommRead = 0x30092, kBtEventRfcommAccepted = 0x40093,
                              kBtEventSocketClosed = 0x30070, kBtEventL2capListening = 0x30084,
                              kBtEventGotTransmitMtu = 0x30085, kBtEventGotReceiveMtu = 0x30086,
                              kBtEventRfcommListening = 0x30094;
// Results.
inline constexpr std::int32_t kBtError = -1, kBtErrUnknownPsm = -3, kBtErrSecurityBlock = -4,
                              kBtErrNoResource = -5, kBtErrTimeout = -6, kBtErrUnacceptableParams = -7,
                              kBtWrnTerminated = -258;

// The first 16 bytes are the key that authorization requests compare.
struct BtConnectionKey {
  std::uint8_t address[6];
  std::uint8_t unused[2];
  std::int32_t kind;
  std::int32_t psmOrChannel;
};
static_assert(sizeof(BtConnectionKey) == 16);

struct BtConnection {
  BtConnectionKey key{};
  std::string objectRef;
  std::int32_t listenFlags = 0;
  std::atomic<std::int32_t> state{0};
  std::int32_t mtuA = 0, mtuB = 0;  // the receive and transmit MTU asked for (L2CAP)
  BtDataSocket dataSocket;
  // Set when the slot is released: a worker still holding the record ends with -1.
  std::atomic<bool> released{false};
};

// Porting entry points.
std::int32_t RkBluetoothSocketCreate(std::int32_t* id, std::int32_t kind);
std::int32_t RkBluetoothSocketClose(std::int32_t callerId, std::int32_t id, std::int32_t kind);

std::int32_t BtL2capConnect(std::int32_t callerId, std::int32_t id, const std::uint8_t* address, std::int32_t psm,
                            std::int32_t mtuA, std::int32_t mtuB, std::int32_t flags);
std::int32_t BtRfcommConnect(std::int32_t callerId, std::int32_t id, const std::uint8_t* address,
                             std::int32_t channel, std::int32_t flags);
// Listening completes with the PSM or channel as status, or -1.
std::int32_t BtL2capListen(std::int32_t callerId, std::int32_t id, std::int32_t mtuA, std::int32_t mtuB,
                          std::int32_t flags);
std::int32_t BtRfcommListen(std::int32_t callerId, std::int32_t id, std::int32_t flags);
std::int32_t BtL2capAccept(std::int32_t callerId, std::int32_t id);
std::int32_t BtRfcommAccept(std::int32_t callerId, std::int32_t id);
std::int32_t BtL2capGetTransmitMtu(std::int32_t id);
std::int32_t BtL2capGetReceiveMtu(std::int32_t id);
// The same as requests: the MTU or -1 as status.
std::int32_t BtL2capRequestTransmitMtu(std::int32_t callerId, std::int32_t id);
std::int32_t BtL2capRequestReceiveMtu(std::int32_t callerId, std::int32_t id);
// The data pointers stay valid until the completion has been delivered.
std::int32_t BtL2capSend(std::int32_t callerId, std::int32_t id, const std::uint8_t* data, std::int32_t length);
std::int32_t BtL2capReceive(std::int32_t callerId, std::int32_t id, std::uint8_t* buffer, std::int32_t size);
std::int32_t BtL2capIsReady(std::int32_t id);
std::int32_t BtRfcommWrite(std::int32_t callerId, std::int32_t id, const std::uint8_t* data, std::int32_t length);
std::int32_t BtRfcommRead(std::int32_t callerId, std::int32_t id, std::uint8_t* buffer, std::int32_t length);
std::int32_t BtRfcommAvailable(std::int32_t id);
std::int32_t BtL2capGetPeerAddress(std::int32_t id, std::uint8_t* address);
std::int32_t BtRfcommGetPeerAddress(std::int32_t id, std::uint8_t* address);
std::int32_t BtConnectionClose(std::int32_t callerId, std::int32_t id);

// Slot operations.
std::shared_ptr<BtConnection> BtConnectionAt(std::int32_t id);
std::int32_t BtConnectionFindByKey(const BtConnectionKey& key);
std::int32_t BtConnectionRelease(std::int32_t id);
bool BtConnectionIsClosing(std::int32_t id);
// Sets the authorized bit of the connection with the key's address, kind and channel or
// PSM; false when none has it.
bool BtConnectionSetAuthorized(const BtConnectionKey& key);
std::int32_t BtConnectionIsAuthorized(const BtConnectionKey& key);
// At the end of the emulation: every open slot's data socket closed, the simulator told
// (faults ignored), the slot freed.
void BtConnectionCloseAll();
