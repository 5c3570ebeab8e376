// The five PSAI resource pools. A pool hands out small integer ids (slot indexes,
// lowest free first), checks every id that comes back and can reclaim all its
// resources at once; the virtual platform empties every pool at power on and off.
//
// The pools are built together on first use, in the order events, threads, memory,
// timers, mutexes (the order they are emptied in), and are never destroyed: threads
// may still use them while the process exits.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class PsaiResourcePool {
 public:
  PsaiResourcePool(const char* name, std::int32_t slotCount);
  explicit PsaiResourcePool(const char* name);  // no slots (the memory pool)
  virtual void destroyResource(void* item);
  virtual ~PsaiResourcePool();
  virtual void releaseAllResources();
  virtual std::int32_t setResource(std::int32_t index, void* item);
  // The new used count, or -1 when the slot was not in use. The item is not destroyed.
  virtual std::int32_t releaseResource(std::int32_t index);

  std::int32_t getResource();                 // a free slot index, or -1
  void* findResource(std::int32_t index);     // the item of a slot in use, else null
  std::int32_t getCapacity();
  std::int32_t getUsed();
  const std::string& name() const { return name_; }
  std::recursive_mutex& lock() { return lock_; }

 protected:
  struct Slot {
    std::uint8_t inUse = 0;
    void* item = nullptr;
  };

  std::recursive_mutex lock_;
  std::string name_;
  std::vector<Slot> slots_;
  std::int32_t used_ = 0;
  std::int32_t capacity_ = 0;
};

PsaiResourcePool& PsaiEventPool();   // "PsaiEvent", 40 slots
PsaiResourcePool& PsaiThreadPool();  // "PsaiThread", 55 slots
PsaiResourcePool& PsaiMemoryPool();  // "PsaiMemory", 64 MiB budget
PsaiResourcePool& PsaiTimerPool();   // "PsaiTimer", 40 slots
PsaiResourcePool& PsaiMutexPool();   // "PsaiMutex", 70 slots

// Every pool, in construction order.
const std::vector<PsaiResourcePool*>& PsaiPoolList();

void PsaiEmptyAllPools();
void PsaiEmptyAllPoolsLocked();
