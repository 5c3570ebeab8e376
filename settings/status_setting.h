// The emulated handset's changing state as the developer sets it: battery and signal,
// position, mail folders, TV, voice and karaoke data, call charges, compass and location,
// phone-event texts, SIP and timer launch requests, and platform system properties.
#pragma once

#include <string>

#include "version_data.h"

class HandsetStatus : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_battery = 100;
  int32_t m_signal = 100;
  int32_t m_mannerMode = 0;
};

// Angles in 1/360000 degree (Tokyo datum); stored longitude first.
class LocationStatus : public CVersionData {
 public:
  static constexpr int32_t kCurrentVersion = 1001;
  // The position dialog's ranges; a file with an angle outside them is refused.
  static constexpr int32_t kLatitudeLimit = 32400000;
  static constexpr int32_t kLongitudeLimit = 64800000;
  LocationStatus() : CVersionData(kCurrentVersion) {}
  void Serialize(CArchive& ar) override;
  int32_t m_latitude = 12835928;
  int32_t m_longitude = 50309515;
  std::string m_positionText = "Remove From Spec at 2005.11.08";
  int32_t m_reportDelay = 0;
};

class MailBox : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  std::string m_receivedFolder = ".\\mail\\ibox";
  std::string m_sentFolder = ".\\mail\\obox";
  std::string m_addressBook = ".\\mail\\address.csv";
};

class TVReserve : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  // Start at the next full hour of the handset's clock (Asia/Tokyo), end the given minutes later.
  void SetDefaultTimes(int minutes);
  void SetDefaultTimes(int minutes, long long now);

  int32_t m_reserved = 0;
  int32_t m_kind = 1;  // 1 recording, 2 viewing
  int32_t m_channelKind = 3;
  int32_t m_channel = 13;
  std::string m_start = "200601010000";
  std::string m_end = "200601010000";
  std::string m_title;
  std::string m_station;
};

class TVInfo : public CVersionData {
 public:
  static constexpr int kMaxReserves = 20;
  void Serialize(CArchive& ar) override;

  int AddReserve(const TVReserve& reserve);
  TVReserve* GetReserve(int n);
  const TVReserve* GetReserve(int n) const;
  int RemoveReserve(int n);
  int ClearReserves();

  int32_t m_prefecture = 0;
  int32_t m_area = 0;
  int32_t m_channelKind = 1;  // 1 analogue, 2 cable, 3 digital
  int32_t m_channel = 1;
  int32_t m_reception = 2;
  int32_t m_reserved = 1;
  int32_t m_reserveCount = 0;
  int32_t m_recording = 0;
  TVReserve m_reserves[kMaxReserves];
};

class VoiceRecogInfo : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  std::string m_text;
  int32_t m_value1 = 0;
  int32_t m_value2 = 0;
};

class DeviceInfo : public CVersionData {
 public:
  static constexpr int kVoiceCount = 20;
  void Serialize(CArchive& ar) override;
  VoiceRecogInfo m_voices[kVoiceCount];
  std::string m_karaokeFile = ".\\karaoke.csv";
  int32_t m_micMaxVolume = 5;
  int32_t m_micMaxEcho = 5;
  int32_t m_pitchInterval = 100;
  int32_t m_reserved = 0;
};

class CallInfo : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_totalCharge = 0;
  int32_t m_totalTime = 0;
  int32_t m_lastCharge = 0;
  int32_t m_lastTime = 0;
};

// Degrees; the ranges are the compass dialog's, and a file with a value outside is refused.
class Jsr179Compass : public CVersionData {
 public:
  static constexpr float kMaxAzimuth = 359.99f;
  static constexpr float kPitchLimit = 90;
  static constexpr float kMinRoll = -180;
  static constexpr float kMaxRoll = 179.99f;
  void Serialize(CArchive& ar) override;
  int32_t m_azimuthKind = 0;
  float m_azimuth = 0;
  int32_t m_pitchValid = 0;
  float m_pitch = 0;
  int32_t m_rollValid = 0;
  float m_roll = 0;
};

// Degrees and metres; the ranges are the location dialog's, and a file with a value
// outside is refused.
class Jsr179Location : public CVersionData {
 public:
  static constexpr double kLatitudeLimit = 90;
  static constexpr double kMinLongitude = -180;
  static constexpr double kMaxLongitude = 179.9999999;
  static constexpr float kMaxAltitude = 10000;
  static constexpr float kMaxAccuracy = 1000;
  void Serialize(CArchive& ar) override;
  double m_latitude = 35.6552;
  double m_longitude = 139.7486;
  int32_t m_altitudeValid = 0;
  float m_altitude = 10.0f;
  int32_t m_horizontalAccuracyValid = 0;
  float m_horizontalAccuracy = 10.0f;
  int32_t m_verticalAccuracyValid = 0;
  float m_verticalAccuracy = 10.0f;
};

class EventInfo : public CVersionData {
 public:
  static constexpr int32_t kCurrentVersion = 1001;
  static constexpr const char* kDefaultMailAddress = "info@kelvarin.example.jp";
  EventInfo() : CVersionData(kCurrentVersion) {}
  void Serialize(CArchive& ar) override;
  std::string m_callerNumber = "123456789";
  std::string m_callerName = "KELVARIN MOBILE Corp";
  int32_t m_mailKind = 0;
  std::string m_mailAddress = kDefaultMailAddress;
  std::string m_mailSenderName = "KELVARIN MOBILE Corp";
  std::string m_alarmText = "Lunch Time!";
  int32_t m_cvclMailKind = 1;
};

// MIDlet-Name, MIDlet-Vendor, version, message, link, nickname, Content-Type, Application-data.
class SipDetailSet : public CVersionData {
 public:
  static constexpr int kTextCount = 8;
  void Serialize(CArchive& ar) override;
  std::string m_texts[kTextCount];
};

class SipHistorySet : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  std::string m_texts[SipDetailSet::kTextCount];  // the last (Application-data) is not stored
  int32_t m_year = 2007, m_month = 1, m_day = 1, m_hour = 0, m_minute = 0;
  std::string m_extra;  // not stored
};

class TimerDetailSet : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  std::string m_midletName;
  std::string m_midletVendor;
};

class TimerHistorySet : public TimerDetailSet {};

class QuorSystemProperty : public CVersionData {
 public:
  QuorSystemProperty() : CVersionData(1007) {}
  void Serialize(CArchive& ar) override;
  std::string m_pushHistory = "false";
  std::string m_resumeMode = "0";
  std::string m_networkConfiguration = "0";  // stored only in version 1007
};

class CStatusSetting : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  // Every field of every member; the versions stay.
  virtual void Copy(const CStatusSetting& other) { *this = other; }

  HandsetStatus m_handset;
  LocationStatus m_location;
  MailBox m_mailBox;
  TVInfo m_tv;
  DeviceInfo m_device;
  CallInfo m_call;
  Jsr179Compass m_compass;
  Jsr179Location m_jsr179Location;
  EventInfo m_event;
  SipHistorySet m_sipHistory;
  TimerHistorySet m_timerHistory;
  SipDetailSet m_sipDetail;
  TimerDetailSet m_timerDetail;
  QuorSystemProperty m_quorSystemProperty;
};
