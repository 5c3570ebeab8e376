/*
 * Stores and restores the handset model through one Serialize per record that serves both
 * directions, so the order of the ar calls is the file format. Each record runs
 * CVersionData::Serialize first, because the later tests of m_version decide which newer fields
 * the stream holds. CHandsetSetting calls its sub-records in a fixed order, and a field added,
 * dropped or moved in one of them shifts everything read after it. The other methods derive the
 * current screen and manage the camera and video tables.
 */
#include "handset_setting.h"

#include <cstdio>

const char WinFontRec::kDefaultFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

void MainDisplay::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_width);
  ar.Int(m_height);
  ar.Int(m_fullScreenHeight);
  ar.Int(m_extraHeight);
}

int32_t MainDisplay::GetScreenHeight() const {
  const int32_t normal = m_height + m_extraHeight;
  // With the defaults both sides are 290 (260 + 30 against 290). A full-screen height of 320 would
  // win over 290, and one of 0 would leave 290.
  return m_fullScreenHeight > normal ? m_fullScreenHeight : normal;
}

void MainDisplayStatus::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_rotation);
}

void SubDisplay::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_supported);
  ar.Int(m_dualDraw);
  ar.Int(m_width);
  ar.Int(m_height);
}

void JavaVM::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_heapSizeKb);
  ar.Int(m_jarSizeLimitKb);
  ar.Int(m_recordStoreLimitKb);
  for (int32_t& value : m_reserved) ar.Int(value);
}

void WinFontRec::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_faceName);
  ar.Int(m_size);
  ar.Byte(m_pitchAndFamily);
  ar.Byte(m_charSet);
}

UseFont::UseFont() {
  // Indexed by UseFont's enum: large and medium both start at 20, small at 12 and the fourth at
  // 14, in place of WinFontRec's own 10.
  const int32_t sizes[kCount] = {20, 20, 12, 14};
  for (int i = 0; i < kCount; ++i) m_fonts[i].m_size = sizes[i];
}

void UseFont::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  for (WinFontRec& font : m_fonts) font.Serialize(ar);
}

OptionPack::OptionPack() : CVersionData(kCurrentVersion) { m_flags[kQuorEnhancedGraphics] = 1; }

void OptionPack::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  // Flags, by the version that introduced them: [first, end) of each group.
  struct Group {
    int32_t since;
    int first, end;
  };
  // The rows must stay in ascending version order because the loop stops at the first one that is
  // too new. A record of version 1002 holds 13 + 6 + 1 = 20 flags; indexes 20 to 27 are then not
  // read and keep their earlier values, such as the constructor's 1 for kQuorEnhancedGraphics.
  static const Group kGroups[] = {
      {1000, 0, 13},  {1001, 13, 19}, {1002, 19, 20}, {1003, 20, 22},
      {1004, 22, 25}, {1005, 25, 26}, {1006, 26, 27}, {1007, 27, 28},
  };
  for (const Group& group : kGroups) {
    if (m_version < group.since) break;
    for (int i = group.first; i < group.end; ++i) ar.Int(m_flags[i]);
  }
  // Raised after the loop, which still needs the version that was read. The next save then writes
  // all 28 flags.
  if (ar.IsLoading()) m_version = kCurrentVersion;
}

void SystemProperty::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_platform);
  ar.Text(m_locale);
  ar.Text(m_encoding);
  // The version read is kept here, so a record loaded as 1000 is also saved without these two
  // fields.
  if (m_version >= 1001) {
    ar.Text(m_userAgent);
    ar.Int(m_useOwnUserAgent);
  }
}

void StorageInfo::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_externalSupported);
  ar.Int(m_cardReserved);
  ar.Text(m_cardFolder);
  ar.Text(m_cardIndexFile);
  ar.Int(m_cardWriteAttribute);
  ar.Int(m_handsetReserved);
  ar.Text(m_handsetFolder);
  ar.Text(m_handsetIndexFile);
  for (int32_t& value : m_reserved) ar.Int(value);
  if (m_version >= 1001) {
    ar.Int(m_handsetFreeSize);
    ar.Int(m_cardFreeSize);
  }
  if (ar.IsLoading()) m_version = kCurrentVersion;
}

void CameraSet::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_first);
  ar.Int(m_width);
  ar.Int(m_height);
  ar.Int(m_last);
}

void VideoSet::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_width);
  ar.Int(m_height);
  ar.Int(m_mailMode);
  ar.Int(m_unrestrictedMode);
}

