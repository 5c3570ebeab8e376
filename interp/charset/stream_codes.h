// Result codes shared by the stream converters and the transfer encodings.
#pragma once

namespace quor {

constexpr int kStreamNullArgument = -31965;  // src null; or, when not counting, dst (or next, state) null
constexpr int kStreamBadLength = -31964;     // srcLen negative; or, when not counting, dstLen below 1
constexpr int kStreamInvalidInput = -31962;  // invalid input without the skip option, or a state word not accepted

}  // namespace quor
