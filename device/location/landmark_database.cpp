// The landmark store and the landmark file (see landmark_database.h).
#include "device/location/landmark_database.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <list>
#include <memory>
#include <stdexcept>

#include "device/pim/csvdata/csv_tables.h"
#include "device/pim/codec/string_output_stream.h"
#include "device/pim/codec/utf16_text.h"
#include "input_streams.h"
#include "interp/charset/sjis_mapping.h"
#include "settings/project_data.h"
#include "vm/platform/host_file_open.h"
#include "vm/platform/log/emu_log.h"
#include "vm/platform/log/trace_tag.h"
#include "vm/platform/whole_files.h"

namespace quor::location {

namespace {

constexpr int kNameColumn = 0, kDescriptionColumn = 1, kFirstNumberColumn = 2, kFirstAddressColumn = 7;
// Characters (UTF-16 units) kept of each text column when the file is read.
constexpr std::size_t kColumnLimits[pim::kLandmarkColumnCount] = {
    40, 64, 0, 0, 0, 0, 0, 20, 30, 10, 40, 40, 30, 25, 20, 20, 20, 20, 20, 20, 20, 20, 1024, 40};

struct LandmarkStore {
  std::int32_t handle = 0;
  std::string path;
  std::list<LandmarkRecord> landmarks;  // file order
  bool refused = false;                 // the last load's file was refused
};

std::unique_ptr<LandmarkStore> openStore;
std::int32_t nextStoreHandle = 1;

std::string projectLandmarkPath() {
  CProjectData* project = GetCurrentProject();
  return project ? project->GetPath(kPathLandmark) : std::string();
}

std::string (*landmarkPath)() = &projectLandmarkPath;

LandmarkStore* storeOf(std::int32_t handle) {
  return openStore && openStore->handle == handle && handle != 0 && handle != -1 ? openStore.get() : nullptr;
}

// Runs an operation under its trace tag: failures (and exceptions) give -2 and an ERROR line.
template <typename Operation>
std::int32_t traced(const char* name, Operation operation) {
  CTraceTag tag(0, name, __FILE__, __LINE__);
  std::int32_t result;
  try {
    result = operation();
  } catch (const std::exception&) {
    result = -2;
  }
  tag.Set(result, __FILE__, __LINE__);
  tag.Trace(__FILE__, __LINE__);
  return tag.value();
}

std::u16string columnText(const pim::CLandmarkRow& row, int column) {
  std::u16string text = pim::SjisToUtf16Text(row.GetColumn(column));
  if (text.size() > kColumnLimits[column]) text.resize(kColumnLimits[column]);
  return text;
}

double columnNumber(const pim::CLandmarkRow& row, int column) {
  double value = 0;
  return pim::ParseLeadingDecimal(row.GetColumn(column), &value) ? value : 0;
}

// Altitude and accuracies: an empty field is an unknown value (written so from NaN), not 0,
// which would read as exact.
float columnMeasure(const pim::CLandmarkRow& row, int column) {
  if (row.GetColumnLength(column) == 0) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(columnNumber(row, column));
}

// The address texts' names in a refusal, each with its AddressInfo constant.
constexpr const char* kAddressNames[kAddressFieldCount] = {
    "extension (AddressInfo.EXTENSION)",     "street (AddressInfo.STREET)",
    "postal code (AddressInfo.POSTAL_CODE)", "city (AddressInfo.CITY)",
    "county (AddressInfo.COUNTY)",           "state (AddressInfo.STATE)",
    "country (AddressInfo.COUNTRY)",         "country code (AddressInfo.COUNTRY_CODE)",
    "district (AddressInfo.DISTRICT)",       "building name (AddressInfo.BUILDING_NAME)",
    "building floor (AddressInfo.BUILDING_FLOOR)", "building room (AddressInfo.BUILDING_ROOM)",
    "building zone (AddressInfo.BUILDING_ZONE)",   "crossing 1 (AddressInfo.CROSSING1)",
    "crossing 2 (AddressInfo.CROSSING2)",    "URL (AddressInfo.URL)",
    "phone number (AddressInfo.PHONE_NUMBER)"};

const char* columnName(int column) {
  return column == kNameColumn ? "name" : column == kDescriptionColumn ? "description" : kAddressNames[column - kFirstAddressColumn];
}

std::string lastRefusal;

bool inShiftJis(const std::u16string& text) { return pim::SjisToUtf16Text(pim::Utf16ToSjisText(text)) == text; }

// Why the file cannot keep the text as it is, or empty: over its column's limit, or a
// character that Shift_JIS lacks (the first one named by its code point).
std::string textRefusal(const std::u16string& text, int column) {
  std::string field = std::string("the ") + columnName(column);
  if (text.size() > kColumnLimits[column])
    return field + " has " + std::to_string(text.size()) + " characters, more than the " +
           std::to_string(kColumnLimits[column]) + " the landmark store keeps";
  if (inShiftJis(text)) return {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t units = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() ? 2 : 1;
    std::u16string character = text.substr(i, units);
    if (inShiftJis(character)) {
      i += units - 1;
      continue;
    }
    std::uint32_t point =
        units == 2 ? 0x10000 + ((character[0] - 0xD800u) << 10) + (character[1] - 0xDC00u) : character[0];
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
    return field + " holds " + code + " at character " + std::to_string(i + 1) +
           ", which is not a Shift_JIS character (the landmark store keeps Shift_JIS characters only)";
  }
  return field + " holds characters that are not Shift_JIS (the landmark store keeps Shift_JIS characters only)";
}

// Shift_JIS by its structure: single bytes below 0x80 and halfwidth kana, each lead byte
// followed by a trail byte.
bool isShiftJis(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80 || isSjisHalfwidthKana(byte)) continue;
    if (!isSjisLeadByte(byte) || i + 1 == text.size()) return false;
    if (!isSjisTrailByte(static_cast<unsigned char>(text[++i]))) return false;
  }
  return true;
}

