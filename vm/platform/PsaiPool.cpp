/*
 * Keeps the slot tables behind PSAI ids and the list of all pools. A resource is made in two
 * steps, reserving a slot and then storing its item, and an id is the slot's index. Each pool has
 * one recursive lock, taken by its own methods and open to callers that must join several steps
 * into one. Asking for one pool builds all five, and each constructor enters its pool in the list
 * that the emptying functions walk.
 */
#include "vm/platform/PsaiPool.h"

#include "vm/platform/PsaiPoolKinds.h"

namespace {

// Made on first use, so it exists before the first pool constructor registers itself.
std::vector<PsaiResourcePool*>& poolList() {
  static auto* list = new std::vector<PsaiResourcePool*>;
  return *list;
}

// Builds the pools in their fixed order the first time any of them is asked for.
struct PsaiPools {
  // Members are initialised in the order they are declared, so moving one of these lines changes
  // the order in which the pools are built and emptied.
  PsaiResourcePool* event = psaiMakeEventPool();
  PsaiResourcePool* thread = psaiMakeThreadPool();
  PsaiResourcePool* memory = psaiMakeMemoryPool();
  PsaiResourcePool* timer = psaiMakeTimerPool();
  PsaiResourcePool* mutex = psaiMakeMutexPool();
};

// The language runs this initialisation once even when threads race for it. A pool's constructor
// must not ask for a pool, as that would enter the initialisation again.
PsaiPools& pools() {
  static auto* instance = new PsaiPools;  // never destroyed
  return *instance;
}

}  // namespace

PsaiResourcePool::PsaiResourcePool(const char* name, std::int32_t slotCount)
    : name_(name), slots_(static_cast<std::size_t>(slotCount)), capacity_(slotCount) {
  poolList().push_back(this);
}

PsaiResourcePool::PsaiResourcePool(const char* name) : name_(name) { poolList().push_back(this); }

PsaiResourcePool::~PsaiResourcePool() {
  auto& list = poolList();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == this) {
      list.erase(it);
      break;
    }
  }
}

void PsaiResourcePool::destroyResource(void*) {}

void PsaiResourcePool::releaseAllResources() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (Slot& slot : slots_) {
    // The item can be null when a slot was reserved but not filled yet, so overrides must accept
    // that.
    if (slot.inUse) destroyResource(slot.item);
    slot = Slot{};
  }
  used_ = 0;
}

// An index out of range is ignored and still answers 0, so the result does not tell whether the
// item was stored.
std::int32_t PsaiResourcePool::setResource(std::int32_t index, void* item) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (index >= 0 && index < capacity_) slots_[static_cast<std::size_t>(index)].item = item;
  return 0;
}

std::int32_t PsaiResourcePool::releaseResource(std::int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (index < 0 || index >= capacity_ || !slots_[static_cast<std::size_t>(index)].inUse) return -1;
  slots_[static_cast<std::size_t>(index)] = Slot{};
  return --used_;
}

std::int32_t PsaiResourcePool::getResource() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The first test serves pools without slots, whose capacity is not a slot count.
  if (slots_.empty() || used_ == capacity_) return -1;
  // With slots 0 to 2 in use and 1 released, the next call returns 1 again. Ids are therefore
  // reused at once, and an old id may find a newer resource.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].inUse) {
      slots_[i].inUse = 1;
      ++used_;
      return static_cast<std::int32_t>(i);
    }
  }
  return -1;
}

// The lock ends with this call; a caller that goes on to use the item must hold lock() around
// both, or another thread could free it in between.
void* PsaiResourcePool::findResource(std::int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (index < 0 || index >= capacity_ || !slots_[static_cast<std::size_t>(index)].inUse) return nullptr;
  return slots_[static_cast<std::size_t>(index)].item;
}

std::int32_t PsaiResourcePool::getCapacity() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return capacity_;
}

std::int32_t PsaiResourcePool::getUsed() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return used_;
}

PsaiResourcePool& PsaiEventPool() { return *pools().event; }
PsaiResourcePool& PsaiThreadPool() { return *pools().thread; }
PsaiResourcePool& PsaiMemoryPool() { return *pools().memory; }
PsaiResourcePool& PsaiTimerPool() { return *pools().timer; }
PsaiResourcePool& PsaiMutexPool() { return *pools().mutex; }

const std::vector<PsaiResourcePool*>& PsaiPoolList() {
  // Makes sure the pools exist, since the list is empty until they are built.
  pools();
  return poolList();
}

void PsaiEmptyAllPools() {
  for (PsaiResourcePool* pool : PsaiPoolList()) pool->releaseAllResources();
}

void PsaiEmptyAllPoolsLocked() {
  for (PsaiResourcePool* pool : PsaiPoolList()) {
    // Covers the whole virtual call, whatever an override does; locking again inside it is fine
    // because the lock is recursive.
    std::lock_guard<std::recursive_mutex> guard(pool->lock());
    pool->releaseAllResources();
  }
}
