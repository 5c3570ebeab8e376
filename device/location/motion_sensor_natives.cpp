// Natives of com/nuvix/system/MotionDetectiveSensor and PostureInfo (operand-stack
// style) over the sample table, and the sensor's part in the VM's suspend and resume. The
// sensor's state (0 stopped, 1 samples, 2 or 3 key sensor) and its start mode are the VM
// hooks' motion-sensor mode and parameter, kept for one VM run.
#include <algorithm>
#include <cstring>

#include "device/handset/handset_state.h"
#include "device/location/location_java.h"
#include "device/location/motion_sensor.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/native/vm_hooks.h"
#include "vmhost/vm_launch.h"

using namespace quor;
using namespace quor::location;

namespace {

constexpr std::int32_t kSampleState = 1;

bool keySensorState(std::int32_t state) { return state == 2 || state == 3; }

// The key sensor of the handset state: 0 started, -1 without a motion sensor.
std::int32_t startKeySensor(std::int32_t keyMode) { return DevMotionSensorSetKeyMode(keyMode); }

std::int32_t startSampleSensor(std::int32_t mode) {
  MotionSensorLoadSamples();
  return MotionSensorStart(mode);
}

// Copies samples from `from` into the byte array, as many bytes as it holds but never
// past the loaded samples: 0, or -1 without samples.
std::int32_t copySamples(JavaObject* object, const MotionSample* from) {
  auto* array = reinterpret_cast<JavaArray*>(object);
  if (!from || !array) return -1;
  if (objectLock(array) != 0) return -1;
  std::int32_t bytes = std::min<std::int32_t>(static_cast<std::int32_t>(array->length), MotionSensorBytesAfter(from));
  std::memcpy(getByteArrayData(array), from, static_cast<std::size_t>(std::max(bytes, 0)));
  objectUnlock(array);
  return 0;
}

}  // namespace

namespace quor::location {

void MotionSensorOnVmSuspended() {
  std::int32_t state = getMotionSensorMode();
  if (state == kSampleState) MotionSensorStop();
  else if (keySensorState(state)) RkNxclMotionSensorStop();
}

void MotionSensorOnVmResumed() {
  std::int32_t state = getMotionSensorMode();
  if (state == kSampleState) {
    // The hooks' parameter is the start mode kept for this restart.
    if (startSampleSensor(getMotionSensorParameter()) != 0) {
      MotionSensorStop();
      setMotionSensorMode(0, 0);
    }
  } else if (keySensorState(state) && startKeySensor(state - 2) != 0) {
    setMotionSensorMode(0, 0);
  }
}

void MotionSensorOnVmStopped() {
  MotionSensorStop();
  if (keySensorState(getMotionSensorMode())) RkNxclMotionSensorStop();
}

}  // namespace quor::location

extern "C" {

void Java_com_nuvix_system_MotionDetectiveSensor_initializeFieldIndex() {
  char value[8] = {};
  std::int32_t length = omAppProperty_get("MIDqlet-MSensor", value, sizeof value, true);
  pushIntResult(length == 1 && value[0] == 'Y' ? 1 : 0);
}

void Java_com_nuvix_system_MotionDetectiveSensor_nativeStartSensor() {
  EnsureLocationVmCallbacks();
  std::int32_t mode = nativeIntParameter(0);
  startSampleSensor(mode);
  setMotionSensorMode(kSampleState, mode);
  pushIntResult(0);
}

void Java_com_nuvix_system_MotionDetectiveSensor_nativeStartKeySensor() {
  EnsureLocationVmCallbacks();
  std::int32_t mode = nativeIntParameter(0);
  std::int32_t result = startKeySensor(mode - 2);
  if (result == 0) setMotionSensorMode(mode, 0);
  pushIntResult(result);
}

void Java_com_nuvix_system_MotionDetectiveSensor_nativeStopSensor() {
  std::int32_t state = getMotionSensorMode();
  if (state == kSampleState) MotionSensorStop();
  else if (keySensorState(state)) RkNxclMotionSensorStop();
  setMotionSensorMode(0, 0);
}

void Java_com_nuvix_system_MotionDetectiveSensor_nativeGetStackCount() { pushIntResult(MotionSensorGetSampleCount()); }
void Java_com_nuvix_system_MotionDetectiveSensor_nativeGetState() { pushIntResult(getMotionSensorMode()); }
void Java_com_nuvix_system_MotionDetectiveSensor_nativeSetNeutralPosition() {}

void Java_com_nuvix_system_PostureInfo_nativeGetBufferSize() { pushIntResult(kMotionSampleBytes); }

void Java_com_nuvix_system_PostureInfo_nativeGetPostureInfoLatest() {
  pushIntResult(copySamples(nativeObjectParameter(0), MotionSensorGetLatestSample()));
}

void Java_com_nuvix_system_PostureInfo_nativeGetPostureInfoStack() {
  std::int32_t n = nativeIntParameter(0);
  pushIntResult(copySamples(nativeObjectParameter(1), MotionSensorGetSamples(n)));
}

}  // extern "C"
