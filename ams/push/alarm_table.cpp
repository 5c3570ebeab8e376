/*
 * Keeps the alarms in a static table of slots and mirrors it to disk, so that they outlast a
 * restart. AlarmTableInitialize fills the slots from the file; from then on they are the working
 * copy, and a registration or a removal that changes them ends in writeTable, which writes the
 * whole table anew. AlarmFindDue picks a due alarm without changing anything, and AlarmRemoveDue
 * takes it out.
 */
#include "ams/push/alarm_table.h"

#include <optional>

#include "ams/appbase/ams_trace.h"
#include "ams/push/push_files.h"
#include "vm/platform/RkPorting.h"

namespace {

struct Table {
  bool initialised = false;
  std::optional<PushAlarmEntry> slots[kAlarmSlots];
};
Table table;

bool sameAlarm(const PushAlarmEntry& a, const PushAlarmEntry& b) {
  return a.suite == b.suite && a.vendor == b.vendor && a.midlet == b.midlet;
}

// Free slots leave no trace in the file, so after a reload the alarms sit packed from slot 0. The
// results of PushRecordText are not looked at: AlarmRegister has to keep the texts within 255
// bytes, or an entry would lack one.
void writeTable() {
  std::string bytes;
  for (const auto& slot : table.slots) {
    if (!slot) continue;
    PushRecordMarker(&bytes);
    PushRecordU32(&bytes, static_cast<std::uint32_t>(slot->time >> 32));
    PushRecordU32(&bytes, static_cast<std::uint32_t>(slot->time));
    PushRecordText(&bytes, slot->midlet);
    PushRecordText(&bytes, slot->vendor);
    PushRecordText(&bytes, slot->suite);
  }
  if (!PushFileWrite(kAlarmDbName, bytes)) nxc_printf("[AlarmTable] failed to write %s\n", kAlarmDbName);
}

// A damaged file (an entry cut short, or bytes that are no entry) gives no alarms, and the
// emulator's console tells the user so.
void readTable() {
  std::string bytes;
  if (!PushFileRead(kAlarmDbName, &bytes)) return;
  PushRecordReader reader(bytes);
  int n = 0;
  bool damaged = false;
  for (; n < kAlarmSlots && reader.marker(); ++n) {
    PushAlarmEntry e;
    std::uint32_t high = 0, low = 0;
    if (!reader.u32(&high) || !reader.u32(&low) || !reader.text(&e.midlet) || !reader.text(&e.vendor) ||
        !reader.text(&e.suite)) {
      damaged = true;
      break;
    }
    e.time = static_cast<std::uint64_t>(high) << 32 | low;
    table.slots[n] = e;
  }
  // When the marker test ends the loop before the slots are full, bytes left over are no entry.
  // After four entries the rest is not looked at. An empty file is at its end with n = 0 and
  // counts as whole.
  if (damaged || (n < kAlarmSlots && !reader.atEnd())) {
    NAppConsoleNotice("[AlarmTable] %s is damaged: no alarm read\n", kAlarmDbName);
    for (auto& slot : table.slots) slot.reset();
  }
}

}  // namespace

std::int32_t AlarmTableInitialize() {
  if (table.initialised) return 0;
  table = Table{};
  table.initialised = true;
  readTable();
  return 0;
}

std::int32_t AlarmTableFinalize() {
  if (!table.initialised) return 0;
  writeTable();
  table = Table{};
  return 0;
}

std::uint64_t AlarmGetPrevious(const PushAlarmEntry& entry) {
  for (const auto& slot : table.slots)
    if (slot && sameAlarm(*slot, entry)) return slot->time;
  return 0;
}

std::int32_t AlarmRegister(const PushAlarmEntry& entry) {
  // "_alarmdb" holds each text behind one length byte: longer ones cannot be kept.
  if (entry.midlet.size() > 255 || entry.suite.size() > 255 || entry.vendor.size() > 255) return -1;
  std::optional<PushAlarmEntry>* target = nullptr;
  // The search for the same alarm runs over all slots before a free one is considered: with slot 0
  // free and the alarm in slot 1, a single pass would store it twice.
  for (auto& slot : table.slots)
    if (slot && sameAlarm(*slot, entry)) target = &slot;
  for (auto& slot : table.slots)
    if (!target && !slot) target = &slot;
  if (!target) return -1;
  *target = entry;
  writeTable();
  return 0;
}

std::int32_t AlarmRemoveSuite(const std::string& suite, const std::string& vendor) {
  bool removed = false;
  for (auto& slot : table.slots) {
    if (slot && slot->suite == suite && slot->vendor == vendor) {
      slot.reset();
      removed = true;
    }
  }
  if (removed) writeTable();
  return 0;
}

bool AlarmFindDue(std::uint64_t now, PushAlarmEntry* due) {
  const PushAlarmEntry* best = nullptr;
  // An alarm set for exactly now is not due yet: with now = 1000 and times 400, 900 and 1000, the
  // one at 900 is chosen.
  for (const auto& slot : table.slots)
    if (slot && slot->time > 0 && slot->time < now && (!best || slot->time > best->time)) best = &*slot;
  if (best && due) *due = *best;
  return best != nullptr;
}

// With the same now, this also drops older alarms that AlarmFindDue passed over, such as 400
// beside a chosen 900.
void AlarmRemoveDue(std::uint64_t now) {
  bool removed = false;
  for (auto& slot : table.slots) {
    if (slot && slot->time < now) {
      nxc_printf("[AlarmTable] alarm of %s removed\n", slot->midlet.c_str());
      slot.reset();
      removed = true;
    }
  }
  if (removed) writeTable();
}

std::vector<PushAlarmEntry> AlarmCollectSuite(const std::string& suite, const std::string& vendor) {
  std::vector<PushAlarmEntry> out;
  for (const auto& slot : table.slots)
    if (slot && slot->suite == suite && slot->vendor == vendor) out.push_back(*slot);
  return out;
}

std::vector<PushAlarmEntry> AlarmEntries() {
  std::vector<PushAlarmEntry> out;
  for (const auto& slot : table.slots)
    if (slot) out.push_back(*slot);
  return out;
}
