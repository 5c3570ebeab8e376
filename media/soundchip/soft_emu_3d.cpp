// The 3D parameter block of a stream: merging the groups of a set and committing the
// block as channel gains and a reverb send.
//
// The block is set, read and committed through controls 162, 163 and 164. Committed, a
// source in 3D mode is panned at equal power by its bearing in the listener's frame (right =
// up x front, the block's z axis pointing forward) and falls off as
// min / (min + factor (d - min)) between the two rolloff distances. Velocity is kept but not
// rendered (no Doppler shift). A source whose mode word is not 2 sends its reverb level
// (percent) to the reverb of the mix.
#include <algorithm>
#include <cmath>

#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip {
namespace {

// Groups of a 3D block by mask bit: their first word and word count.
struct BlockGroup {
  std::int32_t first, count;
};
constexpr BlockGroup kBlockGroups[16] = {{1, 1},  {2, 3},  {5, 1},  {6, 3},   {9, 3},   {12, 1},  {13, 1},  {14, 1},
                                         {15, 1}, {16, 1}, {17, 2}, {19, 1},  {20, 3},  {23, 3},  {26, 3},  {29, 5}};
}  // namespace

namespace emu {

// The committed 3D block as channel gains: equal-power panning by the bearing of the
// source in the listener's frame (right = up x front), an inverse-distance fall between
// the two rolloff distances, and the reverb send level in percent.
void Commit3d(Stream& s) {
  const std::int32_t* w = s.block.word;
  std::int32_t mode = w[k3dWordSourceMode];
  s.reverbSend = mode == 2 ? 0.0f : std::clamp(w[k3dWordReverbLevel], 0, 100) / 100.0f;
  s.gainLeft = s.gainRight = 1;
  if (mode != 1) return;
  double d[3], front[3], up[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = static_cast<double>(w[2 + i]) - w[20 + i];
    front[i] = w[23 + i];
    up[i] = w[26 + i];
  }
  double right[3] = {up[1] * front[2] - up[2] * front[1], up[2] * front[0] - up[0] * front[2],
                     up[0] * front[1] - up[1] * front[0]};
  double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double rightLength = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
  double pan = distance > 0 && rightLength > 0 ? (d[0] * right[0] + d[1] * right[1] + d[2] * right[2]) / (distance * rightLength) : 0;
  double angle = (std::clamp(pan, -1.0, 1.0) + 1) * M_PI / 4;
  double nearest = std::max(1, std::min(w[15], w[16])), farthest = std::max(w[15], w[16]);
  double factor = w[17] / 32768.0;
  double clamped = std::clamp(distance, nearest, std::max(nearest, farthest));
  double gain = nearest / (nearest + factor * (clamped - nearest));
  s.gainLeft = static_cast<float>(std::cos(angle) * gain * M_SQRT2);
  s.gainRight = static_cast<float>(std::sin(angle) * gain * M_SQRT2);
}

}  // namespace emu

void SoftEmuMerge3dBlock(Audio3DBlock& into, const Audio3DBlock& from) {
  for (int bit = 0; bit < 16; ++bit)
    if (from.word[0] & 1 << bit)
      for (int i = 0; i < kBlockGroups[bit].count; ++i)
        into.word[kBlockGroups[bit].first + i] = from.word[kBlockGroups[bit].first + i];
  into.word[0] |= from.word[0] & 0xFFFF;
}

}  // namespace quor::soundchip
