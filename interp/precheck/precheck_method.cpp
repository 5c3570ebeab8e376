// The per-method pre-check (see precheck_method.h).
#include "interp/precheck/precheck_method.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "vm/rom/opcodes.h"
#include "interp/precheck/loaded_code.h"
#include "interp/precheck/precheck_compact.h"
#include "interp/precheck/precheck_rewrite.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/frames.h"
#include "vm/execution/resolution.h"
#include "vm/rom/rom_image.h"
#include "vm/rom/vm_records.h"

namespace quor {

namespace {

// A choice of the program for all its VM runs, not state of one run.
bool rewriting = kPrecheckRewriteByDefault;

// Small methods (64 code bytes, 10 handlers) need no allocation.
template <typename T, std::uint32_t Small>
class WorkBuffer {
 public:
  // A failed allocation leaves get() null instead of throwing, so callers test it before use. The
  // elements start out uninitialised.
  explicit WorkBuffer(std::uint32_t count) {
    if (count > Small) large_.reset(new (std::nothrow) T[count]);
    data_ = count > Small ? large_.get() : small_;
  }
  T* get() const { return data_; }

 private:
  T small_[Small];
  std::unique_ptr<T[]> large_;
  // May point into small_ of this same object, so a buffer has to stay where it was made.
  T* data_;
};

// The callbacks below get the method being rewritten as their context and look indexes up in its
// class's constant pool. False here leaves the getfield as it stands.
bool resolveReceiverField(void* context, std::uint16_t index, ReceiverField* field) {
  auto* method = static_cast<MethodRecord*>(context);
  ClassRecord* clazz = method->clazz.get();
  ConstantPool* pool = clazz->constantPool.get();
  if (!pool || index == 0 || index >= pool->count) return false;
  if ((pool->tag(index) & ~CONSTANT_RESOLVED) != CONSTANT_Fieldref) return false;
  FieldRecord* resolved = resolveFieldEntry(pool, index, false, OP_GETFIELD, clazz);
  if (!resolved) return false;
  field->wordIndex = resolved->slot;
  field->twoWords = resolved->accessFlags & FIELD_TWO_WORDS;
  field->reference = resolved->accessFlags & FIELD_REFERENCE;
  return true;
}

// 0 stands for an index outside the pool; it matches none of the number constants the rewriter
// asks about.
std::uint8_t constantTag(void* context, std::uint16_t index) {
  ConstantPool* pool = static_cast<MethodRecord*>(context)->clazz.get()->constantPool.get();
  if (!pool || index == 0 || index >= pool->count) return 0;
  return static_cast<std::uint8_t>(pool->tag(index) & ~CONSTANT_RESOLVED);
}

// The root replaces the call only if the entry names the very record found for Math.sqrt and that
// method is native. An unresolved entry is compared by its parts, not resolved for the question.
bool callsMathSqrt(void* context, std::uint16_t index) {
  ConstantPool* pool = static_cast<MethodRecord*>(context)->clazz.get()->constantPool.get();
  if (!pool || index == 0 || index >= pool->count) return false;
  MethodRecord* sqrt = findReadyMethod("java/lang/Math", "sqrt", "(D)D");
  if (!sqrt || !(sqrt->accessFlags & ACC_NATIVE)) return false;
  std::uint8_t tag = pool->tag(index);
  if (tag == (CONSTANT_Methodref | CONSTANT_RESOLVED)) return fromVmWord<MethodRecord>(pool->entry(index)) == sqrt;
  if (tag != CONSTANT_Methodref) return false;
  // Unresolved: the class entry's record (raw or not) and the name-and-type key.
  std::uint32_t classIndex = pool->entry(index) & 0xFFFF, natIndex = pool->entry(index) >> 16;
  // The entry packs two pool indexes, the class in the low half: 0x00070003 means class entry 3
  // and name-and-type entry 7.
  if (classIndex == 0 || classIndex >= pool->count || natIndex == 0 || natIndex >= pool->count) return false;
  if ((pool->tag(classIndex) & ~CONSTANT_RESOLVED) != CONSTANT_Class) return false;
  return fromVmWord<ClassRecord>(pool->entry(classIndex)) == sqrt->clazz.get() && pool->entry(natIndex) == sqrt->nameTypeKey;
}

// The call can be dropped only when the constructor's first instruction is a return and calling it
// has no other effect, hence the tests for native, abstract and synchronized.
bool callsEmptyObjectInit(void* context, std::uint16_t index) {
  ConstantPool* pool = static_cast<MethodRecord*>(context)->clazz.get()->constantPool.get();
  if (!pool || index == 0 || index >= pool->count) return false;
  MethodRecord* init = findReadyMethod("java/lang/Object", "<init>", "()V");
  // Library code in the image is never patched, not even by a debugger's breakpoints.
  if (!init || (init->accessFlags & (ACC_NATIVE | ACC_ABSTRACT | ACC_SYNCHRONIZED)) || !init->code ||
      !isRomClass(init->clazz.get()) || fromVmWord<std::uint8_t>(init->code)[0] != OP_RETURN) {
    return false;
  }
  std::uint8_t tag = pool->tag(index);
  if (tag == (CONSTANT_Methodref | CONSTANT_RESOLVED)) return fromVmWord<MethodRecord>(pool->entry(index)) == init;
  if (tag != CONSTANT_Methodref) return false;
  std::uint32_t classIndex = pool->entry(index) & 0xFFFF, natIndex = pool->entry(index) >> 16;
  if (classIndex == 0 || classIndex >= pool->count || natIndex == 0 || natIndex >= pool->count) return false;
  if ((pool->tag(classIndex) & ~CONSTANT_RESOLVED) != CONSTANT_Class) return false;
  // A super() call into another superclass names that class's record, so it fails here and stays a
  // call.
  return fromVmWord<ClassRecord>(pool->entry(classIndex)) == init->clazz.get() && pool->entry(natIndex) == init->nameTypeKey;
}

// Fuses and compacts the method's code. Under a debugger the loaded code is kept beside
// it (loaded_code.h), so that the debugger still sees the offsets of the class file.
void rewrite(MethodRecord* method, std::uint8_t* code, std::uint32_t length) {
  auto* handlers = fromVmWord<HandlerTable>(method->handlers);
  std::uint32_t handlerCount = handlers ? handlers->count : 0;
  WorkBuffer<std::uint8_t, 64> flags(length);
  WorkBuffer<std::uint16_t, 10> handlerPcs(handlerCount);
  // Without work space the method keeps its loaded code; precheckMethodOnce marks it as done all
  // the same, so it is not tried again.
  if (!flags.get() || !handlerPcs.get()) return;
  for (std::uint32_t i = 0; i < handlerCount; ++i) handlerPcs.get()[i] = handlers->entries[i].handlerPc;
  std::unique_ptr<LoadedCodeRecorder> recorder;
  // The recorder has to exist before the first fusion, because code, handler table and stack maps
  // are all changed in place below.
  if (vmDebuggerAttached()) recorder = std::make_unique<LoadedCodeRecorder>(method);
  PoolResolver resolver{resolveReceiverField, constantTag, callsMathSqrt, method, callsEmptyObjectInit};
  // False comes from the marking step, before any instruction is fused, so the code is still as
  // loaded and the recorder is dropped without filing anything.
  if (!precheckRewriteBlocks(code, flags.get(), length, handlerPcs.get(), handlerCount, method->accessFlags, &resolver,
                             recorder ? recorder->groups() : nullptr)) {
    return;
  }
  WorkBuffer<std::int16_t, 64> shift(length);
  std::uint32_t removed = 0;
  // Without memory for the shifts the fused code simply keeps its nop and nop2 filler and runs
  // uncompacted.
  if (shift.get()) {
    removed = precheckCompact(code, length, shift.get(), handlers ? handlers->entries : nullptr, handlerCount,
                              fromVmWord<std::uint8_t>(method->stackMaps));
  }
  // When compaction gives up part way, shift is only partly filled, so it is handed on only if
  // bytes were removed. The flags still describe the code before compaction.
  if (recorder) recorder->keep(method, flags.get(), removed ? shift.get() : nullptr);
}

}  // namespace

void precheckMethodOnce(MethodRecord* method) {
  // Returns before the flag is set, so a method met while rewriting is off can still be rewritten
  // later.
  if (!rewriting) return;
  if (method->accessFlags & (ACC_NATIVE | ACC_ABSTRACT | METHOD_PRECHECKED)) return;
  ClassRecord* clazz = method->clazz.get();
  if (!clazz || isRomClass(clazz)) return;
  auto* code = fromVmWord<std::uint8_t>(method->code);
  std::uint32_t length = method->codeLength;
  // Before verification the stack maps are not yet in the collector's form.
  if (code && length > 0 && clazz->status >= CLASS_VERIFIED) rewrite(method, code, length);
  // Set whether or not the code was rewritten: a method gets one try, even when its class was not
  // yet verified.
  method->accessFlags |= METHOD_PRECHECKED;
}

bool installPrecheckRewriter() {
  const char* choice = std::getenv("QUOR_PRECHECK_REWRITE");
  // Only the exact text "0" turns rewriting off; "00" or "false" leaves it on.
  rewriting = choice ? std::strcmp(choice, "0") != 0 : kPrecheckRewriteByDefault;
  setMethodPrecheck(rewriting ? precheckMethodOnce : nullptr);
  return rewriting;
}

}  // namespace quor
