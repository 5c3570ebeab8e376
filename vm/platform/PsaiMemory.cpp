#include "vm/platform/log/emu_log.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPoolKinds.h"
#include "vm/platform/PsaiZeroedMemory.h"
#include "vm/platform/low_arena.h"

#include <unordered_set>

// Native memory for VM-side and platform objects, from the low arena so that its
// addresses fit VM words. A 16-byte header (the requested size at offset 8) keeps
// the caller's bytes 16-byte aligned; headers do not count against the budget.

namespace {

struct BlockHeader {
  std::uint32_t reserved0;
  std::uint32_t reserved1;
  std::uint32_t size;
  std::uint32_t reserved2;
};
static_assert(sizeof(BlockHeader) == 16);

class MemoryPool : public PsaiResourcePool {
 public:
  MemoryPool() : PsaiResourcePool("PsaiMemory") {
    capacity_ = static_cast<std::int32_t>(PSAI_MEMORY_BUDGET);
    releaseAllResources();
  }

  void releaseAllResources() override {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (BlockHeader* block : blocks_) quor::lowArenaFree(block);
    blocks_.clear();
    used_ = 0;
  }

  void* allocate(std::size_t size, bool zeroed) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (size > static_cast<std::size_t>(capacity_ - used_)) return nullptr;
    std::size_t bytes = size + sizeof(BlockHeader);
    auto* block = static_cast<BlockHeader*>(zeroed ? quor::lowArenaAllocZeroed(bytes) : quor::lowArenaAlloc(bytes));
    if (!block) return nullptr;
    *block = {0, 0, static_cast<std::uint32_t>(size), 0};
    blocks_.insert(block);
    used_ += static_cast<std::int32_t>(size);
    return block + 1;
  }

  // False for a pointer this pool did not hand out (or already took back).
  bool release(void* pointer) {
    auto* block = static_cast<BlockHeader*>(pointer) - 1;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (blocks_.erase(block) == 0) return false;
    used_ -= static_cast<std::int32_t>(block->size);
    quor::lowArenaFree(block);
    return true;
  }

 private:
  std::unordered_set<BlockHeader*> blocks_;
};

MemoryPool& memoryPool() { return static_cast<MemoryPool&>(PsaiMemoryPool()); }

}  // namespace

PsaiResourcePool* psaiMakeMemoryPool() { return new MemoryPool; }

namespace {

void* allocate(std::size_t size, bool zeroed) {
  if (size == 0) {
    EmuLogError(__FILE__, __LINE__, "PsaiMemoryAlloc() ERROR !!! Illegal Argument. size = 0");
    return nullptr;
  }
  void* block = memoryPool().allocate(size, zeroed);
  if (!block) EmuLogError(__FILE__, __LINE__, "PsaiMemoryAlloc() ERROR. Memory is insufficient.");
  return block;
}

}  // namespace

void* PsaiMemoryAlloc(std::size_t size) { return allocate(size, false); }
void* PsaiMemoryAllocZeroed(std::size_t size) { return allocate(size, true); }

PsaiResult PsaiMemoryFree(void* block) {
  if (!block) return PSAI_OK;
  return memoryPool().release(block) ? PSAI_OK : PSAI_ERR_INVALID;
}

std::size_t PsaiMemoryOutstanding() { return static_cast<std::size_t>(memoryPool().getUsed()); }
