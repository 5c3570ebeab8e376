// The push alarm table: at most four alarms, one per (suite, vendor, MIDlet class), kept
// in "_alarmdb" in the application folder. Callers hold the push registry's lock.
// An entry holds the time (high, then low u32), MIDlet class, vendor and suite; a damaged
// file gives an empty table and a log line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PushAlarmEntry {
  std::string midlet, suite, vendor;
  std::uint64_t time = 0;  // milliseconds since 1970-01-01 00:00 UTC
};

constexpr std::int32_t kAlarmSlots = 4;
constexpr const char* kAlarmDbName = "_alarmdb";

// Once per power-on: clears the slots and reads "_alarmdb". Finalize writes and frees.
std::int32_t AlarmTableInitialize();
std::int32_t AlarmTableFinalize();
// The time of the alarm with the same identity, 0 when there is none.
std::uint64_t AlarmGetPrevious(const PushAlarmEntry& entry);
// Updates the time of the same alarm or takes the first free slot, then writes the
// file; 0, or -1 when all slots are taken or a text is longer than 255 bytes.
std::int32_t AlarmRegister(const PushAlarmEntry& entry);
std::int32_t AlarmRemoveSuite(const std::string& suite, const std::string& vendor);
// The due alarm: of those with a time above 0 and below now, the latest (the first slot
// on equal times); false when none.
bool AlarmFindDue(std::uint64_t now, PushAlarmEntry* due);
// Removes every alarm whose time is below now (time 0 included).
void AlarmRemoveDue(std::uint64_t now);
std::vector<PushAlarmEntry> AlarmCollectSuite(const std::string& suite, const std::string& vendor);
std::vector<PushAlarmEntry> AlarmEntries();