// What of the file the landmark reader cannot take as it is, or empty: a text field
// holding bytes that are not Shift_JIS, which it would load as other characters and the
// next save would write back changed. The line (counted from 1) and the field are named.
std::string unreadablePart(const std::string& bytes) {
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  int column = 0;
  std::int64_t recordStart = 0;
  while (!in.IsEof()) {
    bool endOfRecord = false;
    const std::string field = in.ReadCsvField(&endOfRecord);
    const bool text = column == kNameColumn || column == kDescriptionColumn ||
                      (column >= kFirstAddressColumn && column < pim::kLandmarkColumnCount);
    if (text && !isShiftJis(field)) {
      const auto line = 1 + std::count(bytes.begin(), bytes.begin() + recordStart, '\n');
      return "line " + std::to_string(line) + ": the " + columnName(column) +
             " holds bytes that are not Shift_JIS text";
    }
    if (endOfRecord) {
      column = 0;
      recordStart = in.Tell();
    } else {
      ++column;
    }
  }
  return {};
}

LandmarkRecord recordOf(const pim::CLandmarkRow& row) {
  LandmarkRecord record;
  record.name = columnText(row, kNameColumn);
  record.description = columnText(row, kDescriptionColumn);
  if (row.HasCoordinates()) {
    CoordinatesBlock& c = record.coordinates;
    c.latitude = columnNumber(row, 2);
    c.longitude = columnNumber(row, 3);
    c.altitude = columnMeasure(row, 4);
    c.horizontalAccuracy = columnMeasure(row, 5);
    c.verticalAccuracy = columnMeasure(row, 6);
    // Coordinates no Java object may hold are dropped rather than handed on.
    c.present = std::fabs(c.latitude) <= 90 && c.longitude >= -180 && c.longitude < 180 ? 1 : 0;
  }
  if (row.HasAddress()) {
    record.address.present = 1;
    for (int i = 0; i < kAddressFieldCount; ++i) record.address.fields[i] = columnText(row, kFirstAddressColumn + i);
  }
  return record;
}

