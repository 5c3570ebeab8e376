// Telephony and phone-device events: the developer's one-letter handset events (event
// view, keyboard shortcuts) become platform events for the running application's kind,
// the texts of the current call, mail and alarm wait for the application to fetch them,
// and a call, mail or alarm "rings" until a worker ends the interruption with event 321.
// Java reaches a mail-arrival record by its id, never by a pointer. An interruption's
// platform event carries the blocked media type; the VM host's notifier hands the sound
// device to the call (through the media layer) before the application sees the event.
#pragma once

#include <cstdint>

namespace quor {

// The blocking media type becomes value - 3 for 0..2, else -1.
void PhoneDeviceInit(std::int32_t value);
void PhoneDeviceReset();
void PhoneDeviceEnableEvents(bool on);
void TelephonySetCallEventsEnabled(bool on);
void CvclTelephonyInit(std::int32_t value);
void CvclTelephonyReset();
// The letter's action for the running application's kind (1 the first class library).
std::int32_t PhoneDeviceTriggerEvent(char letter);
std::int32_t PhoneDevicePost(std::int32_t type, std::int32_t value);
std::int32_t CvclTelephonyPost(std::int32_t type, std::int32_t value);
// The call-timeout thread ends after this many milliseconds (tests shorten it).
void PhoneDeviceSetCallTimeoutForTest(std::int32_t ms);
void CvclTelephonySetCallStateTimeForTest(std::int32_t ms);

std::int32_t RkNxclTelephonyGetCallingInfo(std::uint16_t* name, std::int32_t* nameLength, std::uint16_t* number,
                                           std::int32_t* numberLength);
// record: the id posted with event 301; the record is freed by the call.
std::int32_t RkNxclTelephonyGetReceivedInfo(std::int32_t record, std::uint16_t* name, std::int32_t* nameLength,
                                            std::uint16_t* address, std::int32_t* addressLength, std::int32_t* type);
std::int32_t RkNxclTelephonyGetScheduledAlarmInfo(std::int32_t id, std::uint16_t* text, std::int32_t* length);
std::int32_t RkCvclTelephonyGetCallingInfo(std::uint16_t* name, std::int32_t* nameLength, std::uint16_t* number,
                                           std::int32_t* numberLength);
std::int32_t RkCvclTelephonyGetReceivedInfo(std::int32_t id, std::uint16_t* name, std::int32_t* nameLength,
                                            std::uint16_t* address, std::int32_t* addressLength, std::int32_t* type);
std::int32_t RkCvclTelephonyGetScheduledAlarmInfo(std::int32_t id, std::uint16_t* text, std::int32_t* length);

}  // namespace quor
