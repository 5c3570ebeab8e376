/*
 * Carries a Java call into the engine and its result back. A native builds one M3gNativeCall on
 * its stack, which marks the handle area first; parameters then arrive through slots taken in turn
 * from a fixed array, and array contents through host buffers recorded for freeing. A return
 * method comes last, because it runs finish(), after which no slot or buffer may be used. The
 * destructor's own finish() then does nothing.
 */
#include "gl3d/m3g/m3g_native_call.h"

#include <cstring>

#include "gl3d/m3g/m3g_host_allocator.h"

namespace quor {

namespace {

struct Raised {
  const char* className;
  const char* message;
};

// The position of a row is the engine code, so the rows must keep the order of the codes. Row 0
// only fills the place of "no error", which raise() turns away before it reads the table.
const Raised kRaised[] = {
    {nullptr, nullptr},
    {"java/lang/IllegalArgumentException", "I"},
    {"java/lang/NullPointerException", "N"},
    {"java/lang/IndexOutOfBoundsException", "B"},
    // JSR 184 declares no checked exception: an illegal state is IllegalStateException
    // everywhere (animate with keyframes out of order, pick with a camera of another tree).
    {"java/lang/IllegalStateException", "S"},
    {"java/lang/OutOfMemoryError", "O"},
    {"java/lang/ArithmeticException", "A"},
};

// The int field "p" of an object, looked up on the object's own class.
M3gHandle peerOf(OmHandle object, OmHandle clazz) {
  if (!*object) return 0;
  omHandleIF_getObjectClass(object, clazz);
  OmFieldId p = omHandleIF_getFieldId(clazz, "p", "I");
  return p ? static_cast<M3gHandle>(omHandleIF_getIntField(object, p)) : 0;
}

}  // namespace

M3gNativeCall::M3gNativeCall() : mark_(omHandleIF_getHandleMark()) {}

M3gNativeCall::~M3gNativeCall() { finish(); }

OmHandle M3gNativeCall::slot() {
  // self() and peerParam() take two of the 16 slots, arrayParam() one and peerList() three, so a
  // native with a receiver and three peer parameters uses eight.
  OmHandle h = &slots_[usedSlots_++];
  omHandleIF_declareHandle(h);
  return h;
}

M3gHandle M3gNativeCall::self() {
  OmHandle object = slot();
  OmHandle clazz = slot();
  omHandleIF_getThis(object);
  const M3gHandle peer = peerOf(object, clazz);
  return peer;
}

M3gHandle M3gNativeCall::peerParam(std::int32_t index) {
  OmHandle object = slot();
  OmHandle clazz = slot();
  omHandleIF_getParamAsObject(index, object);
  return peerOf(object, clazz);
}

OmHandle M3gNativeCall::arrayParam(std::int32_t index, std::int32_t* length) {
  OmHandle array = slot();
  omHandleIF_getParamAsObject(index, array);
  *length = omHandleIF_getArrayLength(array);
  return array;
}

M3gHandle* M3gNativeCall::peerList(std::int32_t index, std::int32_t* length) {
  OmHandle array = arrayParam(index, length);
  if (*length < 0) return nullptr;
  // One element at a time, through two handles reused for every element.
  OmHandle element = slot();
  OmHandle clazz = slot();
  auto* peers = static_cast<M3gHandle*>(buffer(*length * std::int32_t(sizeof(M3gHandle))));
  if (!peers) return nullptr;
  for (std::int32_t i = 0; i < *length; ++i) {
    omHandleIF_getObjectArrayElement(array, i, element);
    peers[i] = peerOf(element, clazz);
  }
  return peers;
}

void* M3gNativeCall::buffer(std::int32_t bytes) {
  void* b = nullptr;
  // A fifth buffer or a negative size fails just like an exhausted allocator, so callers have a
  // single null to test for.
  if (usedBuffers_ < kBuffers && bytes >= 0) {
    const M3gHostAllocator* a = m3gHostAllocator();
    b = a->alloc(a, bytes);
  }
  if (b) buffers_[usedBuffers_++] = b;
  else outOfMemory_ = true;
  return b;
}

void* M3gNativeCall::lend(OmHandle array, std::int32_t bytes) {
  void* b = buffer(bytes);
  if (b) omHandleIF_getRawArrayRegion(array, 0, bytes, b);
  return b;
}

void M3gNativeCall::copyBack(OmHandle array, const void* buffer, std::int32_t bytes) {
  omHandleIF_setRawArrayRegion(array, 0, bytes, buffer);
}

void M3gNativeCall::raise(std::int32_t code, M3gErrors errors) {
  if (errors == M3gErrors::kIgnored || code <= 0 || code > 6) return;
  // Codes 2 and 3 have rows in the table, but a native must ask for them: under kMapped code 2
  // raises nothing, while code 4 throws IllegalStateException.
  if (code == M3G_NULL_ARGUMENT && errors != M3gErrors::kMappedWithNull) return;
  if (code == M3G_INDEX_OUT_OF_RANGE && errors != M3gErrors::kMappedWithIndex) return;
  omHandleIF_throwNew(kRaised[code].className, kRaised[code].message);
}

void M3gNativeCall::finish() {
  if (finished_) return;
  finished_ = true;
  omHandleIF_releaseHandles(mark_);
  const M3gHostAllocator* a = m3gHostAllocator();
  for (int i = 0; i < usedBuffers_; ++i) a->free(a, buffers_[i]);
  usedBuffers_ = 0;
}

void M3gNativeCall::returnVoid() {
  finish();
  omHandleIF_returnVoid();
}

void M3gNativeCall::returnInt(std::int32_t value) {
  finish();
  omHandleIF_returnInt(value);
}

void M3gNativeCall::returnFloat(float value) {
  std::uint32_t bits;
  // The VM takes a float as its 32-bit pattern, so the bits are copied, not converted: 1.0f goes
  // out as 0x3F800000.
  std::memcpy(&bits, &value, sizeof bits);
  finish();
  omHandleIF_returnFloat(bits);
}

}  // namespace quor
