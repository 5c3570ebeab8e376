// Device inquiry, service search and attribute retrieval. The worker names a listener to
// the simulator and polls its events ("getNextEvent") until the listener has seen the
// completion; each event posts records to the Java side. Cancelling changes only what
// is posted: the simulator runs its inquiry or search to the end. Service-record data
// is handed to Java through a handle that nativeGetRecord redeems.
//
// The poll pauses 20 ms when no event is due. A cancel that comes before the worker made its
// listener is kept.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr std::int32_t kBtEventDeviceFound = 0x60020;
inline constexpr std::int32_t kBtEventInquiryCompleted = 0x30021;
inline constexpr std::int32_t kBtEventRecordFound = 0x50030;
inline constexpr std::int32_t kBtEventSearchCompleted = 0x30031;
inline constexpr std::int32_t kBtEventAttributesRetrieved = 0x50032;
inline constexpr std::int32_t kBtWrnNoRecords = -261;

// Requests: the submit result. The arrays are copied.
std::int32_t BtStartInquiry(std::int32_t callerId, std::int32_t accessCode);
std::int32_t BtSearchServices(std::int32_t callerId, const std::uint8_t* address, const std::uint16_t* attributes,
                              std::int32_t attributeCount, const std::uint8_t* uuids, std::int32_t uuidCount);
std::int32_t BtRetrieveAttributes(std::int32_t callerId, const std::uint8_t* address, std::int32_t handle,
                                  const std::uint16_t* attributes, std::int32_t count);
void BtCancelInquiry();
void BtCancelServiceSearch();

// The data of a posted record handle, taken out of the table; false when the handle is
// unknown or `room` is smaller than the data (the record is dropped either way).
bool BtTakeRecordData(std::int32_t handle, std::int32_t room, std::vector<std::uint8_t>* data);
