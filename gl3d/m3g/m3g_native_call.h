// The shape every M3G native shares: Java references only in registered handles, the
// receiver's and the parameters' engine peers read from their int field "p", arrays
// lent to the engine through temporary buffers from the host allocator, engine error
// codes turned into exceptions, and one way out that restores the handles, frees the
// buffers and returns the result.
#pragma once

#include <cstdint>

#include "m3g/m3g_engine.h"
#include "vm/native/handle_interface.h"

namespace quor {

// Which engine codes a native turns into exceptions: 1, 4, 5 and 6 always, 2 and 3
// only where named.
enum class M3gErrors { kIgnored, kMapped, kMappedWithNull, kMappedWithIndex };

class M3gNativeCall {
 public:
  M3gNativeCall();
  ~M3gNativeCall();
  M3gNativeCall(const M3gNativeCall&) = delete;
  M3gNativeCall& operator=(const M3gNativeCall&) = delete;

  // The receiver's peer (0 when it has none).
  M3gHandle self();
  // The peer of object parameter index (0 for null).
  M3gHandle peerParam(std::int32_t index);
  std::int32_t intParam(std::int32_t index) { return omHandleIF_getParamAsInt(index); }
  float floatParam(std::int32_t index) { return omHandleIF_getParamAsFloat(index); }
  bool boolParam(std::int32_t index) { return omHandleIF_getParamAsBoolean(index) != 0; }
  // A handle holding array parameter index, and its length (-1 for null).
  OmHandle arrayParam(std::int32_t index, std::int32_t* length);

  // The peers of the elements of object-array parameter index (0 for a null element) in
  // a temporary buffer; null with length -1 for a null array, or null with outOfMemory
  // when no buffer could be had.
  M3gHandle* peerList(std::int32_t index, std::int32_t* length);
  bool outOfMemory() const { return outOfMemory_; }

  // A temporary buffer of bytes, zero-filled; null (and outOfMemory() true) on failure.
  void* buffer(std::int32_t bytes);
  // A buffer holding a copy of the first bytes of the array.
  void* lend(OmHandle array, std::int32_t bytes);
  void copyBack(OmHandle array, const void* buffer, std::int32_t bytes);

  void raise(std::int32_t code, M3gErrors errors);
  void raiseOutOfMemory() { raise(M3G_OUT_OF_MEMORY, M3gErrors::kMapped); }

  void returnVoid();
  void returnInt(std::int32_t value);
  void returnFloat(float value);
  void returnBool(bool value) { returnInt(value ? 1 : 0); }

  // A further registered handle slot, released with the others.
  OmHandle slot();

 private:
  void finish();

  static constexpr int kSlots = 16;
  static constexpr int kBuffers = 4;
  std::uint32_t mark_;
  void* slots_[kSlots];
  int usedSlots_ = 0;
  void* buffers_[kBuffers] = {};
  int usedBuffers_ = 0;
  bool finished_ = false;
  bool outOfMemory_ = false;
};

}  // namespace quor
