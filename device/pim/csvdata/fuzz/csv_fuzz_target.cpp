/*
 * Feeds one byte string to each CSV reader in turn and then uses what came out: samples are
 * copied, positions stepped through and landmarks written to memory.
 */
#include "device/pim/csvdata/fuzz/csv_fuzz_target.h"

#include <string>

#include "device/pim/codec/string_output_stream.h"
#include "device/pim/csvdata/csv_tables.h"
#include "input_streams.h"

namespace pim {

void RunCsvReaderFuzzInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Each reader consumes its stream, so each starts from a new one.
  auto fresh = [&text]() { return CMemoryInputStream::FromString(text); };
  CMemoryInputStream karaoke = fresh();
  ReadKaraokeRows(karaoke);
  CMemoryInputStream motion = fresh();
  std::uint16_t sample[10];
  auto motionTable = ReadMotionSensorRows(motion);
  for (std::size_t i = 0; i < motionTable->GetCount(); ++i) motionTable->GetRow(i)->CopySample(sample);
  CMemoryInputStream wakeup = fresh();
  ReadWakeupParameters(wakeup);
  CMemoryInputStream location = fresh();
  CLocationTable table;
  table.Load(location);
  LocationRecord record{};
  // One step more than there are rows takes the first row again, and on an empty table gets the -1
  // answer.
  for (std::size_t i = 0; i < table.GetCount() + 1; ++i) table.NextPosition(record);
  CMemoryInputStream landmarks = fresh();
  CLandmarkTable landmarkTable;
  landmarkTable.Read(landmarks);
  CStringOutputStream out;
  landmarkTable.Write(out);
}

}  // namespace pim
