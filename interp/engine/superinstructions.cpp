// The out-of-line entry to the superinstructions (see superinstructions.h).
#include "interp/engine/superinstructions.h"

namespace quor::engine {

void executeSuperinstruction(std::uint8_t op) { runSuperinstruction(op, R.ip, R.sp, R.lp); }

}  // namespace quor::engine