std::string formatNumber(double value, int decimals) {
  if (!std::isfinite(value)) return {};  // unknown: an empty field, read back as unknown
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

void setText(pim::CLandmarkRow& row, int column, const std::u16string& text) {
  row.SetColumnFromUtf16(column, text);
}

void setNumber(pim::CLandmarkRow& row, int column, double value, int decimals) {
  std::string text = formatNumber(value, decimals);
  row.SetColumn(column, text.data(), text.size());
}

std::unique_ptr<pim::CLandmarkRow> rowOf(const LandmarkRecord& record) {
  auto row = std::make_unique<pim::CLandmarkRow>();
  setText(*row, kNameColumn, record.name);
  setText(*row, kDescriptionColumn, record.description);
  if (record.coordinates.present) {
    const CoordinatesBlock& c = record.coordinates;
    setNumber(*row, 2, c.latitude, 7);
    setNumber(*row, 3, c.longitude, 7);
    setNumber(*row, 4, c.altitude, 2);
    setNumber(*row, 5, c.horizontalAccuracy, 2);
    setNumber(*row, 6, c.verticalAccuracy, 2);
  }
  if (record.address.present)
    for (int i = 0; i < kAddressFieldCount; ++i) setText(*row, kFirstAddressColumn + i, record.address.fields[i]);
  return row;
}

// A copy with only what the file can keep: an address without its present flag is none.
LandmarkRecord copyOf(const LandmarkRecord& landmark) {
  LandmarkRecord copy = landmark;
  if (!copy.address.present)
    for (auto& field : copy.address.fields) field.clear();
  return copy;
}

// A write refused by a read-only folder or file system (the scratch file beside the
// landmark file could not be created), as opposed to one that failed on its way.
bool readOnlyFolder(int error, bool scratchCreated) {
  return !scratchCreated && (error == EACCES || error == EPERM || error == EROFS);
}

// Rewrites the whole file: 0, or kLandmarkNotWritten when the file could not be replaced
// (a full disk, a size limit, a refused file), with lastRefusal naming the file and the
// cause. A file the developer made read-only (or its folder) keeps the change in memory
// only (0), as a landmark file that cannot be opened for writing does.
std::int32_t flush(LandmarkStore& store) {
  return traced("ldb_flush", [&] {
    if (store.path.empty()) return -2;
    const bool readOnly = ::access(store.path.c_str(), W_OK) != 0 && errno == EACCES;
    pim::CLandmarkTable table;
    for (const LandmarkRecord& landmark : store.landmarks) {
      std::unique_ptr<pim::CLandmarkRow> row = rowOf(landmark);
      table.Add(row);
    }
    pim::CStringOutputStream out;
    table.Write(out);
    bool created = false;
    const int error = readOnly ? EACCES
                               : PsaiReplaceHostFile(store.path, store.path + ".swp", out.Text(),
                                                     PsaiFileKind::kCsvData, 0644, &created);
    if (error == 0) return 0;
    if (readOnly || readOnlyFolder(error, created)) {
      EmuLogInfo(__FILE__, __LINE__, "landmark file %s is read-only: the change is kept in memory only",
                 store.path.c_str());
      return 0;
    }
    lastRefusal = "cannot write " + store.path + ": " + PsaiHostFileFailure(error);
    return kLandmarkNotWritten;
  });
}

std::list<LandmarkRecord>::iterator at(LandmarkStore& store, std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(store.landmarks.size())) return store.landmarks.end();
  auto it = store.landmarks.begin();
  std::advance(it, index);
  return it;
}

}  // namespace

void SetLandmarkFileSource(std::string (*path)()) { landmarkPath = path ? path : &projectLandmarkPath; }

std::int32_t RkLocationOpenLandmarkStore(const std::u16string&) {
  if (openStore) return -1;
  auto store = std::make_unique<LandmarkStore>();
  store->handle = nextStoreHandle;
  nextStoreHandle = nextStoreHandle >= 0x3FFFFFFF ? 1 : nextStoreHandle + 1;
  store->path = landmarkPath();
  openStore = std::move(store);
  return openStore->handle;
}

void RkLocationCloseLandmarkStore(std::int32_t handle) {
  if (storeOf(handle)) openStore.reset();
}

