// The out-of-line NaN answers of the host float path (see host_float.h).
#include "interp/float/host_float.h"

namespace quor::host_float_detail {

FloatBits canonicalFloatNaN() { return kFloatNaN; }
DoubleBits canonicalDoubleNaN() { return kDoubleNaN; }

}  // namespace quor::host_float_detail
