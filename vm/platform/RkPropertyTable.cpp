// The added-property table (see RkPropertyTable.h), in PSAI memory.
#include "vm/platform/RkPropertyTable.h"

#include <cstring>
#include <mutex>

#include "vm/platform/Psai.h"

namespace quor {

namespace {

struct Pair {
  const char* name;
  const char* value;
};

// The platform's start fills the table on its own thread, the networking services put
// into it when they start, and the VM thread reads it.
std::mutex tableMutex;
Pair* pairs = nullptr;
std::int32_t count = 0, capacity = 0;

void freeTable() {
  if (pairs) PsaiMemoryFree(pairs);
  pairs = nullptr;
  count = capacity = 0;
}

std::int32_t put(const char* name, const char* value) {
  if (count == capacity) {
    // Grows by one pair; a failed allocation is reported, never stored out of bounds.
    auto* grown = static_cast<Pair*>(PsaiMemoryAlloc(static_cast<std::size_t>(count + 1) * sizeof(Pair)));
    if (!grown) return -1;
    if (pairs) {
      std::memcpy(grown, pairs, static_cast<std::size_t>(count) * sizeof(Pair));
      PsaiMemoryFree(pairs);
    }
    pairs = grown;
    capacity = count + 1;
  }
  pairs[count++] = Pair{name, value};
  return 0;
}

}  // namespace

std::int32_t RkPropertyTableInitialize() {
  std::lock_guard<std::mutex> lock(tableMutex);
  freeTable();
  pairs = static_cast<Pair*>(PsaiMemoryAlloc(32 * sizeof(Pair)));
  if (!pairs) return -1;
  capacity = 32;
  static const Pair kDefaults[] = {{"cvcl.system.wakeupmode", "1"},           {"cvcl.system.silentmode", "0"},
                                   {"cvcl.system.javasettingvolume", "3"},    {"cvcl.system.javasettingvibration", "0"},
                                   {"quor.system.push_history", "true"},      {"quor.system.resumemode", "0"},
                                   {"quor.network.configuration", "0"}};
  for (const Pair& p : kDefaults) put(p.name, p.value);
  return 0;
}

void RkPropertyTableFinalize() {
  std::lock_guard<std::mutex> lock(tableMutex);
  freeTable();
}

std::int32_t RkPropertyPut(const char* name, const char* value) {
  if (!name || !value) return -1;
  std::lock_guard<std::mutex> lock(tableMutex);
  return put(name, value);
}

const char* RkPropertyTableLookup(const char* key) {
  if (!key) return nullptr;
  std::lock_guard<std::mutex> lock(tableMutex);
  for (std::int32_t i = 0; i < count; ++i)
    if (std::strncmp(key, pairs[i].name, std::strlen(pairs[i].name)) == 0) return pairs[i].value;
  return nullptr;
}

std::int32_t RkPropertyTableCount() {
  std::lock_guard<std::mutex> lock(tableMutex);
  return count;
}

}  // namespace quor
