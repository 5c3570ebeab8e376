/*
 * Turns the emulations' CSV files into typed rows and carries the landmark file both ways. File
 * loaders fetch the bytes, wrap them in a memory stream and pass it on to readRows, which feeds
 * each field to the row's SetColumn; that setter stores the value, puts a default in its place or
 * refuses, which ends the load with the earlier rows kept. Landmark rows read themselves line by
 * line instead. The location table is one process-wide object whose mutex is held while it is
 * loaded, unloaded or stepped through.
 */
#include "device/pim/csvdata/csv_tables.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "device/pim/codec/csv_text.h"
#include "device/pim/codec/file_replace.h"
#include "device/pim/codec/string_output_stream.h"
#include "device/pim/codec/utf16_text.h"
#include "input_streams.h"
#include "vm/platform/host_file_open.h"

namespace pim {

namespace {

constexpr std::size_t kWakeupTextLimit = 256;
constexpr int kMotionColumns = 10;

// Takes a leading integer and ignores what follows, so "12abc" gives 12. On failure, as for
// 2147483648, *value is left alone.
bool parseInt32(const std::string& text, std::int32_t* value) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<std::int32_t>(v);
  return true;
}

// Reads fields into rows of `columns` fields: a line end or the last column finishes a row,
// so further fields of the same line start a new one. Blank lines are skipped; a last line
// without a line end is kept. A setter's refusal ends the reading, dropping its row.
template <typename Row, typename Append>
void readRows(CInputStream& in, int columns, Append append) {
  Row row;
  int column = 0;
  bool started = false;
  while (!in.IsEof()) {
    bool endOfRecord = false;
    const std::string field = in.ReadCsvField(&endOfRecord);
    if (column == 0 && field.empty() && (endOfRecord || in.IsEof())) continue;
    if (!row.SetColumn(column, field)) return;
    started = true;
    // With 2 columns, "1,2,3,4" yields the rows 1,2 and 3,4. The new Row() below puts the defaults
    // back, so a short row does not inherit from the one before.
    if (endOfRecord || column == columns - 1) {
      append(row);
      row = Row();
      column = 0;
      started = false;
    } else {
      ++column;
    }
  }
  if (started) append(row);
}

struct WakeupRow {
  std::string key;
  std::string value;
  bool SetColumn(int column, const std::string& text) {
    (column == 0 ? key : value) = text.substr(0, kWakeupTextLimit);
    return true;
  }
};

// The rows use -1 for absent, while 0 is a real reading. The all-ones pattern is a NaN, so memcpy
// sets exactly these bits.
float absentAsAllBits(float value) {
  if (value >= 0) return value;
  const std::uint32_t bits = 0xFFFFFFFFu;
  float marked;
  std::memcpy(&marked, &bits, sizeof marked);
  return marked;
}


}  // namespace

bool ParseLeadingDecimal(const std::string& text, double* value) {
  // Not strtod: it follows the locale and takes "nan", "inf" and hex floats, and a NaN
  // passes every range test.
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return false;
  if (text[at] == '+') ++at;
  const char* begin = text.data() + at;
  const char* end = text.data() + text.size();
  const char* p = begin;
  if (p < end && *p == '-') ++p;
  const char* digits = p;
  while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (p < end && *p == '.') ++p;
  while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (p == digits || (p == digits + 1 && *digits == '.')) return false;
  // The exponent joins the number only when a digit follows, so "2em" reads as 2.
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e < end && (*e == '+' || *e == '-')) ++e;
    if (e < end && std::isdigit(static_cast<unsigned char>(*e))) {
      while (e < end && std::isdigit(static_cast<unsigned char>(*e))) ++e;
      p = e;
    }
  }
  double parsed = 0;
  const auto result = std::from_chars(begin, p, parsed, std::chars_format::general);
  // 1e400 ends here with an out-of-range error, and *value keeps what it had.
  if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

bool CKaraokeRow::SetColumn(int column, const std::string& text) {
  std::int32_t value = 0;
  const bool parsed = parseInt32(text, &value);
  if (column == 0) pitch = (parsed && value >= -3) ? value : -3;
  if (column == 1) level = (parsed && value >= -1 && value <= 31) ? value : -1;
  return true;
}