std::int32_t RkLocationLandmarkStoreBeginGetData(std::int32_t handle) {
  LandmarkStore* store = storeOf(handle);
  if (!store) return -2;
  return traced("ldb_beginGetData", [&] {
    store->landmarks.clear();
    std::string bytes;
    store->refused = false;
    if (store->path.empty()) return -2;
    lastRefusal.clear();
    if (!pim::ReadCsvDataFile(store->path, &bytes)) {
      const char* refusal = PsaiHostFileRefusal(errno);
      store->refused = refusal != nullptr;
      if (refusal) lastRefusal = store->path + ": " + refusal;
      return store->refused ? kLandmarkFileRefused : -2;
    }
    // Never loaded, so never written over: the file stays as the developer made it.
    if (const std::string unreadable = unreadablePart(bytes); !unreadable.empty()) {
      lastRefusal = store->path + ": " + unreadable;
      EmuLogError(__FILE__, __LINE__, "cannot read %s", lastRefusal.c_str());
      store->refused = true;
      return kLandmarkFileRefused;
    }
    CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
    pim::CLandmarkTable table;
    table.Read(in);
    for (std::size_t i = 0; i < table.GetCount(); ++i) store->landmarks.push_back(recordOf(*table.GetRow(i)));
    return 0;
  });
}

std::int32_t RkLocationGetNumLandmarks(std::int32_t handle) {
  LandmarkStore* store = storeOf(handle);
  if (!store) return 0;
  return traced("ldb_getNumLandmarks", [&] { return static_cast<std::int32_t>(store->landmarks.size()); });
}

std::int32_t RkLocationGetLandmark(std::int32_t handle, std::int32_t index, LandmarkRecord* out) {
  LandmarkStore* store = storeOf(handle);
  if (!store || !out) return -2;
  return traced("ldb_getLandmark", [&] {
    auto it = at(*store, index);
    if (it == store->landmarks.end()) return -2;
    *out = *it;
    return 0;
  });
}

std::string LandmarkRefusal(const LandmarkRecord& landmark) {
  if (landmark.name.empty()) return "the name is empty (a landmark needs a name)";
  std::string refusal = textRefusal(landmark.name, kNameColumn);
  if (refusal.empty()) refusal = textRefusal(landmark.description, kDescriptionColumn);
  if (landmark.address.present)
    for (int i = 0; i < kAddressFieldCount && refusal.empty(); ++i)
      refusal = textRefusal(landmark.address.fields[i], kFirstAddressColumn + i);
  return refusal;
}

bool LandmarkFileKeeps(const LandmarkRecord& landmark) { return LandmarkRefusal(landmark).empty(); }

const std::string& LastLandmarkRefusal() { return lastRefusal; }

std::int32_t RkLocationAddLandmark(std::int32_t handle, const LandmarkRecord& landmark) {
  LandmarkStore* store = storeOf(handle);
  if (!store) return -2;
  lastRefusal.clear();
  return traced("ldb_addLandmark", [&] {
    if (store->refused || store->landmarks.size() >= kLandmarkCapacity) return -2;
    lastRefusal = LandmarkRefusal(landmark);
    if (!lastRefusal.empty()) return kLandmarkNotKept;
    store->landmarks.push_back(copyOf(landmark));
    std::int32_t result = flush(*store);
    if (result != 0) store->landmarks.pop_back();
    return result;
  });
}

std::int32_t RkLocationUpdateLandmark(std::int32_t handle, std::int32_t index, const LandmarkRecord& landmark) {
  LandmarkStore* store = storeOf(handle);
  if (!store) return -2;
  lastRefusal.clear();
  return traced("ldb_updateLandmark", [&] {
    auto it = at(*store, index);
    if (store->refused || it == store->landmarks.end()) return -2;
    lastRefusal = LandmarkRefusal(landmark);
    if (!lastRefusal.empty()) return kLandmarkNotKept;
    LandmarkRecord previous = std::move(*it);
    *it = copyOf(landmark);
    std::int32_t result = flush(*store);
    if (result != 0) *it = std::move(previous);
    return result;
  });
}

std::int32_t RkLocationDeleteLandmark(std::int32_t handle, std::int32_t index) {
  LandmarkStore* store = storeOf(handle);
  if (!store) return -2;
  lastRefusal.clear();
  return traced("ldb_deleteLandmark", [&] {
    auto it = at(*store, index);
    if (store->refused || it == store->landmarks.end()) return -2;
    LandmarkRecord removed = std::move(*it);
    auto next = store->landmarks.erase(it);
    std::int32_t result = flush(*store);
    if (result != 0) store->landmarks.insert(next, std::move(removed));
    return result;
  });
}

std::int32_t RkLocationGetLandmarkStoreCount() { return 0; }
std::int32_t RkLocationGetLandmarkStoreName(std::int32_t) { return -2; }

void LandmarkStoreCloseAll() { openStore.reset(); }

}  // namespace quor::location
