// The compaction of an application's record stores that the manager runs after its VM
// thread has ended: the suite is named by the descriptor's MIDlet-Vendor and
// MIDlet-Name, the heap block is the work memory, and with the confirm flag the user is
// asked first. Every step is traced through the manager's diagnostic hook.
#pragma once

#include <cstdint>

namespace quor {

void OptimizeRms(void* heap, std::int32_t heapSize, const void* descriptor, std::int32_t descriptorSize,
                 std::int32_t confirm);
// The question before a compaction, "May I optimize RMS files ?" (title "RMS"): true for yes.
bool AskToOptimizeRms();

}  // namespace quor
