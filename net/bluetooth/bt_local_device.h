// The handset's own Bluetooth device: the start-up request that makes the link to the
// simulator, and the friendly name, address, discoverable mode and class of device the
// simulator answers for it. Requests queue a worker and complete with a JabwtEvent; the
// immediate operations answer on the calling thread.
//
// The link starts on the first LocalDevice.getLocalDevice; a failure is the
// BluetoothStateException "error contacting Simulator".
#pragma once

#include <cstdint>
#include <string>

// Completion codes (3 words: caller id, code, status).
inline constexpr std::int32_t kBtEventInitialized = 0x30001;
inline constexpr std::int32_t kBtEventSetDiscoverable = 0x30002;
inline constexpr std::int32_t kBtEventGotDeviceClass = 0x30003;
inline constexpr std::int32_t kBtEventSetDeviceClass = 0x30004;
inline constexpr std::int32_t kBtEventGotDiscoverable = 0x30005;

// Requests: the submit result, 0 or -1.
std::int32_t BtLocalDeviceInitialize(std::int32_t callerId);
std::int32_t BtSetDiscoverable(std::int32_t callerId, std::int32_t mode);
std::int32_t BtGetDeviceClass(std::int32_t callerId);
// Completes with the discoverable mode as status, or -1.
std::int32_t BtRequestDiscoverable(std::int32_t callerId);
std::int32_t BtSetDeviceClass(std::int32_t callerId, std::int32_t classBits);

// Immediate operations: -1 without a link, a fault's code, else as said. The name and
// the address are those the start-up read, so the calling thread never waits for them.
bool BtLocalDeviceExists();
// The name's full length; at most `size` bytes copied, no terminator.
std::int32_t BtGetLocalFriendlyName(char* buffer, std::int32_t size);
// The 12 hexadecimal digits of the answer as 6 bytes, most significant first: 0.
std::int32_t BtGetLocalAddress(std::uint8_t* address);
// Asks the simulator on the calling thread: for dispatcher threads, never the VM thread.
std::int32_t BtGetDiscoverable(std::int32_t* mode);

// Reads 12 hexadecimal digits into 6 bytes; false for any other text.
bool BtAddressFromText(const std::string& text, std::uint8_t* address);
