// The CSV files that the developer prepares for the handset's emulations: karaoke pitch
// samples, positions, motion-sensor postures and wake-up parameters, and the rows of the
// landmark file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CInputStream;
class COutputStream;

namespace pim {

// The leading decimal number of a field ("35.5", "-1e3", " 12abc"), read the same in every
// locale; false for no number or one that is not finite.
bool ParseLeadingDecimal(const std::string& text, double* value);

struct CKaraokeRow {
  std::int32_t pitch = -3;
  std::int32_t level = -1;
  // Out-of-range values become the defaults; always accepted.
  bool SetColumn(int column, const std::string& text);
};

struct CLocationRow {
  double latitude = 35.6552;
  double longitude = 139.7486;
  float altitude = -1;
  float horizontalAccuracy = -1;
  float verticalAccuracy = -1;
  // False for a latitude or longitude out of range, which ends the load.
  bool SetColumn(int column, const std::string& text);
};

struct CMotionSensorRow {
  std::int32_t values[10] = {};
  // False for a value out of its column's range, which ends the load.
  bool SetColumn(int column, const std::string& text);
  // The low 16 bits of each column, the sample the motion sensor takes.
  void CopySample(std::uint16_t* out) const;
};

template <typename Row>
class CCsvTable {
public:
  virtual ~CCsvTable() = default;
  const Row* GetRow(std::size_t index) const { return index < m_rows.size() ? &m_rows[index] : nullptr; }
  std::size_t GetCount() const { return m_rows.size(); }
  void Append(const Row& row) { m_rows.push_back(row); }
  void Clear() { m_rows.clear(); }

private:
  std::vector<Row> m_rows;
};

using CKaraokeTable = CCsvTable<CKaraokeRow>;
using CMotionSensorTable = CCsvTable<CMotionSensorRow>;

// The location emulation's position record.
#pragma pack(push, 4)
struct LocationRecord {
  std::uint32_t reserved;
  double latitude;
  double longitude;
  float altitude;  // absent values have all 32 bits set
  float horizontalAccuracy;
  float verticalAccuracy;
};
#pragma pack(pop)
static_assert(sizeof(LocationRecord) == 32);

// Loaded on the VM thread while location workers take positions: every operation here
// holds the table's mutex.
class CLocationTable : public CCsvTable<CLocationRow> {
public:
  // Replaces the rows by those of the stream.
  void Load(CInputStream& in);
  void Unload();
  bool IsLoaded() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_loaded;
  }
  // Copies the row at the cursor and moves on, wrapping; -1 (record untouched) when none.
  int NextPosition(LocationRecord& record);

private:
  std::mutex m_mutex;
  bool m_loaded = false;
  std::size_t m_cursor = 0;
};

// Rows from a stream; the loaders below open their files with these.
std::unique_ptr<CKaraokeTable> ReadKaraokeRows(CInputStream& in);
std::unique_ptr<CMotionSensorTable> ReadMotionSensorRows(CInputStream& in);
std::map<std::string, std::string> ReadWakeupParameters(CInputStream& in);

// The whole CSV data file at a host path, through the one opener (host_file_open.h); a
// missing one is created empty. False when it cannot be read or is refused.
bool ReadCsvDataFile(const std::string& path, std::string* bytes);

// The files by host path, read as ReadCsvDataFile reads them; null when the file cannot be
// read.
std::unique_ptr<CKaraokeTable> LoadKaraokeFile(const std::string& path);
std::unique_ptr<CMotionSensorTable> LoadMotionSensorFile(const std::string& path);
// The process-wide location table, loaded from the file (left as it was when the file
// cannot be read).
CLocationTable& LoadLocationFile(const std::string& path);
void UnloadLocationFile();
CLocationTable& GetLocationTable();
// Reads the wake-up file again and answers the key's value; empty when it is absent.
std::string LookUpWakeupParameter(const std::string& path, const std::string& key);

constexpr int kLandmarkColumnCount = 24;
constexpr std::size_t kLandmarkTableCapacity = 20;

class CLandmarkRow {
public:
  CLandmarkRow() = default;
  explicit CLandmarkRow(CInputStream& in) { Read(in); }
  virtual ~CLandmarkRow() = default;

  // One line; fields after the 24th are dropped.
  void Read(CInputStream& in);
  std::string GetColumn(int i) const;
  std::size_t GetColumnLength(int i) const;
  void SetColumn(int i, const char* bytes, std::size_t length);
  void SetColumnFromUtf16(int i, const std::u16string& text);
  void WriteAsCsv(COutputStream& out) const;
  bool HasName() const { return GetColumnLength(0) > 0; }
  bool HasCoordinates() const;
  bool HasAddress() const;

private:
  std::optional<std::string> m_columns[kLandmarkColumnCount];
};

class CLandmarkTable {
public:
  virtual ~CLandmarkTable() = default;
  void Read(CInputStream& in);
  void Write(COutputStream& out) const;
  // Through a scratch file renamed over the landmark file; false when that fails.
  bool WriteToFile(const std::string& path) const;
  CLandmarkRow* GetRow(std::size_t i) const { return i < m_rows.size() ? m_rows[i].get() : nullptr; }
  std::size_t GetCount() const { return m_rows.size(); }
  // Takes the row when there is room (true); otherwise the caller keeps it.
  bool Add(std::unique_ptr<CLandmarkRow>& row);

private:
  std::vector<std::unique_ptr<CLandmarkRow>> m_rows;
};

}  // namespace pim
