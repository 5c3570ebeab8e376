// The simulator's device manager as the handset's Bluetooth stack asks it: the security
// mode, the pre-known devices, remote friendly names, and the authorize, is-authorized
// and is-trusted questions. Requests complete with a JabwtEvent of three words.
#pragma once

#include <cstdint>

#include "net/bluetooth/bt_connection.h"

inline constexpr std::int32_t kBtEventGotRemoteName = 0x30040;
inline constexpr std::int32_t kBtEventAuthorized = 0x30050;
inline constexpr std::int32_t kBtEventGotAuthorized = 0x30051;
inline constexpr std::int32_t kBtEventGotTrusted = 0x30052;
inline constexpr std::int32_t kBtEventPreknownCount = 0x30053;
inline constexpr std::int32_t kBtEventPreknownDevices = 0x30054;
inline constexpr std::int32_t kBtEventGotSecurityMode = 0x30055;
inline constexpr std::int32_t kBtWrnUnreachableDevice = -260;

// -1 on any failure. Asks on the calling thread: for dispatcher threads, never the VM
// thread, which asks through the request (the mode or -1 as status).
std::int32_t BtGetSecurityMode();
std::int32_t BtRequestSecurityMode(std::int32_t callerId);
// Asks the simulator; on yes the matching connection gets its authorized bit. Throws
// XmlRpcException for a fault. 0 for no key.
std::int32_t BtAuthorizeNow(const BtConnectionKey* key);

// Requests: the submit result. Buffers stay valid until the completion is delivered.
std::int32_t BtGetPreknownDeviceCount(std::int32_t callerId);
std::int32_t BtGetPreknownDevices(std::int32_t callerId, std::uint8_t* buffer, std::int32_t count);
std::int32_t BtGetRemoteFriendlyName(std::int32_t callerId, const std::uint8_t* address, bool alwaysAsk,
                                     std::uint8_t* buffer, std::int32_t size);
std::int32_t BtAuthorize(std::int32_t callerId, const BtConnectionKey& key);
std::int32_t BtIsAuthorized(std::int32_t callerId, const BtConnectionKey& key);
std::int32_t BtIsTrusted(std::int32_t callerId, const std::uint8_t* address);