void ExtSetting::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_janCode);
  ar.Int(m_qrCode);
  ar.Int(m_barcodeReadMode);
  ar.Int(m_3dEngineGeneration);
  ar.Text(m_recognitionLanguages);
  ar.Int(m_compass);
  ar.Int(m_tvKinds);
  ar.Int(m_cameraEncoding);
  // The count later serves as an index into m_cameras, hence the bounds 0 to kMaxSets.
  ar.IntInRange(m_cameraCount, 0, kMaxSets);
  ar.Int(m_publishBluetooth);
  ar.Int(m_javaBluetooth);
  // All ten records are in the stream whatever m_cameraCount says, so the size of this part does
  // not depend on the count.
  for (CameraSet& camera : m_cameras) camera.Serialize(ar);
  if (m_version >= 10001) {
    ar.Int(m_tvReservationSupport);
    ar.Int(m_maxRecordings);
  }
  if (m_version >= 10002) {
    ar.Int(m_videoFormat);
    ar.IntInRange(m_videoCount, 0, kMaxSets);
    for (VideoSet& video : m_videos) video.Serialize(ar);
  }
  if (m_version >= 10003) ar.Int(m_locationFromFile);
  if (ar.IsLoading()) m_version = kCurrentVersion;
}

int ExtSetting::AddCameraSet(int32_t width, int32_t height) {
  // The count is a public field, so both ends are tested before it is used as an index.
  if (m_cameraCount < 0 || m_cameraCount >= kMaxSets) return 0;
  m_cameras[m_cameraCount].m_width = width;
  m_cameras[m_cameraCount].m_height = height;
  ++m_cameraCount;
  return 1;
}

CameraSet* ExtSetting::GetCameraSet(int n) {
  // The second limit guards the array itself if m_cameraCount was set above ten from outside.
  return n >= 0 && n < m_cameraCount && n < kMaxSets ? &m_cameras[n] : nullptr;
}

int ExtSetting::ClearCameraSets() {
  // The records keep their contents; AddCameraSet later overwrites just the width and height of a
  // reused one.
  m_cameraCount = 0;
  return 1;
}

int ExtSetting::AddVideoSet(const VideoSet& set) {
  if (m_videoCount < 0 || m_videoCount >= kMaxSets) return 0;
  // Copies the whole record, its version included, unlike AddCameraSet.
  m_videos[m_videoCount] = set;
  ++m_videoCount;
  return 1;
}

VideoSet* ExtSetting::GetVideoSet(int n) { return n >= 0 && n < m_videoCount && n < kMaxSets ? &m_videos[n] : nullptr; }

int ExtSetting::ClearVideoSets() {
  m_videoCount = 0;
  return 1;
}

void Imei::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_imei);
}

void MyPhoneNumber::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_number);
}

void T_Speed::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_speed);
}

AddressSupport::AddressSupport() {
  for (int i = 0; i < kGroupCount; ++i) {
    char name[16];
    // Gives "Group01" to "Group10".
    std::snprintf(name, sizeof name, "Group%02d", i + 1);
    m_groups[i] = name;
  }
}

void AddressSupport::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  for (std::string& group : m_groups) ar.Text(group);
  ar.Int(m_phoneSearch);
  ar.Int(m_mailSearch);
}

void CHandsetSetting::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  m_mainDisplay.Serialize(ar);
  m_subDisplay.Serialize(ar);
  m_javaVm.Serialize(ar);
  m_useFont.Serialize(ar);
  m_optionPack.Serialize(ar);
  m_systemProperty.Serialize(ar);
  m_storage.Serialize(ar);
  m_ext.Serialize(ar);
  m_imei.Serialize(ar);
  m_myPhoneNumber.Serialize(ar);
  m_speed.Serialize(ar);
  // Older files end before these parts, and the members then keep what they held before the load.
  if (m_version >= 1001) m_addressSupport.Serialize(ar);
  if (m_version >= 1002) {
    m_landscapeDisplay.Serialize(ar);
    m_displayStatus.Serialize(ar);
  }
  if (ar.IsLoading()) m_version = kCurrentVersion;
}

MainDisplay CHandsetSetting::GetCurrentMainDisplay() const {
  // The result is a copy, so changing it does not alter the stored display.
  return m_displayStatus.m_rotation != 0 ? m_landscapeDisplay : m_mainDisplay;
}
