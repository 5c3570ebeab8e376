// Internal: the calling convention shared by the stream converters: argument
// checks, the output side, and how a call ends.
#pragma once

#include <cstdint>

#include "interp/charset/stream_codes.h"
#include "interp/charset/stream_output.h"

namespace quor::stream_detail {

struct ConverterCall {
  int error = 0;
  bool counting = false;
  std::uint32_t options = 0;
  std::uint32_t state = 0;
};

inline ConverterCall checkConverterCall(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen,
                                        const std::uint8_t** next, std::uint32_t* state, std::uint32_t* options) {
  ConverterCall call;
  call.counting = !dst && dstLen == 0 && !next && !state;
  if (!src)
    call.error = kStreamNullArgument;
  else if (srcLen < 0)
    call.error = kStreamBadLength;
  else if (!call.counting && !dst)
    call.error = kStreamNullArgument;
  else if (!call.counting && dstLen < 1)
    call.error = kStreamBadLength;
  call.options = options ? *options : 0;
  call.state = state ? *state : 0;
  return call;
}

// The running conversion: input position, output and report bits.
struct Conversion {
  const std::uint8_t* src;
  int srcLen;
  int i = 0;
  Output out;
  std::uint32_t options;
  std::uint32_t report = 0;

  Conversion(const std::uint8_t* s, int n, std::uint8_t* dst, int dstLen, const ConverterCall& call)
      : src(s), srcLen(n), out{dst, dstLen, call.counting}, options(call.options) {
    if (call.counting) options |= 0x08;  // counting skips invalid input
  }
  bool atEnd() const { return i >= srcLen; }
  int left() const { return srcLen - i; }
  bool skipInvalid() const { return (options & 0x08) != 0; }
};

// Stores next, the state word and the report; returns the result.
inline int endCall(const Conversion& c, bool done, int result, const std::uint8_t** next, std::uint32_t* state,
                   std::uint32_t word, std::uint32_t* options, bool storeReport = true) {
  if (next) *next = done ? nullptr : c.src + c.i;
  if (state) *state = word;
  if (options && storeReport) *options = c.report;
  return result;
}

}  // namespace quor::stream_detail

namespace quor::stream_detail {

// A double-byte result whose second byte did not fit waits here for the next call.
struct SjisEmitter {
  int pending = -1;

  void emit(Output& out, unsigned b1, int b2 = -1) {
    out.put(b1);
    if (b2 < 0) return;
    if (out.full())
      pending = b2;
    else
      out.put(static_cast<unsigned>(b2));
  }
  void emitCode(Output& out, std::uint16_t code) {
    if (code < 0x100)
      emit(out, code);
    else
      emit(out, code >> 8, code & 0xFF);
  }
  void flush(Output& out) {
    if (pending >= 0 && !out.full()) {
      out.put(static_cast<unsigned>(pending));
      pending = -1;
    }
  }
};

}  // namespace quor::stream_detail
