// The date field (class bit 0x4000000, type 10, part tag "DFIE"): one calendar value
// (year, month, day, hour, minute) or none, shown as a date line and/or a time line. It
// is smooth (a focused field is at once active); the select key or the pointer opens the
// full-screen date and time editor, which writes the chosen value back.
#pragma once

#include <cstdint>

#include "ui/datefield/calendar.h"
#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagDateField = wexTag("DFIE");
constexpr std::int32_t kWexDateFieldType = 10;
constexpr std::int32_t kWexDateFieldSlots = 35;

enum : std::int32_t {
  kWexMsgDateCreated = 29,
  kWexMsgDateDeleting = 30,
  kWexMsgDateValue = 31,
  kWexMsgDateMode = 32,
  kWexMsgDateLine = 33,
  kWexMsgDateTitle = 34,
};
enum : std::int32_t { kWexDateModeDate = 1, kWexDateModeTime = 2, kWexDateModeDateTime = 3 };

void wexDateField_install();

WexHandle wexDateField_create(std::int32_t userData);
void wexDateField_delete(WexHandle field);

std::int32_t wexDateField_isSet(WexHandle field);
// Reading a part of the value while none is set is error 5.
std::int32_t wexDateField_getYear(WexHandle field);
std::int32_t wexDateField_getMonth(WexHandle field);
std::int32_t wexDateField_getDay(WexHandle field);
std::int32_t wexDateField_getHour(WexHandle field);
std::int32_t wexDateField_getMinute(WexHandle field);
// Error 3 unless the value is valid; no message.
void wexDateField_setValue(WexHandle field, std::int32_t year, std::int32_t month, std::int32_t day,
                           std::int32_t hour, std::int32_t minute);
void wexDateField_setTime(WexHandle field, std::int32_t year, std::int32_t month, std::int32_t day,
                          std::int32_t hour, std::int32_t minute);
void wexDateField_invalidate(WexHandle field);
void wexDateField_setInputMode(WexHandle field, std::int32_t mode);
std::int32_t wexDateField_getInputMode(WexHandle field);
void wexDateField_setFocusedLine(WexHandle field, std::int32_t line);
std::int32_t wexDateField_getFocusedLine(WexHandle field);
void wexDateField_setEditorOpen(WexHandle field, std::int32_t flag);
std::int32_t wexDateField_isEditorOpen(WexHandle field);
std::int32_t wexDateField_setTitle(WexHandle field, const char16_t* chars, std::int32_t count);
// The value as the editor starts from it; false when none is set.
bool wexDateField_value(WexHandle field, CalendarValue* value);

// The class slots (the editor takes them over while it is open).
void wexDateField_setMessageHandler(std::int32_t id, WexMessageHandler handler);
void wexDateField_setKeyHandler(WexKeyHandler handler);
void wexDateField_setPointerHandler(WexPointerHandler handler);
std::int32_t wexDateField_handler(WexMessage* message);
std::int32_t wexDateField_keyHandler(WexKeyRecord* key);
std::int32_t wexDateField_pointerHandler(WexPointerRecord* pointer);

// The editor's host hooks: open once Java granted the screen; close (events: post the
// release of screen and input and a screen repaint).
void RkWexDateEditorOpen(WexHandle field);
void RkWexDateEditorClose(WexHandle field, bool events);
