// The loaded code of rewritten methods (see loaded_code.h).
#include "interp/precheck/loaded_code.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "interp/precheck/precheck_rewrite.h"
#include "vm/classfile/stack_map_convert.h"
#include "vm/execution/frames.h"
#include "vm/execution/inline_cache.h"
#include "vm/execution/threads.h"
#include "vm/rom/rom_image.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"

namespace quor {

struct LoadedCodeRecorder::Loaded {
  std::vector<std::uint8_t> code;
  std::vector<HandlerEntry> handlers;
  std::vector<std::uint8_t> stackMaps;  // the collector's table, as it was
  std::vector<std::uint8_t> groups;
  // Per byte of the current code, for the instruction that begins there: the loaded
  // offset it begins at (kNoInstruction elsewhere) and whether it is fused.
  std::vector<std::uint16_t> loadedOffsets;
  std::vector<bool> fused;
};

namespace {

using Loaded = LoadedCodeRecorder::Loaded;

constexpr std::uint16_t kNoInstruction = 0xFFFF;  // code is shorter than 32 KB

// The kept code of this VM run's methods; the flag, cleared at every VM start, says
// whether the table is this run's (method records do not outlive their run).
std::unordered_map<const MethodRecord*, std::unique_ptr<Loaded>> keptMethods;
VM_BSS bool keptThisRun;

std::unordered_map<const MethodRecord*, std::unique_ptr<Loaded>>& kept() {
  if (!keptThisRun) {
    keptMethods.clear();
    keptThisRun = true;
  }
  return keptMethods;
}

const Loaded* keptFor(const MethodRecord* method) {
  if (!keptThisRun) return nullptr;
  auto it = keptMethods.find(method);
  return it == keptMethods.end() ? nullptr : it->second.get();
}

std::uint32_t stackMapBytes(const std::uint8_t* maps) {
  std::uint32_t head = maps[0] | (maps[1] << 8);  // the collector's fields are low byte first
  std::uint32_t count = head & ~std::uint32_t{kShortStackMapFlag};
  return 2 + 4 * count;  // both forms have 4-byte entries
}

// The loaded offset of the instruction at offset of the current code (offset inside an
// instruction: the one it is part of).
std::uint32_t loadedOffsetIn(const Loaded& loaded, std::uint32_t offset) {
  if (offset >= loaded.loadedOffsets.size()) return offset;
  for (std::uint32_t at = offset;; --at) {
    if (loaded.loadedOffsets[at] != kNoInstruction) return loaded.loadedOffsets[at];
    if (at == 0) return offset;
  }
}

// Moves every frame in the method to the same place in its loaded code. A frame's ip is
// held by the registers (a thread's top frame) or by the frame it called.
void moveFrames(const MethodRecord* method, const Loaded& loaded) {
  auto* code = fromVmWord<std::uint8_t>(method->code);
  auto move = [&](std::uint32_t& ipWord) {
    auto* ip = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(ipWord));
    if (ip < code || ip >= code + loaded.code.size()) return;
    ipWord = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(code + loadedOffsetIn(loaded, static_cast<std::uint32_t>(ip - code))));
  };
  auto moveThread = [&](VmThread* t) {
    auto* frame = fromVmWord<FrameHeader>(t->savedFp);
    if (frame && frame->method.get() == method) move(t->savedIp);
    for (; frame; frame = frame->previous.get()) {
      FrameHeader* caller = frame->previous.get();
      if (caller && caller->method.get() == method) move(frame->previousIp);
    }
  };
  VmThread* current = currentThread();
  if (current) saveThreadRegisters(current);
  bool currentListed = false;
  for (VmThread* t = allThreads(); t; t = fromVmWord<VmThread>(t->nextAlive)) {
    moveThread(t);
    currentListed = currentListed || t == current;
  }
  if (current && !currentListed) moveThread(current);
  if (current) vmRegisters.ip = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(current->savedIp));
}

}  // namespace

std::uint32_t loadedCodeOffset(const MethodRecord* method, std::uint32_t offset) {
  const Loaded* loaded = keptFor(method);
  return loaded ? loadedOffsetIn(*loaded, offset) : offset;
}

