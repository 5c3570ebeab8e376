// Key evaluation shared by the action-table exports and the figure posture.
#pragma once

#include "lumi3d/lumi3d_types.h"

namespace l3d {

// Writes the bone's transform at the 16.16 frame; false (nothing written)
// for an empty table or an index out of range.
bool actTableBone(const ActTable* t, int32_t action, int32_t bone, int32_t frame, Atrans3i& out);
// The action's pattern mask at the frame; 0 without a pattern block.
uint32_t actTablePattern(const ActTable* t, int32_t action, int32_t frame);

}  // namespace l3d
