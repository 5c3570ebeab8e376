// The reverb of the mix: the feedback of each comb follows the reverb time.
//
// It is one Schroeder reverb, four damped combs and two all-passes, each comb's feedback set
// for a 60 dB fall over the reverb time.
#include <algorithm>
#include <cmath>

#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip::emu {

void Reverb::Configure() {
  for (std::size_t i = 0; i < kCombs.size(); ++i) {
    comb[i].assign(static_cast<std::size_t>(kCombs[i]), 0.0f);
    combAt[i] = 0;
    damped[i] = 0;
    double seconds = static_cast<double>(kCombs[i]) / 32000.0;
    feedback[i] = static_cast<float>(std::pow(10.0, -3.0 * seconds / (std::max(timeMs, 1) / 1000.0)));
  }
  for (std::size_t i = 0; i < kAllPasses.size(); ++i) {
    allPass[i].assign(static_cast<std::size_t>(kAllPasses[i]), 0.0f);
    allPassAt[i] = 0;
  }
}
float Reverb::Process(float in) {
  float out = 0;
  for (std::size_t i = 0; i < comb.size(); ++i) {
    float delayed = comb[i][combAt[i]];
    damped[i] = delayed * 0.8f + damped[i] * 0.2f;
    comb[i][combAt[i]] = in + damped[i] * feedback[i];
    combAt[i] = (combAt[i] + 1) % comb[i].size();
    out += delayed;
  }
  out *= 0.25f;
  for (std::size_t i = 0; i < allPass.size(); ++i) {
    float delayed = allPass[i][allPassAt[i]];
    float y = delayed - 0.5f * out;
    allPass[i][allPassAt[i]] = out + 0.5f * y;
    allPassAt[i] = (allPassAt[i] + 1) % allPass[i].size();
    out = y;
  }
  return out;
}

}  // namespace quor::soundchip::emu