// A bad latitude or longitude refuses the row, while bad or empty values in the next three columns
// become -1, the mark for absent. A line holding just a latitude is kept with the default
// longitude, because column 1 is not set.
bool CLocationRow::SetColumn(int column, const std::string& text) {
  double value = 0;
  const bool parsed = ParseLeadingDecimal(text, &value);
  switch (column) {
    case 0:
      if (!parsed || value < -90 || value > 90) return false;
      latitude = value;
      return true;
    case 1:
      if (!parsed || value < -180 || value >= 180) return false;
      longitude = value;
      return true;
    case 2: altitude = (parsed && value >= 0 && value <= 10000) ? static_cast<float>(value) : -1; return true;
    case 3:
      horizontalAccuracy = (parsed && value >= 0 && value <= 1000) ? static_cast<float>(value) : -1;
      return true;
    case 4:
      verticalAccuracy = (parsed && value >= 0 && value <= 1000) ? static_cast<float>(value) : -1;
      return true;
    default: return true;
  }
}

bool CMotionSensorRow::SetColumn(int column, const std::string& text) {
  if (column < 0 || column >= kMotionColumns) return true;
  std::int32_t value = 0;
  if (!parseInt32(text, &value)) return false;
  // Columns 3 to 8 accept whatever fits 32 bits; 70000 is stored whole and loses its high bits in
  // CopySample, where it becomes 4464.
  if (column <= 1 && (value < -2047 || value > 2048)) return false;
  if (column == 2 && (value < 0 || value > 4095)) return false;
  if (column == 9 && (value < -1 || value > 1024)) return false;
  values[column] = value;
  return true;
}

void CMotionSensorRow::CopySample(std::uint16_t* out) const {
  for (int i = 0; i < kMotionColumns; ++i) out[i] = static_cast<std::uint16_t>(values[i] & 0xFFFF);
}

// Clear and Append take no lock of their own, so they can run under the guard; IsLoaded or
// NextPosition must not be called here, as the mutex is not recursive. The table counts as loaded
// even when the first row was refused and it holds none.
void CLocationTable::Load(CInputStream& in) {
  std::lock_guard<std::mutex> guard(m_mutex);
  Clear();
  m_cursor = 0;
  readRows<CLocationRow>(in, 5, [this](const CLocationRow& row) { Append(row); });
  m_loaded = true;
}

void CLocationTable::Unload() {
  std::lock_guard<std::mutex> guard(m_mutex);
  Clear();
  m_cursor = 0;
  m_loaded = false;
}

int CLocationTable::NextPosition(LocationRecord& record) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // An empty table stops here with -1, which also keeps the modulo below from dividing by zero.
  // With two rows the answers run 0, 1, 0.
  const CLocationRow* row = GetRow(m_cursor);
  if (!row) return -1;
  record.latitude = row->latitude;
  record.longitude = row->longitude;
  record.altitude = absentAsAllBits(row->altitude);
  record.horizontalAccuracy = absentAsAllBits(row->horizontalAccuracy);
  record.verticalAccuracy = absentAsAllBits(row->verticalAccuracy);
  const int index = static_cast<int>(m_cursor);
  m_cursor = (m_cursor + 1) % GetCount();
  return index;
}

std::unique_ptr<CKaraokeTable> ReadKaraokeRows(CInputStream& in) {
  auto table = std::make_unique<CKaraokeTable>();
  readRows<CKaraokeRow>(in, 2, [&table](const CKaraokeRow& row) { table->Append(row); });
  return table;
}

std::unique_ptr<CMotionSensorTable> ReadMotionSensorRows(CInputStream& in) {
  auto table = std::make_unique<CMotionSensorTable>();
  readRows<CMotionSensorRow>(in, kMotionColumns, [&table](const CMotionSensorRow& row) { table->Append(row); });
  return table;
}

std::map<std::string, std::string> ReadWakeupParameters(CInputStream& in) {
  std::map<std::string, std::string> map;
  // A repeated key keeps its last value.
  readRows<WakeupRow>(in, 2, [&map](const WakeupRow& row) { map[row.key] = row.value; });
  return map;
}

bool ReadCsvDataFile(const std::string& path, std::string* bytes) {
  return PsaiHostFileRead(path, PsaiFileKind::kCsvData, bytes, true);
}

std::unique_ptr<CKaraokeTable> LoadKaraokeFile(const std::string& path) {
  std::string bytes;
  if (!ReadCsvDataFile(path, &bytes)) return nullptr;
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  return ReadKaraokeRows(in);
}

std::unique_ptr<CMotionSensorTable> LoadMotionSensorFile(const std::string& path) {
  std::string bytes;
  if (!ReadCsvDataFile(path, &bytes)) return nullptr;
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  return ReadMotionSensorRows(in);
}

CLocationTable& GetLocationTable() {
  static CLocationTable table;
  return table;
}

