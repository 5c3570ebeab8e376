/*
 * Loads and saves the handset's state as one fixed sequence of nested records, with the same
 * Serialize code serving both directions. CStatusSetting runs its members in turn; each record
 * calls its base first, which settles m_version, and then passes its own fields to the archive.
 * The fields carry no names, so the order of the calls is the file layout and moving one makes
 * existing files unreadable. Records whose layout has changed consult m_version to decide what
 * follows.
 */
#include "status_setting.h"

#include <cstdint>

#include "archive.h"

namespace {

// An angle in hundredths of an arc-second that must lie within ±limit; the first layout
// stored whole arc-seconds.
int32_t StoredAngle(int32_t stored, bool wholeSeconds, int32_t limit) {
  // Widened before the multiplication: 30000000 whole seconds would give 3000000000, more than 32
  // bits hold. In range, 128359 becomes 12835900.
  const int64_t hundredths = wholeSeconds ? int64_t{stored} * 100 : int64_t{stored};
  // Checked while still 64 bits wide, so the narrowing below cannot change the value.
  RequireInRange<int64_t>(hundredths, -limit, limit);
  return static_cast<int32_t>(hundredths);
}

}  // namespace

void HandsetStatus::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_battery);
  ar.Int(m_signal);
  ar.Int(m_mannerMode);
}

void LocationStatus::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_longitude);
  ar.Int(m_latitude);
  ar.Int(m_reportDelay);
  ar.Text(m_positionText);
  if (ar.IsLoading()) {
    // The first layout stored whole arc-seconds.
    const bool wholeSeconds = m_version < 1001;
    m_longitude = StoredAngle(m_longitude, wholeSeconds, kLongitudeLimit);
    m_latitude = StoredAngle(m_latitude, wholeSeconds, kLatitudeLimit);
    // The angles are now in hundredths; with the old version kept, the next save and load would
    // multiply them by 100 again.
    m_version = kCurrentVersion;
  }
}

void MailBox::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_receivedFolder);
  ar.Text(m_sentFolder);
  ar.Text(m_addressBook);
}

void TVReserve::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_reserved);
  ar.Int(m_kind);
  ar.Int(m_channelKind);
  ar.Int(m_channel);
  ar.Text(m_start);
  ar.Text(m_end);
  ar.Text(m_title);
  ar.Text(m_station);
}

void TVInfo::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_prefecture);
  ar.Int(m_area);
  ar.Int(m_channelKind);
  ar.Int(m_channel);
  ar.Int(m_reception);
  ar.Int(m_reserved);
  ar.IntInRange(m_reserveCount, 0, kMaxReserves);
  ar.Int(m_recording);
  // Every slot is stored, used or not, whatever m_reserveCount says. Changing kMaxReserves
  // therefore changes the layout.
  for (TVReserve& reserve : m_reserves) reserve.Serialize(ar);
}

void VoiceRecogInfo::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_text);
  ar.Int(m_value1);
  ar.Int(m_value2);
}

void DeviceInfo::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  // A fixed run of kVoiceCount records, with no count stored before it.
  for (VoiceRecogInfo& voice : m_voices) voice.Serialize(ar);
  ar.Text(m_karaokeFile);
  ar.Int(m_micMaxVolume);
  ar.Int(m_micMaxEcho);
  ar.Int(m_pitchInterval);
  ar.Int(m_reserved);
}

void CallInfo::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_totalCharge);
  ar.Int(m_totalTime);
  ar.Int(m_lastCharge);
  ar.Int(m_lastTime);
}

void Jsr179Compass::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_azimuthKind);
  ar.FloatInRange(m_azimuth, 0, kMaxAzimuth);
  ar.Int(m_pitchValid);
  // Stored and range-checked even when m_pitchValid is 0, so the roll fields keep their place.
  ar.FloatInRange(m_pitch, -kPitchLimit, kPitchLimit);
  ar.Int(m_rollValid);
  ar.FloatInRange(m_roll, kMinRoll, kMaxRoll);
}

void Jsr179Location::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.DoubleInRange(m_latitude, -kLatitudeLimit, kLatitudeLimit);
  ar.DoubleInRange(m_longitude, kMinLongitude, kMaxLongitude);
  ar.Int(m_altitudeValid);
  ar.FloatInRange(m_altitude, 0, kMaxAltitude);
  ar.Int(m_horizontalAccuracyValid);
  ar.FloatInRange(m_horizontalAccuracy, 0, kMaxAccuracy);
  ar.Int(m_verticalAccuracyValid);
  ar.FloatInRange(m_verticalAccuracy, 0, kMaxAccuracy);
}

void EventInfo::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_callerNumber);
  ar.Text(m_callerName);
  ar.Int(m_mailKind);
  ar.Text(m_mailAddress);
  ar.Text(m_mailSenderName);
  ar.Text(m_alarmText);
  // Older records end at the alarm text; m_cvclMailKind then keeps its earlier value, 1 in a new
  // object.
  if (m_version >= 1001) {
    ar.Int(m_cvclMailKind);
    // CBS (0) is not a kind that can be stored.
    if (ar.IsLoading() && m_cvclMailKind == 0) m_cvclMailKind = 1;
  }
  // Must follow the test above, which needs the version from the file. The next save then includes
  // m_cvclMailKind.
  if (ar.IsLoading()) m_version = kCurrentVersion;
}

void SipDetailSet::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  for (std::string& text : m_texts) ar.Text(text);
}

void SipHistorySet::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  // Stops one short of the array, so a load leaves the eighth text as it was.
  for (int i = 0; i < SipDetailSet::kTextCount - 1; ++i) ar.Text(m_texts[i]);
  ar.Int(m_year);
  ar.Int(m_month);
  ar.Int(m_day);
  ar.Int(m_hour);
  ar.Int(m_minute);
}

void TimerDetailSet::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_midletName);
  ar.Text(m_midletVendor);
}

void QuorSystemProperty::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_pushHistory);
  ar.Text(m_resumeMode);
  // An exact match, not a minimum: a record of a higher version has no third text either. The
  // version is not raised here, so a loaded record is saved in the layout it came with.
  if (m_version == 1007) ar.Text(m_networkConfiguration);
}

void CStatusSetting::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  m_handset.Serialize(ar);
  m_location.Serialize(ar);
  m_mailBox.Serialize(ar);
  m_tv.Serialize(ar);
  m_device.Serialize(ar);
  m_call.Serialize(ar);
  m_compass.Serialize(ar);
  m_jsr179Location.Serialize(ar);
  m_event.Serialize(ar);
  m_sipHistory.Serialize(ar);
  // TimerHistorySet inherits its Serialize, so both timer records share one layout.
  m_timerHistory.Serialize(ar);
  m_sipDetail.Serialize(ar);
  m_timerDetail.Serialize(ar);
  m_quorSystemProperty.Serialize(ar);
}
