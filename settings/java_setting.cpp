#include "java_setting.h"

void DeviceSetting::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_backlight);
  ar.Int(m_backlightBlinking);
  ar.Int(m_vibration);
  ar.Int(m_volume);
  ar.Int(m_launchKind);
  ar.Int(m_useWakeUpParameters);
  ar.Text(m_wakeUpParameterFile);
}

void NetworkSetting::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_useProxy);
  ar.Text(m_proxyAddress);
  ar.Int(m_proxyPort);
  ar.Int(m_connected);
}

void IrdaSetting::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Text(m_obexHost);
  ar.Int(m_obexPort);
  ar.Text(m_btSimulatorName);
  ar.Text(m_btSimulatorHost);
  if (m_version >= 1001) ar.Int(m_irSimpleModes);
  if (ar.IsLoading()) m_version = kCurrentVersion;
}

void MotionSensor::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_useDevice);
  ar.Int(m_comPort);
}

void CJavaSetting::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  m_device.Serialize(ar);
  m_network.Serialize(ar);
  m_irda.Serialize(ar);
  m_motionSensor.Serialize(ar);
}