CLocationTable& LoadLocationFile(const std::string& path) {
  std::string bytes;
  // The bytes are read before Load takes the mutex, so location workers do not wait for the file.
  // The returned reference is the same either way and does not tell whether the file was read.
  if (ReadCsvDataFile(path, &bytes)) {
    CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
    GetLocationTable().Load(in);
  }
  return GetLocationTable();
}

void UnloadLocationFile() { GetLocationTable().Unload(); }

std::string LookUpWakeupParameter(const std::string& path, const std::string& key) {
  std::string bytes;
  if (!ReadCsvDataFile(path, &bytes)) return {};
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  const std::map<std::string, std::string> map = ReadWakeupParameters(in);
  // Keys were cut to 256 bytes on reading, so the wanted key is cut alike; a longer one could not
  // match otherwise.
  const auto it = map.find(key.substr(0, kWakeupTextLimit));
  return it == map.end() ? std::string() : it->second;
}

void CLandmarkRow::Read(CInputStream& in) {
  for (auto& column : m_columns) column.reset();
  bool endOfRecord = false;
  for (int n = 0; !endOfRecord && !in.IsEof(); ++n) {
    std::string field = in.ReadCsvField(&endOfRecord);
    // Fields past the last column are still read, so that the stream stands at the next line's
    // start afterwards.
    if (n < kLandmarkColumnCount) m_columns[n] = std::move(field);
  }
}

std::string CLandmarkRow::GetColumn(int i) const {
  return (i >= 0 && i < kLandmarkColumnCount && m_columns[i]) ? *m_columns[i] : std::string();
}

std::size_t CLandmarkRow::GetColumnLength(int i) const {
  return (i >= 0 && i < kLandmarkColumnCount && m_columns[i]) ? m_columns[i]->size() : 0;
}

void CLandmarkRow::SetColumn(int i, const char* bytes, std::size_t length) {
  if (i < 0 || i >= kLandmarkColumnCount) return;
  // No bytes means unset, so HasName turns false when column 0 gets an empty text.
  // SetColumnFromUtf16 clears the column the same way when the conversion yields nothing.
  if (length == 0 || !bytes) m_columns[i].reset();
  else m_columns[i] = std::string(bytes, length);
}

void CLandmarkRow::SetColumnFromUtf16(int i, const std::u16string& text) {
  const std::string sjis = Utf16ToSjisText(text);
  SetColumn(i, sjis.data(), sjis.size());
}

void CLandmarkRow::WriteAsCsv(COutputStream& out) const {
  for (int i = 0; i < kLandmarkColumnCount; ++i) {
    const std::string text = GetColumn(i);
    // Columns 2 to 6, the ones HasCoordinates looks at, go out bare. Unset columns are written as
    // empty ones, so each row has 24 fields; CLandmarkTable::Write ends the record.
    if (i >= 2 && i <= 6) WriteCsvBare(out, text);
    else WriteCsvQuoted(out, text);
  }
}

bool CLandmarkRow::HasCoordinates() const {
  for (int i = 2; i <= 6; ++i)
    if (GetColumnLength(i)) return true;
  return false;
}

bool CLandmarkRow::HasAddress() const {
  for (int i = 7; i < kLandmarkColumnCount; ++i)
    if (GetColumnLength(i)) return true;
  return false;
}

void CLandmarkTable::Read(CInputStream& in) {
  while (!in.IsEof()) {
    auto row = std::make_unique<CLandmarkRow>(in);
    // Rows without a name are dropped and take no place. Once 20 are held the loop still reads on
    // to the input's end, dropping the rest.
    if (row->HasName() && m_rows.size() < kLandmarkTableCapacity) m_rows.push_back(std::move(row));
  }
}

void CLandmarkTable::Write(COutputStream& out) const {
  for (const auto& row : m_rows) {
    row->WriteAsCsv(out);
    out.EndCsvRecord();
  }
}

bool CLandmarkTable::WriteToFile(const std::string& path) const {
  CStringOutputStream out;
  Write(out);
  return ReplaceFileThroughScratch(path, out.Text(), PsaiFileKind::kCsvData);
}

bool CLandmarkTable::Add(std::unique_ptr<CLandmarkRow>& row) {
  if (!row || m_rows.size() >= kLandmarkTableCapacity) return false;
  // The row is moved from only here, so a refused one stays with the caller and an accepted one
  // leaves the caller's pointer null.
  m_rows.push_back(std::move(row));
  return true;
}

}  // namespace pim
