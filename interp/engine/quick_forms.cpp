// Quick forms 0xcb-0xdc: the instructions the slow path (for RAM code) or the romizer
// (for ROM code) has already resolved. They read resolved records straight from the
// constant pool, word indexes from their operands, and call targets through the
// call-site caches.
#include <cstdio>

#include "interp/engine/engine.h"
#include "vm/rom/opcodes.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/collector.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/inline_cache.h"
#include "vm/rom/name_table.h"
#include "vm/execution/resolution.h"
#include "interp/float/host_float.h"
#include "vm/rom/rom_image.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor::engine {

namespace {

// The resolved record a quick form names; an entry of another kind (bytes that merely
// look like a quick form) ends the run.
template <typename T>
T* poolRecord(std::uint32_t index, std::uint8_t tag, std::uint8_t otherTag = 0) {
  ConstantPool* pool = R.cp;
  std::uint8_t actual = index < pool->count ? pool->tag(index) : 0;
  if (actual != (tag | CONSTANT_RESOLVED) && (!otherTag || actual != (otherTag | CONSTANT_RESOLVED))) {
    illegalPoolEntry(index);
  }
  return fromVmWord<T>(pool->entry(index));
}
FieldRecord* poolField(std::uint32_t index) { return poolRecord<FieldRecord>(index, CONSTANT_Fieldref); }
MethodRecord* poolMethod(std::uint32_t index) {
  return poolRecord<MethodRecord>(index, CONSTANT_Methodref, CONSTANT_InterfaceMethodref);
}
ClassRecord* poolClass(std::uint32_t index) { return resolvedPoolClass(index); }

JavaObject* objectOrThrow(std::uint32_t ref) {
  if (!ref) throwNull();
  return fromVmWord<JavaObject>(ref);
}

// A method whose first instruction is a plain return (Object.<init>, which every
// constructor calls, is one) needs no frame to be called. Under a debugger every call is made,
// so that breakpoints, steps and method events still see it.
bool returnsAtOnce(const MethodRecord* m) {
  if (m->accessFlags & (ACC_NATIVE | ACC_ABSTRACT | ACC_SYNCHRONIZED)) return false;
  return m->code && fromVmWord<std::uint8_t>(m->code)[0] == OP_RETURN && !vmDebuggerAttached();
}

[[noreturn]] void badCallSite(std::uint32_t index) { vmFatalErrorf("Illegal iCacheIndex %u", index); }

// The cache word of a call site and the constant-pool index its standard form named. A
// ring index must belong to this very site and a ROM index to ROM code, so bytes that
// merely look like a quick form never reach another site's records.
struct CallSite {
  std::uint32_t* romWord;      // ROM sites
  InlineCacheEntry* ringEntry;  // RAM sites
  std::uint32_t poolIndex;

  void* cached() const { return romWord ? fromVmWord<void>(*romWord) : ringEntry->cached; }
  void store(void* value) const {
    if (romWord) *romWord = toVmWord(value);
    else ringEntry->cached = value;
  }
};

// Inline: every quick call and anewarray starts here.
__attribute__((always_inline)) inline CallSite callSite(std::uint32_t index) {
  if (index < kInlineCacheEntries) {
    InlineCacheEntry* e = getInlineCacheEntry(index);
    if (e->site != R.ip || !e->cached) badCallSite(index);
    return {nullptr, e, e->savedOperand};
  }
  std::uint32_t* word = romCallSiteCacheWord(index);
  if (!word || !isRomBytecodeAddress(R.ip)) badCallSite(index);
  return {word, nullptr, romCallSitePoolIndex(index)};
}

MethodRecord* cachedMethod(const CallSite& site) {
  auto* m = static_cast<MethodRecord*>(site.cached());
  if (!m) {
    // A ROM site's first use: its pool entry is resolved in the image.
    m = poolMethod(site.poolIndex);
    site.store(m);
  }
  return m;
}

// The method a call site runs for a receiver of class receiverClass, m being the site's
// cached one: m for its own class or the class it was last looked up for, the site's older
// method for the class before that, else what lookUp finds, which becomes the cached method.
template <typename LookUp>
MethodRecord* receiverMethod(const CallSite& site, std::uint32_t index, MethodRecord* m, ClassRecord* receiverClass,
                             std::uint32_t receiver, LookUp lookUp) {
  std::uint32_t classWord = toVmWord(receiverClass);
  CallSiteReceivers& seen = callSiteReceivers(index);
  if (classWord == seen.last || receiverClass == m->clazz.get()) return m;
  if (classWord == seen.olderClass) return fromVmWord<MethodRecord>(seen.olderMethod);
  MethodRecord* target = lookUp();
  seen.olderClass = seen.last ? seen.last : toVmWord(m->clazz.get());
  seen.olderMethod = toVmWord(m);
  seen.last = classWord;
  site.store(target);
  precheckBeforeCall(target, receiver);
  return target;
}

}  // namespace