bool isFusedInstruction(const MethodRecord* method, std::uint32_t offset) {
  const Loaded* loaded = keptFor(method);
  return loaded && offset < loaded->fused.size() && loaded->fused[offset];
}

void runLoadedCode(MethodRecord* method) {
  if ((method->accessFlags & (ACC_NATIVE | ACC_ABSTRACT)) || !method->code || isRomClass(method->clazz.get())) return;
  if (!(method->accessFlags & METHOD_PRECHECKED)) {
    method->accessFlags |= METHOD_PRECHECKED;
    return;
  }
  if (!keptFor(method)) return;
  auto entry = kept().find(method);
  const Loaded& loaded = *entry->second;
  moveFrames(method, loaded);
  auto* code = fromVmWord<std::uint8_t>(method->code);
  forgetInlineCacheSites(code, code + loaded.code.size());
  std::memcpy(code, loaded.code.data(), loaded.code.size());
  if (!loaded.handlers.empty()) {
    std::memcpy(fromVmWord<HandlerTable>(method->handlers)->entries, loaded.handlers.data(),
                loaded.handlers.size() * sizeof(HandlerEntry));
  }
  if (!loaded.stackMaps.empty()) {
    std::memcpy(fromVmWord<std::uint8_t>(method->stackMaps), loaded.stackMaps.data(), loaded.stackMaps.size());
  }
  kept().erase(entry);
}

void forgetLoadedCode() {
  keptMethods.clear();
  keptThisRun = false;
}

LoadedCodeRecorder::LoadedCodeRecorder(const MethodRecord* method) : loaded_(std::make_unique<Loaded>()) {
  const auto* code = fromVmWord<std::uint8_t>(method->code);
  loaded_->code.assign(code, code + method->codeLength);
  // Call sites quickened before the rewriting go back with their standard forms: their
  // cache entries are dropped with the rewritten code.
  copyStandardFormsOfSites(code, code + method->codeLength, loaded_->code.data());
  if (auto* handlers = fromVmWord<HandlerTable>(method->handlers)) {
    loaded_->handlers.assign(handlers->entries, handlers->entries + handlers->count);
  }
  if (auto* maps = fromVmWord<std::uint8_t>(method->stackMaps)) loaded_->stackMaps.assign(maps, maps + stackMapBytes(maps));
  loaded_->groups.assign(method->codeLength, 0);
}

LoadedCodeRecorder::~LoadedCodeRecorder() = default;

std::uint8_t* LoadedCodeRecorder::groups() { return loaded_->groups.data(); }

void LoadedCodeRecorder::keep(const MethodRecord* method, const std::uint8_t* starts, const std::int16_t* shift) {
  Loaded& loaded = *loaded_;
  std::uint32_t length = static_cast<std::uint32_t>(loaded.code.size());
  // An instruction replaced by one of the same length (a call done in place) changes
  // the code but no offset.
  bool changed = std::memcmp(fromVmWord<std::uint8_t>(method->code), loaded.code.data(), length) != 0;
  for (std::uint32_t i = 0; i < length && !changed; ++i) changed = loaded.groups[i] || (shift && shift[i]);
  if (!changed) return;  // the same instructions at the same places
  loaded.loadedOffsets.assign(length, kNoInstruction);
  loaded.fused.assign(length, false);
  std::uint32_t groupStart = 0;
  for (std::uint32_t at = 0; at < length; ++at) {
    if (loaded.groups[at] != PRECHECK_GROUP_INSIDE) groupStart = at;
    if (!(starts[at] & PRECHECK_INSTRUCTION_START)) continue;
    auto moved = static_cast<std::uint32_t>(static_cast<std::int32_t>(at) + (shift ? shift[at] : 0));
    // The first instruction to land on a place names it: a group's first filler, or a nop
    // that compaction removed in front of the instruction after it.
    if (loaded.loadedOffsets[moved] == kNoInstruction) {
      loaded.loadedOffsets[moved] = static_cast<std::uint16_t>(loaded.groups[at] ? groupStart : at);
    }
    if (loaded.groups[at]) loaded.fused[moved] = true;
  }
  loaded.groups.clear();
  loaded.groups.shrink_to_fit();
  kept()[method] = std::move(loaded_);
}

}  // namespace quor
