// The motion (posture) sensor: recorded samples of the project's motion-sensor file,
// loaded into a fixed table of 128 when an application starts the sensor and copied out
// by the posture natives.
#pragma once

#include <cstdint>
#include <string>

namespace quor::location {

constexpr int kMotionSampleValues = 10;
constexpr int kMotionSampleBytes = kMotionSampleValues * 2;
constexpr int kMotionSampleSlots = 128;

struct MotionSample {
  std::int16_t values[kMotionSampleValues];
};
static_assert(sizeof(MotionSample) == kMotionSampleBytes);

// The motion-sensor file loaded next (the open project's by default).
void SetMotionSensorFileSource(std::string (*path)());

// Clears the table and loads it from the file, in file order, 128 samples at most.
void MotionSensorLoadSamples();
std::int32_t MotionSensorStart(std::int32_t mode);
void MotionSensorStop();
bool MotionSensorRunning();
std::int32_t MotionSensorGetSampleCount();
// The table from its first sample when at least n are loaded (and any are); else null.
const MotionSample* MotionSensorGetSamples(std::int32_t n);
// The last loaded sample; null when none is loaded.
const MotionSample* MotionSensorGetLatestSample();
// Bytes from `from` up to the end of the loaded samples (what a copy may read).
std::int32_t MotionSensorBytesAfter(const MotionSample* from);

// Makes this emulation the one the handset's key sensor and the blocking call's device
// steps start and stop (at platform start).
void MotionSensorInstall();

// The sensor's part in the VM's suspend, resume and end (by the state the natives keep).
void MotionSensorOnVmSuspended();
void MotionSensorOnVmResumed();
void MotionSensorOnVmStopped();

}  // namespace quor::location