void invokeVirtualQuick() {
  std::uint32_t index = u2(R.ip + 1);
  CallSite site = callSite(index);
  MethodRecord* m = cachedMethod(site);
  std::uint32_t receiver = R.sp[1 - static_cast<std::int32_t>(m->argumentWords)];
  ClassRecord* receiverClass = objectOrThrow(receiver)->clazz.get();
  m = receiverMethod(site, index, m, receiverClass, receiver, [&] {
    // Looked up from the method the site names, so the access rules of that method
    // decide, whichever override was cached before.
    MethodRecord* resolved = poolMethod(site.poolIndex);
    MethodRecord* target = lookupOverridingMethod(receiverClass, resolved);
    if (!target) missingReceiverMethod(receiverClass, resolved);
    return target;
  });
  R.ip += 3;
  invokeMethod(m);
}

void invokeInterfaceQuick() {
  std::uint32_t index = u2(R.ip + 1);
  CallSite site = callSite(index);
  MethodRecord* m = cachedMethod(site);
  std::uint32_t count = R.ip[3];
  std::uint32_t receiver = R.sp[1 - static_cast<std::int32_t>(count)];
  ClassRecord* receiverClass = objectOrThrow(receiver)->clazz.get();
  m = receiverMethod(site, index, m, receiverClass, receiver, [&] {
    MethodRecord* resolved = poolMethod(site.poolIndex);
    MethodRecord* target = lookupMethodByKey(receiverClass, resolved->nameTypeKey, currentClass());
    if (!target || (target->accessFlags & ACC_STATIC)) missingReceiverMethod(receiverClass, resolved);
    if (!(target->accessFlags & ACC_PUBLIC)) {
      char name[256];
      std::uint32_t length = 0;
      const char* method = keyToName(target->nameKey(), &length);
      vmFatalErrorf("No such method %s.%.*s", getClassNameBuffer(target->clazz.get(), name, sizeof name),
                    static_cast<int>(length), method);
    }
    return target;
  });
  R.ip += 5;
  invokeMethod(m);
}

namespace {

void newArrayQuick() {
  std::uint32_t index = u2(R.ip + 1);
  CallSite site = callSite(index);
  auto* arrayClass = static_cast<ClassRecord*>(site.cached());
  if (!arrayClass) {
    arrayClass = getArrayClassOf(resolveClassEntry(R.cp, site.poolIndex, currentClass()));
    site.store(arrayClass);
  }
  std::int32_t length = static_cast<std::int32_t>(R.sp[0]);
  if (length < 0) throwByClassName("java/lang/NegativeArraySizeException");
  R.sp[0] = toVmWord(allocArray(arrayClass, length));
  R.ip += 3;
}

}  // namespace

JavaObject* newInstanceOf(ClassRecord* clazz) {
  JavaObject* object = allocInstance(clazz);
  if (clazz->cleanup) {
    void* slot = object;
    addCleanupCallback(&slot, reinterpret_cast<CleanupCallback>(fromVmWord<void>(clazz->cleanup)));
    object = static_cast<JavaObject*>(slot);
  }
  return object;
}

