// The motion sensor's sample table (see motion_sensor.h).
#include "device/location/motion_sensor.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "device/handset/handset_state.h"
#include "device/pim/csvdata/csv_tables.h"
#include "settings/project_data.h"

namespace quor::location {

namespace {

struct SampleTable {
  MotionSample samples[kMotionSampleSlots];
  std::int32_t count;
  bool running;
  std::uint8_t mode;
};

SampleTable table{};
std::mutex tableMutex;

std::string projectMotionSensorPath() {
  CProjectData* project = GetCurrentProject();
  return project ? project->GetPath(kPathMotionSensor) : std::string();
}

std::string (*motionSensorPath)() = &projectMotionSensorPath;

}  // namespace

void SetMotionSensorFileSource(std::string (*path)()) { motionSensorPath = path ? path : &projectMotionSensorPath; }

void MotionSensorLoadSamples() {
  std::string path = motionSensorPath();
  std::unique_ptr<pim::CMotionSensorTable> rows = path.empty() ? nullptr : pim::LoadMotionSensorFile(path);
  std::lock_guard<std::mutex> guard(tableMutex);
  std::memset(table.samples, 0, sizeof table.samples);
  table.count = 0;
  table.running = false;
  for (std::size_t i = 0; rows && i < rows->GetCount() && table.count < kMotionSampleSlots; ++i) {
    std::uint16_t values[kMotionSampleValues];
    rows->GetRow(i)->CopySample(values);
    std::memcpy(table.samples[table.count++].values, values, sizeof values);
  }
}

std::int32_t MotionSensorStart(std::int32_t mode) {
  std::lock_guard<std::mutex> guard(tableMutex);
  if (!table.running) {
    table.running = true;
    table.mode = static_cast<std::uint8_t>(mode);
  }
  return 0;
}

void MotionSensorStop() {
  std::lock_guard<std::mutex> guard(tableMutex);
  table.running = false;
}

bool MotionSensorRunning() {
  std::lock_guard<std::mutex> guard(tableMutex);
  return table.running;
}

std::int32_t MotionSensorGetSampleCount() {
  std::lock_guard<std::mutex> guard(tableMutex);
  return table.count;
}

const MotionSample* MotionSensorGetSamples(std::int32_t n) {
  std::lock_guard<std::mutex> guard(tableMutex);
  return table.count != 0 && table.count >= n ? table.samples : nullptr;
}

const MotionSample* MotionSensorGetLatestSample() {
  std::lock_guard<std::mutex> guard(tableMutex);
  return table.count == 0 ? nullptr : &table.samples[table.count - 1];
}

std::int32_t MotionSensorBytesAfter(const MotionSample* from) {
  std::lock_guard<std::mutex> guard(tableMutex);
  if (from < table.samples || from >= table.samples + table.count) return 0;
  return static_cast<std::int32_t>(table.samples + table.count - from) * kMotionSampleBytes;
}

namespace {

// A blocking call's device steps start the recorded-sample sensor again with fresh samples.
std::int32_t startDetection(std::int32_t parameter) {
  MotionSensorLoadSamples();
  return MotionSensorStart(parameter);
}

const DevMotionSensorEmulation kEmulation = {&MotionSensorStart, &MotionSensorStop, &startDetection};

}  // namespace

void MotionSensorInstall() { DevSetMotionSensorEmulation(&kEmulation); }

}  // namespace quor::location
