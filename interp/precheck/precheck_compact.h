// Compaction, the second half of the application pre-check: the nop and nop2 bytes that
// fusion left (and the compiler's own nops) are removed, and branch offsets, the
// exception-handler table and the collector's stack maps are moved with the code.
#pragma once

#include <cstdint>

namespace quor {

struct HandlerEntry;

// Compacts code in place. shift: codeLength entries of work space. stackMaps: the
// method's table in the collector's form, or null. Code that holds a switch or a quick
// form that remembers its call site's address is left as it is, and so is code without
// anything to remove. Returns the number of bytes removed (0: not compacted); the
// freed tail is zeroed and the code length stays.
std::uint32_t precheckCompact(std::uint8_t* code, std::uint32_t codeLength, std::int16_t* shift,
                              HandlerEntry* handlers, std::uint32_t handlerCount, std::uint8_t* stackMaps);

}  // namespace quor
