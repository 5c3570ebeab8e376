// Natives of com/sun/cldc/util/j2me/TimeZoneImpl over the handset's time-zone table.
#include "device/javautil/time_zone_table.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "vm/native/native_interface.h"
#include "vm/support/vm_options.h"

#include <string>

using namespace quor;
using lcdui::FieldIndex;

namespace {

constexpr const char* kZone = "com/sun/cldc/util/j2me/TimeZoneImpl";
// The table counts in minutes and the Java fields in milliseconds: an offset of 540 becomes
// 32,400,000.
constexpr std::int32_t kMillisPerMinute = 60000;
FieldIndex rawOffset{kZone, "rawOffset", "I"}, dstSavings{kZone, "dstSavings", "I"};
FieldIndex startTime{kZone, "startTime", "I"}, endTime{kZone, "endTime", "I"};
FieldIndex startMonth{kZone, "startMonth", "I"}, startDay{kZone, "startDay", "I"};
FieldIndex startDayOfWeek{kZone, "startDayOfWeek", "I"}, endMonth{kZone, "endMonth", "I"};
FieldIndex endDay{kZone, "endDay", "I"}, endDayOfWeek{kZone, "endDayOfWeek", "I"};

}  // namespace

extern "C" {

// Gives -1 both for a null id and for one the table does not hold.
void Java_com_sun_cldc_util_j2me_TimeZoneImpl_native_1getIndex() {
  lcdui::PinnedString id(lcdui::stringParameter(0));
  pushIntResult(id.chars() ? TimeZoneIndexOf(id.chars(), id.length()) : -1);
}

void Java_com_sun_cldc_util_j2me_TimeZoneImpl_native_1setFields() {
  JavaObject* zone = lcdui::objectParameter(0);
  std::int32_t index = nativeIntParameter(1);
  // TimeZoneRuleAt does not check its index, so it must be checked here. A bad index leaves all
  // fields of the zone as they were.
  if (index < 0 || index >= kTimeZoneCount) return;
  TimeZoneRule r = TimeZoneRuleAt(index);
  // The offset has 16 signed bits, so even -32768 * 60000 = -1,966,080,000 fits an int.
  lcdui::setIntField(rawOffset, zone, r.rawOffset * kMillisPerMinute);
  // A zone without daylight saving gets only its raw offset; the other fields keep the values they
  // had.
  if (r.save == 0) return;
  lcdui::setIntField(dstSavings, zone, r.save * kMillisPerMinute);
  lcdui::setIntField(startTime, zone, r.startTime * kMillisPerMinute);
  lcdui::setIntField(endTime, zone, r.endTime * kMillisPerMinute);
  lcdui::setIntField(startMonth, zone, r.startMonth);
  lcdui::setIntField(startDay, zone, r.startDay);
  lcdui::setIntField(startDayOfWeek, zone, r.startDayOfWeek);
  lcdui::setIntField(endMonth, zone, r.endMonth);
  lcdui::setIntField(endDay, zone, r.endDay);
  lcdui::setIntField(endDayOfWeek, zone, r.endDayOfWeek);
}

void Java_com_sun_cldc_util_j2me_TimeZoneImpl_native_1getID() {
  std::int32_t index = nativeIntParameter(0);
  // A bad index gives null, not the empty String that TimeZoneIdAt's result would become.
  if (index < 0 || index >= kTimeZoneCount) return pushObjectResult(nullptr);
  std::string id = TimeZoneIdAt(index);
  pushObjectResult(nativeNewStringFromUtf8(id.data(), static_cast<std::int32_t>(id.size())));
}

// Valid indices run from 0 to one below this count.
void Java_com_sun_cldc_util_j2me_TimeZoneImpl_native_1getCount() { pushIntResult(kTimeZoneCount); }

// Null tells the caller that the option default.timezone is not set.
void Java_com_sun_cldc_util_j2me_TimeZoneImpl_getDefaultTimeZone() {
  const char* id = optionGetString("default.timezone");
  pushObjectResult(id ? nativeNewStringFromUtf8(id, static_cast<std::int32_t>(std::char_traits<char>::length(id)))
                      : nullptr);
}

}  // extern "C"