void newMultiArray(ClassRecord* arrayClass, std::uint32_t dims) {
  std::int32_t sizes[255];
  for (std::uint32_t i = 0; i < dims; ++i) sizes[i] = static_cast<std::int32_t>(R.sp[static_cast<std::int32_t>(i - dims + 1)]);
  for (std::uint32_t i = 0; i < dims; ++i) {
    if (sizes[i] < 0) throwByClassName("java/lang/NegativeArraySizeException");
  }
  JavaArray* array = allocMultiArray(arrayClass, sizes, dims);
  R.sp -= dims;
  push(toVmWord(array));
  R.ip += 4;
}

void invokeSpecialQuick() {
  auto* m = poolMethod(u2(R.ip + 1));
  objectOrThrow(R.sp[1 - static_cast<std::int32_t>(m->argumentWords)]);
  R.ip += 3;
  if (returnsAtOnce(m)) R.sp -= m->argumentWords;
  else invokeMethod(m);
}

namespace {

// The name-and-type key of sqrt(D)D and java/lang/Math.sqrt, found once per VM run.
VM_BSS std::uint32_t sqrtNameTypeKey;
VM_BSS std::uint32_t mathSqrtWord;

// The key rules out every other native at once; Math is ready once its own call got here.
bool isMathSqrt(const MethodRecord* m) {
  if (!sqrtNameTypeKey) sqrtNameTypeKey = nameAndTypeKeyOf("sqrt", "(D)D");
  if (m->nameTypeKey != sqrtNameTypeKey) return false;
  if (!mathSqrtWord) mathSqrtWord = toVmWord(findReadyMethod("java/lang/Math", "sqrt", "(D)D"));
  return mathSqrtWord && m == fromVmWord<MethodRecord>(mathSqrtWord);
}

}  // namespace

void invokeStaticQuick() {
  auto* m = poolMethod(u2(R.ip + 1));
  if (needsInit(m->clazz.get())) return;
  R.ip += 3;
  // Square root is rounded exactly like the four operations: the loop's host arithmetic
  // gives the native's bits (host_float.h) without the cost of a native call.
  if ((m->accessFlags & ACC_NATIVE) && isMathSqrt(m)) {
    pushBits64(hostDoubleSqrt(popBits64()));
    return;
  }
  invokeMethod(m);
}

void newQuick() {
  auto* c = poolClass(u2(R.ip + 1));
  if (needsInit(c)) {
    reschedule();
    return;
  }
  push(toVmWord(newInstanceOf(c)));
  R.ip += 3;
}

void executeQuick(std::uint8_t op) {
  const std::uint8_t* ip = R.ip;
  std::uint32_t operand = u2(ip + 1);
  switch (op) {
    case OP_GETSTATIC_QUICK: case OP_GETSTATIC_QUICK_REF: case OP_GETSTATIC2_QUICK:
    case OP_PUTSTATIC_QUICK: case OP_PUTSTATIC2_QUICK: {
      auto* f = poolField(operand);
      if (needsInit(f->clazz.get())) {
        reschedule();
        break;
      }
      auto* slot = fromVmWord<std::uint32_t>(f->slot);
      if (op == OP_GETSTATIC2_QUICK) {
        push(slot[0]);
        push(slot[1]);
      } else if (op == OP_PUTSTATIC2_QUICK) {
        slot[1] = pop();
        slot[0] = pop();
      } else if (op == OP_PUTSTATIC_QUICK) {
        slot[0] = pop();
      } else {
        push(slot[0]);
      }
      R.ip += 3;
      break;
    }
    case OP_ANEWARRAY_QUICK: newArrayQuick(); break;
    case OP_MULTIANEWARRAY_QUICK: newMultiArray(poolClass(operand), ip[3]); break;
    default: vmFatalErrorf("Illegal bytecode %d", op);
  }
}

}  // namespace quor::engine
