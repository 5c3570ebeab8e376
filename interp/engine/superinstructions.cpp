// The out-of-line entry to the superinstructions (see superinstructions.h).
#include "interp/engine/superinstructions.h"

namespace quor::engine {

void executeSuperinstruction(std::uint8_t op) {
  std::uint8_t* ip = R.ip;
  std::uint32_t* sp = R.sp;
  runSuperinstruction(op, ip, sp, R.lp);
  storeRegisters(ip, sp);
}

}  // namespace quor::engine
