// The emulated handset model: screens, memory limits, fonts, optional APIs, system
// properties, storage, middleware capabilities, address-book groups and identity numbers.
// Sub-records keep the version they read unless their Serialize says otherwise.
#pragma once

#include <string>

#include "version_data.h"

// The measures of one screen. CHandsetSetting holds two of these, portrait and landscape, and
// GetCurrentMainDisplay picks between them.
class MainDisplay : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  // The larger of the full-screen height and height + extra height.
  int32_t GetScreenHeight() const;

  int32_t m_width = 240;
  int32_t m_height = 260;
  int32_t m_fullScreenHeight = 290;
  int32_t m_extraHeight = 30;
};

// Holds the rotation apart from the two displays, so that turning the handset changes one number
// and leaves both sets of measures alone.
class MainDisplayStatus : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_rotation = 0;  // 0 portrait, other values landscape
};

class SubDisplay : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_supported = 0;
  int32_t m_dualDraw = 0;
  int32_t m_width = 120;
  int32_t m_height = 160;
};

class JavaVM : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  // The three limits are in KB: 12288 is 12 MB, 1024 is 1 MB and 3072 is 3 MB.
  int32_t m_heapSizeKb = 12288;
  int32_t m_jarSizeLimitKb = 1024;
  int32_t m_recordStoreLimitKb = 3072;
  // These four numbers are read and written after the limits, so they have to stay for the records
  // that follow to line up.
  int32_t m_reserved[4] = {0, 0, 0, 0};
};

class WinFontRec : public CVersionData {
 public:
  // "ＭＳ ゴシック" in Shift_JIS.
  static const char kDefaultFace[];

  void Serialize(CArchive& ar) override;
  // The default is held as Shift_JIS bytes, so it needs decoding before use as UTF-8 host text.
  std::string m_faceName = kDefaultFace;
  int32_t m_size = 10;
  uint8_t m_pitchAndFamily = 0;
  uint8_t m_charSet = 128;
};

class UseFont : public CVersionData {
 public:
  // The values index m_fonts and are also the order of the fonts in the file; kCount sizes both
  // the array and the constructor's table of sizes.
  enum { kLarge = 0, kMedium = 1, kSmall = 2, kFourth = 3, kCount = 4 };
  UseFont();
  void Serialize(CArchive& ar) override;
  WinFontRec m_fonts[kCount];
};

class OptionPack : public CVersionData {
 public:
  // Equals the newest row of the group table in OptionPack::Serialize. A new flag needs a new last
  // enum value, a higher kFlagCount, a new row there and this number raised to match.
  static constexpr int32_t kCurrentVersion = 1007;
  static constexpr int kFlagCount = 28;
  // Flag indexes (0-based) in file order.
  enum Flag {
    // The positions are the file format: a name inserted in the middle would give every later flag
    // its neighbour's stored value.
    kUnit1,
    kUnit1Unit2,
    kBluetoothCorvane,
    kCamera,
    kBarcode,
    kIrda,
    kRemoteControl,
    kVoiceRecognition,
    kTv,
    kKaraoke,
    kMotionControlSensor,
    kCvcl3dSound,
    kLocationApi,
    kCvclCore,
    kCvclBarcode,
    kCvclRemoteControl,
    kWma11,
    kSecurityApis,
    kMobile3d,
    kEnhancedFepControl,
    kQuorEnhancedGraphics,
    kCvclEnhancedGraphics,
    kUnitG,
    kQuorSip,
    kQuorEnhancedRms,
    kBluetoothQuor,
    kQuorOpgl,
    kQuorVrt,
  };

  OptionPack();
  void Serialize(CArchive& ar) override;
  bool IsOn(Flag flag) const { return m_flags[flag] != 0; }

  // Kept as whole numbers, so a stored value other than 0 or 1 survives a load and save; IsOn
  // treats any nonzero value as on.
  int32_t m_flags[kFlagCount] = {};
};

class SystemProperty : public CVersionData {
 public:
  static constexpr const char* kDefaultUserAgent =
      "Kelvarin/1.0/111KV/KVJ0001/SNABCDE1234567890 Java/Java/1.0 Profile/MIDP-2.0 Configuration/CLDC-1.1";

  // Above the 1001 that Serialize tests for, so a newly made record writes the user agent fields
  // too.
  SystemProperty() : CVersionData(1004) {}
  void Serialize(CArchive& ar) override;
  std::string m_platform = "QUOR_Emulator";
  std::string m_locale = "ja-JP";
  std::string m_encoding = "SJIS";
  std::string m_userAgent = kDefaultUserAgent;
  // Nonzero makes GetHttpUserAgent return m_userAgent instead of the default text, except in
  // Universal mode, where it returns an empty text.
  int32_t m_useOwnUserAgent = 0;
};

