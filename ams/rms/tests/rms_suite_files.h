// Builds a suite's three files in the layout the layer reads: store table {header
// word 0, garbage count; 94-byte entries, first word negative when free}, index
// {16-byte entries, word 1 negative when free, word 2 offset, word 3 length}, data.
#pragma once

#include <string>

#include "ams/rms/tests/rms_test_folder.h"

namespace rms_test {

struct IndexEntry {
  std::int32_t store, record, offset, length;
};

inline Bytes storeTable(std::int32_t garbage, const std::vector<std::int32_t>& storeIds) {
  Bytes table;
  putBig(table, 0x51524d53);
  putBig(table, garbage);
  for (std::int32_t id : storeIds) {
    putBig(table, id);
    for (int i = 4; i < 94; ++i) table.push_back(static_cast<std::uint8_t>(id * 31 + i));
  }
  return table;
}

inline Bytes indexTable(const std::vector<IndexEntry>& entries) {
  Bytes index;
  for (const IndexEntry& e : entries) {
    putBig(index, e.store);
    putBig(index, e.record);
    putBig(index, e.offset);
    putBig(index, e.length);
  }
  return index;
}

inline Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

}  // namespace rms_test
