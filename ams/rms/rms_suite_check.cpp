// The check of a suite's store table and index against each other and the data file,
// before the record-store classes use them (a compaction keeps narrower checks of its
// own: whole entries, records inside the data file, no overlap where it moves data in
// place). The files carry
// no checksum; what their structure allows is checked: the lengths are whole entries, a
// free entry says -1, a live record belongs to a live store, has an id that store gave
// out, lies inside the data file and shares none of its bytes with another record, and
// the bytes no live entry takes are no more than the garbage count (which counts every
// byte freed since the last compaction, and more in files of earlier builds).
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ams/rms/rms_internal.h"

namespace {

constexpr std::int32_t kFree = -1;

struct LiveStore {
  std::int32_t id;
  std::int32_t nextRecordId;
};

struct StoreTable {
  std::int32_t garbage = 0;
  std::vector<LiveStore> live;  // sorted by id, so that each index entry finds its store in log time
};

// Reads a whole suite file; false when it cannot be opened or read.
bool readSuiteFile(const std::string& prefix, std::int32_t type, std::vector<std::uint8_t>& bytes) {
  RkFileHandleId file = rms::openFile(rms::suiteFileName(prefix, type), RK_FILE_MODE_READ);
  if (file < 0) return false;
  std::int32_t size = RkFileSeek(file, 0, RK_FILE_SEEK_END);
  bytes.resize(static_cast<std::size_t>(std::max(size, 0)));
  bool read = size >= 0 && rms::readExactlyAt(file, 0, bytes.data(), size);
  RkFileClose(file);
  return read;
}

std::string checkStores(const std::vector<std::uint8_t>& table, StoreTable& stores) {
  if (table.size() < 8 || (table.size() - 8) % rms::kStoreEntrySize) {
    return std::string("the store table's length ").append(std::to_string(table.size())).append(" is not whole entries");
  }
  std::int32_t nextStoreId = rms::getBigWord(&table[0]);
  stores.garbage = rms::getBigWord(&table[4]);
  if (nextStoreId < 0 || stores.garbage < 0) return "the store table's header is out of range";
  std::set<std::int32_t> ids;
  std::set<std::vector<std::uint8_t>> names;
  for (std::size_t at = 8, slot = 0; at < table.size(); at += rms::kStoreEntrySize, ++slot) {
    const std::uint8_t* entry = &table[at];
    std::int32_t id = rms::getBigWord(entry);
    if (id == kFree) continue;
    std::string which = "store entry " + std::to_string(slot);
    std::int32_t nameLength = entry[22] << 8 | entry[23];
    if (id < 0 || id >= nextStoreId) return which + " has the id " + std::to_string(id);
    if (rms::getBigWord(entry + 4) < 1 || nameLength > 32 || (entry[20] & 0xFE) || (entry[21] & 0xFE))
      return which + " is out of range";
    if (!ids.insert(id).second || !names.insert({entry + 24, entry + 24 + 2 * nameLength}).second)
      return which + " repeats an id or a name";
    stores.live.push_back({id, rms::getBigWord(entry + 4)});
  }
  std::sort(stores.live.begin(), stores.live.end(), [](const LiveStore& a, const LiveStore& b) { return a.id < b.id; });
  return "";
}

const LiveStore* findStore(const StoreTable& stores, std::int32_t id) {
  auto at = std::lower_bound(stores.live.begin(), stores.live.end(), id,
                             [](const LiveStore& s, std::int32_t wanted) { return s.id < wanted; });
  return at != stores.live.end() && at->id == id ? &*at : nullptr;
}

// Adds up the bytes the live records take; "" when every record is sound.
std::string checkRecords(const std::vector<std::uint8_t>& index, std::int64_t dataLength, const StoreTable& stores,
                         std::int64_t& liveBytes) {
  if (index.size() % rms::kIndexEntrySize) {
    return std::string("the index's length ").append(std::to_string(index.size())).append(" is not whole entries");
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> ids;     // (store, record)
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;  // (offset, end)
  for (std::size_t at = 0, slot = 0; at < index.size(); at += rms::kIndexEntrySize, ++slot) {
    const std::uint8_t* entry = &index[at];
    std::int32_t store = rms::getBigWord(entry), record = rms::getBigWord(entry + 4);
    std::int32_t offset = rms::getBigWord(entry + 8), length = rms::getBigWord(entry + 12);
    if (record == kFree) continue;
    std::string which = "index entry " + std::to_string(slot);
    const LiveStore* owner = findStore(stores, store);
    if (!owner || record < 1 || record >= owner->nextRecordId)
      return which + " names no record of a store";
    if (offset < 0 || length < 0 || std::int64_t(offset) + length > dataLength)
      return which + " lies outside the data file";
    ids.push_back({store, record});
    if (length > 0) ranges.push_back({offset, std::int64_t(offset) + length});
    liveBytes += rms::kIndexEntrySize + length;
  }
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return "two index entries name one record";
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first < ranges[i - 1].second) return "two records share bytes of the data file";
  }
  return "";
}

}  // namespace

namespace rms {

std::string suiteDamage(const std::string& prefix) {
  std::vector<std::uint8_t> table, index;
  if (!readSuiteFile(prefix, 0, table) || !readSuiteFile(prefix, 1, index)) return "";  // the open reports it
  RkFileHandleId dataFile = openFile(suiteFileName(prefix, 2), RK_FILE_MODE_READ);
  if (dataFile < 0) return "";
  std::int64_t dataLength = RkFileSeek(dataFile, 0, RK_FILE_SEEK_END);
  RkFileClose(dataFile);
  if (table.empty()) return index.empty() && dataLength == 0 ? "" : "the store table is empty";
  StoreTable stores;
  std::string damage = checkStores(table, stores);
  std::int64_t liveBytes = 0;
  if (damage.empty()) damage = checkRecords(index, dataLength, stores, liveBytes);
  if (!damage.empty()) return damage;
  std::int64_t unused = std::int64_t(table.size()) - 8 - kStoreEntrySize * std::int64_t(stores.live.size()) +
                        std::int64_t(index.size()) + dataLength - liveBytes;
  if (unused > stores.garbage) {
    return std::string("the files hold ")
        .append(std::to_string(unused))
        .append(" unused bytes, the garbage count ")
        .append(std::to_string(stores.garbage));
  }
  return "";
}

}  // namespace rms
