// vmrun with a collection before every allocation from the first bytecode on, so that
// a native holding an unrooted heap pointer across an allocation fails at once. It is
// vmrun's own main, whose interpreter loop is this file's wrapper (see CMakeLists.txt).
#include "interp/engine/interpreter.h"
#include "vm/memory/collector.h"

namespace quor {

void stressInterpret() {
  setCollectOnEveryAllocation(true);
  interpret();
}

}  // namespace quor
