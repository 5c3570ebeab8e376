/*
 * Builds and exchanges the position and compass controls for any form that hosts them. A host
 * calls the Build function once, runs the Exchange function from its own data exchange and passes
 * clicks to the matching click function. The record belongs to the host, and the same one must go
 * to both the exchange and the click function, because a click works by running the host's
 * exchange. Optional values pair a check box with an edit, and the box's flag decides whether the
 * edit is enabled.
 */
#include "position_forms.h"

#include "project_data.h"

namespace {

// A check box and its value edit in one row.
void CheckedValue(CDialogForm& form, int checkId, const char* label, int editId) {
  // The box carries the caption, so the edit beside it gets an empty label.
  form.AddCheck(checkId, label);
  form.SameRow();
  form.AddEdit(editId, QString());
}

// The valid flag follows the box; a failed save leaves it set (the edit stays usable).
bool SwitchEdit(CDialogForm& form, std::int32_t& valid, int editId) {
  // The save runs the host's exchange, which sets this flag from the box. If it fails, for
  // instance on an out-of-range value, the flag is forced to 1 so that the user can still reach
  // the edit.
  if (!form.UpdateData(true)) valid = 1;
  form.EnableItem(editId, valid != 0);
  // Writing back brings the box in line with the flag, so a box cleared during a failed save is
  // ticked again.
  form.UpdateData(false);
  return true;
}

}  // namespace

bool OpenProjectHasOption(int flag) {
  CProjectData* open = GetCurrentProject();
  // The flag is cast unchecked, so callers must pass a value of OptionPack::Flag.
  return open && open->m_handset.m_optionPack.IsOn(static_cast<OptionPack::Flag>(flag));
}

void BuildDevicePositionControls(CDialogForm& form) {
  form.BeginGroup("位置情報（東京測地系）");
  form.AddEdit(11210, "緯度(&O)");
  form.AddEdit(11220, "経度(&A)");
  form.EndGroup();
}

void ExchangeDevicePosition(CDataExchange& dx, LocationStatus& location) {
  DDX_Text(dx, 11210, location.m_latitude);
  DDV_MinMaxInt(dx, location.m_latitude, -LocationStatus::kLatitudeLimit, LocationStatus::kLatitudeLimit);
  DDX_Text(dx, 11220, location.m_longitude);
  DDV_MinMaxInt(dx, location.m_longitude, -LocationStatus::kLongitudeLimit, LocationStatus::kLongitudeLimit);
}

void BuildCompassControls(CDialogForm& form) {
  form.BeginGroup("方位");
  form.AddCombo(11302, "方位の種別(&T)", {"地球重力", "地磁気"});
  form.AddEdit(11304, "方位角(&A)");
  CheckedValue(form, 11306, "ピッチ(&P)", 11307);
  CheckedValue(form, 11309, "ロール(&R)", 11310);
  form.EndGroup();
}

void ExchangeCompass(CDataExchange& dx, Jsr179Compass& compass) {
  DDX_CBIndex(dx, 11302, compass.m_azimuthKind);
  DDX_Text(dx, 11304, compass.m_azimuth);
  DDV_MinMaxFloat(dx, compass.m_azimuth, 0, Jsr179Compass::kMaxAzimuth);
  // The pitch and roll limits apply even when their boxes are clear, so a bad value in a
  // switched-off edit still fails the save.
  DDX_Check(dx, 11306, compass.m_pitchValid);
  DDX_Text(dx, 11307, compass.m_pitch);
  DDV_MinMaxFloat(dx, compass.m_pitch, -Jsr179Compass::kPitchLimit, Jsr179Compass::kPitchLimit);
  DDX_Check(dx, 11309, compass.m_rollValid);
  DDX_Text(dx, 11310, compass.m_roll);
  DDV_MinMaxFloat(dx, compass.m_roll, Jsr179Compass::kMinRoll, Jsr179Compass::kMaxRoll);
}

bool OnCompassClick(CDialogForm& form, Jsr179Compass& compass, int id) {
  // Each box is paired with the edit whose id is one higher, here 11306 with 11307.
  if (id == 11306) return SwitchEdit(form, compass.m_pitchValid, 11307);
  if (id == 11309) return SwitchEdit(form, compass.m_rollValid, 11310);
  return false;
}

void BuildLocationControls(CDialogForm& form) {
  form.BeginGroup("位置");
  form.AddEdit(11361, "緯度(&O)");
  form.AddEdit(11363, "経度(&L)");
  CheckedValue(form, 11364, "高度(&T)", 11365);
  CheckedValue(form, 11366, "水平方向の精度(&H)", 11367);
  CheckedValue(form, 11368, "垂直方向の精度(&V)", 11369);
  form.EndGroup();
}

void ExchangeLocation(CDataExchange& dx, Jsr179Location& location) {
  DDX_Text(dx, 11361, location.m_latitude);
  DDV_MinMaxDouble(dx, location.m_latitude, -Jsr179Location::kLatitudeLimit, Jsr179Location::kLatitudeLimit);
  DDX_Text(dx, 11363, location.m_longitude);
  DDV_MinMaxDouble(dx, location.m_longitude, Jsr179Location::kMinLongitude, Jsr179Location::kMaxLongitude);
  DDX_Check(dx, 11364, location.m_altitudeValid);
  DDX_Text(dx, 11365, location.m_altitude);
  DDV_MinMaxFloat(dx, location.m_altitude, 0, Jsr179Location::kMaxAltitude);
  DDX_Check(dx, 11366, location.m_horizontalAccuracyValid);
  DDX_Text(dx, 11367, location.m_horizontalAccuracy);
  DDV_MinMaxFloat(dx, location.m_horizontalAccuracy, 0, Jsr179Location::kMaxAccuracy);
  DDX_Check(dx, 11368, location.m_verticalAccuracyValid);
  DDX_Text(dx, 11369, location.m_verticalAccuracy);
  DDV_MinMaxFloat(dx, location.m_verticalAccuracy, 0, Jsr179Location::kMaxAccuracy);
}

// Sets all three optional edits from the flags alone, without saving the form. A click updates
// only its own edit, so this suits a record that has just been loaded.
void EnableLocationEdits(CDialogForm& form, const Jsr179Location& location) {
  form.EnableItem(11365, location.m_altitudeValid != 0);
  form.EnableItem(11367, location.m_horizontalAccuracyValid != 0);
  form.EnableItem(11369, location.m_verticalAccuracyValid != 0);
}

bool OnLocationClick(CDialogForm& form, Jsr179Location& location, int id) {
  if (id == 11364) return SwitchEdit(form, location.m_altitudeValid, 11365);
  if (id == 11366) return SwitchEdit(form, location.m_horizontalAccuracyValid, 11367);
  if (id == 11368) return SwitchEdit(form, location.m_verticalAccuracyValid, 11369);
  return false;
}
