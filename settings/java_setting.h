// What the handset's user has set for Java applications and how the emulator reaches the
// outside world for them: device behaviour, network, OBEX/IrDA peer and motion sensor.
#pragma once

#include <string>

#include "version_data.h"

class DeviceSetting : public CVersionData {
 public:
  DeviceSetting() : CVersionData(1004) {}
  void Serialize(CArchive& ar) override;
  int32_t m_backlight = 1;  // 1 on, 2 off
  int32_t m_backlightBlinking = 1;
  int32_t m_vibration = 1;
  int32_t m_volume = 5;
  int32_t m_launchKind = 1;
  int32_t m_useWakeUpParameters = 0;
  std::string m_wakeUpParameterFile = ".\\wakeupparam.csv";
};

class NetworkSetting : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_useProxy = 0;
  std::string m_proxyAddress;
  int32_t m_proxyPort = 0;
  int32_t m_connected = 1;
};

class IrdaSetting : public CVersionData {
 public:
  static constexpr int32_t kCurrentVersion = 1001;
  IrdaSetting() : CVersionData(kCurrentVersion) {}
  void Serialize(CArchive& ar) override;
  std::string m_obexHost = "localhost";
  int32_t m_obexPort = 1234;
  std::string m_btSimulatorName = "BTdata";
  std::string m_btSimulatorHost = "localhost";
  int32_t m_irSimpleModes = 3;  // bit 0 one-way, bit 1 two-way
};

class MotionSensor : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  int32_t m_useDevice = 0;
  int32_t m_comPort = 1;
};

class CJavaSetting : public CVersionData {
 public:
  void Serialize(CArchive& ar) override;
  // Every field of the four members; the versions stay.
  virtual void Copy(const CJavaSetting& other) { *this = other; }

  DeviceSetting m_device;
  NetworkSetting m_network;
  IrdaSetting m_irda;
  MotionSensor m_motionSensor;
};