class StorageInfo : public CVersionData {
 public:
  static constexpr int32_t kCurrentVersion = 1001;
  StorageInfo() : CVersionData(kCurrentVersion) {}
  void Serialize(CArchive& ar) override;
  int32_t m_externalSupported = 1;
  int32_t m_cardReserved = 16;
  // The folders and index files keep the Windows form. ResolveProgramRelativePath turns this one
  // into the program's folder followed by "mc".
  std::string m_cardFolder = ".\\mc";
  std::string m_cardIndexFile = ".\\mc\\dcf.csv";
  int32_t m_cardWriteAttribute = 0;  // 0 Writable, 1 WriteProtect, 2 ROM card
  int32_t m_handsetReserved = 16;
  std::string m_handsetFolder = ".\\ms";
  std::string m_handsetIndexFile = ".\\ms\\dcf.csv";
  // Stored between the index file and the two free sizes, so the count of five is part of the
  // layout.
  int32_t m_reserved[5] = {0, 0, 0, 0, 0};
  // The free sizes are in the file from version 1001 on; loading an older record leaves them
  // unchanged.
  int32_t m_handsetFreeSize = 8192000;
  int32_t m_cardFreeSize = 16384000;
};

class CameraSet : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_first = 3;
  int32_t m_width = 240;
  int32_t m_height = 320;
  int32_t m_last = 0;
};

class VideoSet : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_width = 144;
  int32_t m_height = 176;
  int32_t m_mailMode = 1;
  int32_t m_unrestrictedMode = 1;
};

class ExtSetting : public CVersionData {
 public:
  static constexpr int32_t kCurrentVersion = 10003;
  // Also fixes the file layout, since all ten cameras and, from version 10002, all ten videos are
  // stored. Another value would make existing files read out of step.
  static constexpr int kMaxSets = 10;

  ExtSetting() : CVersionData(kCurrentVersion) {}
  void Serialize(CArchive& ar) override;

  // 1 after copying the size into the next free record, 0 when all ten are in use.
  int AddCameraSet(int32_t width, int32_t height);
  // Null unless n lies between 0 and the count less one. The pointer leads into this object's own
  // array, so it must not outlive the object, and after a clear and a new add it shows the new
  // size.
  CameraSet* GetCameraSet(int n);
  int ClearCameraSets();
  int AddVideoSet(const VideoSet& set);
  VideoSet* GetVideoSet(int n);
  int ClearVideoSets();

  int32_t m_janCode = 1;
  int32_t m_qrCode = 1;
  int32_t m_barcodeReadMode = 0;
  int32_t m_3dEngineGeneration = 1;
  std::string m_recognitionLanguages = "Japanese|English";
  int32_t m_compass = 1;
  // The bits add up: 5 would be analogue and digital, and the default 1 is analogue alone.
  int32_t m_tvKinds = 1;  // bit 0 analogue, bit 1 cable, bit 2 digital
  int32_t m_cameraEncoding = 3;
  // The first record counts as in use from the start, with CameraSet's 240 by 320, so nine more
  // sets fit before AddCameraSet returns 0.
  int32_t m_cameraCount = 1;
  int32_t m_publishBluetooth = 1;
  int32_t m_javaBluetooth = 1;
  CameraSet m_cameras[kMaxSets];
  // This field and the next are stored from version 10001 on, the video fields from 10002 and
  // m_locationFromFile from 10003.
  int32_t m_tvReservationSupport = 3;
  int32_t m_maxRecordings = 10;
  int32_t m_videoFormat = 4;
  int32_t m_videoCount = 1;
  VideoSet m_videos[kMaxSets];
  int32_t m_locationFromFile = 0;
};

class Imei : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  // Text rather than a number, so leading zeros are kept.
  std::string m_imei;
};

class MyPhoneNumber : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  std::string m_number;
};

class T_Speed : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_speed = 0;
};

class AddressSupport : public CVersionData {
 public:
  static constexpr int kGroupCount = 10;
  AddressSupport();
  void Serialize(CArchive& ar) override;
  // The constructor fills in numbered names, which a load then replaces one by one.
  std::string m_groups[kGroupCount];
  int32_t m_phoneSearch = 1;
  int32_t m_mailSearch = 1;
};

class CHandsetSetting : public CVersionData {
 public:
  // Raise this together with a new version test at the end of Serialize when a member is added, so
  // that older files still load.
  static constexpr int32_t kCurrentVersion = 1002;

  CHandsetSetting() : CVersionData(kCurrentVersion) {}
  void Serialize(CArchive& ar) override;
  // Every field of every member; the versions stay.
  virtual void Copy(const CHandsetSetting& other) { *this = other; }
  virtual void Reserved() {}

  // The landscape display when the rotation state is nonzero, else the portrait one.
  MainDisplay GetCurrentMainDisplay() const;

  MainDisplay m_mainDisplay;
  SubDisplay m_subDisplay;
  JavaVM m_javaVm;
  UseFont m_useFont;
  OptionPack m_optionPack;
  SystemProperty m_systemProperty;
  StorageInfo m_storage;
  ExtSetting m_ext;
  Imei m_imei;
  MyPhoneNumber m_myPhoneNumber;
  T_Speed m_speed;
  AddressSupport m_addressSupport;
  // Starts with the same defaults as m_mainDisplay, so turning the handset changes nothing until
  // these measures are set or loaded.
  MainDisplay m_landscapeDisplay;
  MainDisplayStatus m_displayStatus;
};
