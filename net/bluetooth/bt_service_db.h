// The link manager (authenticate, encrypt, link state) and the service discovery
// database (create, register, update, remove a local service record) of the simulator,
// as requests. A record travels as the bytes the Java side serialized, in base64.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kBtEventAuthenticated = 0x30061;
inline constexpr std::int32_t kBtEventEncryptionSet = 0x30062;
inline constexpr std::int32_t kBtEventLinkState = 0x30063;
inline constexpr std::int32_t kBtEventRecordRegistered = 0x40010;
inline constexpr std::int32_t kBtEventRecordUpdated = 0x30011;
inline constexpr std::int32_t kBtEventRecordRemoved = 0x30012;
inline constexpr std::int32_t kBtEventRecordCreated = 0x30013;

std::int32_t BtAuthenticate(std::int32_t callerId, const std::uint8_t* address);
std::int32_t BtSetEncryption(std::int32_t callerId, const std::uint8_t* address, std::int32_t on);
std::int32_t BtGetLinkState(std::int32_t callerId, const std::uint8_t* address, std::int32_t query);
// The bytes are copied before the function returns.
std::int32_t BtRegisterRecord(std::int32_t callerId, const std::uint8_t* record, std::int32_t length);
std::int32_t BtUpdateRecord(std::int32_t callerId, std::int32_t handle, const std::uint8_t* record, std::int32_t length);
std::int32_t BtRemoveRecord(std::int32_t callerId, std::int32_t handle);
// The simulator's new record handle, asked on the calling thread (a dispatcher thread,
// never the VM thread); 0 when the call fails.
std::int32_t BtCreateRecord();
// The same as a request: the handle as status.
std::int32_t BtRequestCreateRecord(std::int32_t callerId);
