// Core java.lang natives: Object, Class, System and Runtime.
#include <cstdint>
#include <cstring>
#include <string>

#include "vm/execution/class_init.h"
#include "vm/execution/class_lookup.h"
#include "vm/classfile/class_parser.h"
#include "vm/classfile/class_restriction.h"
#include "vm/memory/collector.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/memory/heap.h"
#include "vm/rom/name_table.h"
#include "vm/native/vm_hooks.h"
#include "vm/native/native_invoke.h"
#include "vm/execution/resolution.h"
#include "vm/rom/rom_image.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"

namespace quor {
// The application rewriting before a method's first run, when the rewriter is linked in.
void precheckMethodOnce(MethodRecord* method) __attribute__((weak));
}  // namespace quor

using namespace quor;

namespace {

// Longer names cannot name a class: Class.forName answers ClassNotFoundException for them.
constexpr std::size_t kMaxClassNameBytes = 255;
// Class.forName is reached through invokestatic and its quick form, both this long.
constexpr std::intptr_t kInvokeStaticLength = 3;

JavaObject* receiver() { return nativeObjectParameter(0); }
ClassRecord* receiverClass() { return reinterpret_cast<ClassRecord*>(nativeObjectParameter(0)); }

bool isClassNotFound(std::uint32_t thrown) {
  char name[128];
  getClassNameBuffer(fromVmWord<JavaObject>(thrown)->clazz.get(), name, sizeof name);
  return !std::strcmp(name, "java/lang/NoClassDefFoundError") || !std::strcmp(name, "java/lang/ClassNotFoundException");
}

// Whether the method that called the running native is the application's own code.
bool calledByApplication() {
  const ClassRecord* caller = vmRegisters.fp ? vmRegisters.fp->method->clazz.get() : nullptr;
  return caller && (caller->accessFlags & CLASS_FROM_APP_ARCHIVE);
}

}  // namespace

extern "C" void Java_java_lang_Object_getClass() { pushObjectResult(receiver()->clazz.get()); }

extern "C" void Java_java_lang_Object_hashCode() { pushIntResult(computeIdentityHash(receiver())); }

extern "C" void Java_java_lang_System_identityHashCode() {
  JavaObject* object = nativeObjectParameter(0);
  pushIntResult(object ? computeIdentityHash(object) : 0);
}

extern "C" void Java_java_lang_Class_forName() {
  auto* name = fromVmWord<JavaString>(nativeParameter(0));
  if (!name) throwByClassName("java/lang/NullPointerException");
  std::string text = javaStringText(name);
  std::string internal = text;
  for (char& c : internal) {
    if (c == '.') c = '/';
  }
  if (text.empty() || text.size() > kMaxClassNameBytes || text.find('/') != std::string::npos) {
    throwByClassName("java/lang/ClassNotFoundException");
  }
  // Classes the handset withholds from this application look absent, and so do, to the
  // application's own code, the classes that only implement the platform: by name it
  // could otherwise instantiate them and use them through a public supertype.
  NameRule rule = applicationNameRule(internal.c_str()).rule;
  if (rule == NameRule::kWithheldByHandset || rule == NameRule::kWithheldByKind ||
      (rule == NameRule::kInternal && calledByApplication())) {
    throwWithMessage("java/lang/ClassNotFoundException", text.c_str());
  }
  // A class whose initialisation failed exists but cannot be used.
  ClassRecord* known = nullptr;
  catchVmThrow([&] { known = getRawClass(internal.c_str()); });
  if (known && !known->isArray() && known->status == CLASS_ERROR) {
    throwWithMessage("java/lang/NoClassDefFoundError", text.c_str());
  }
  ClassRecord* found = nullptr;
  std::uint32_t thrown = catchVmThrow([&] {
    setClassLoadSwitch(true);
    found = getClass(internal.c_str());
  });
  setClassLoadSwitch(false);
  if (thrown) {
    if (isClassNotFound(thrown)) throwWithMessage("java/lang/ClassNotFoundException", text.c_str());
    throwThrowable(thrown);
  }
  if (!found->isArray() && found->status != CLASS_READY) {
    // The class initialises first and the invoke then runs again, finding it ready;
    // the initialiser frames return to the invoke with the name still on the stack.
    vmRegisters.ip -= kInvokeStaticLength;
    FrameHeader* before = vmRegisters.fp;
    std::uint32_t failed = catchVmThrow([&] { ensureClassInitialized(found); });
    if (failed) {
      vmRegisters.ip += kInvokeStaticLength;
      throwThrowable(failed);
    }
    if (vmRegisters.fp != before) return;
    vmRegisters.ip += kInvokeStaticLength;
  }
  pushObjectResult(found);
}

extern "C" void Java_java_lang_Class_getName() {
  char name[512];
  getClassNameBuffer(receiverClass(), name, sizeof name);
  for (char* p = name; *p; ++p) {
    if (*p == '/') *p = '.';
  }
  pushObjectResult(newStringFromUtf8(name, static_cast<std::uint32_t>(std::strlen(name))));
}

extern "C" void Java_java_lang_Class_isInterface() { pushIntResult(receiverClass()->isInterface() ? 1 : 0); }
extern "C" void Java_java_lang_Class_isArray() { pushIntResult(receiverClass()->isArray() ? 1 : 0); }
extern "C" void Java_java_lang_Class_isInstance() {
  JavaObject* object = nativeObjectParameter(1);
  pushIntResult(object && isAssignableClass(object->clazz.get(), receiverClass()) ? 1 : 0);
}

extern "C" void Java_java_lang_System_currentTimeMillis() { pushLongResult(wallClockMillis()); }

extern "C" void Java_java_lang_System_arraycopy() {
  auto* src = fromVmWord<JavaArray>(nativeParameter(0));
  std::int32_t srcPos = nativeIntParameter(1);
  auto* dst = fromVmWord<JavaArray>(nativeParameter(2));
  std::int32_t dstPos = nativeIntParameter(3), length = nativeIntParameter(4);
  if (!src || !dst) throwByClassName("java/lang/NullPointerException");
  ClassRecord* srcClass = src->clazz.get();
  ClassRecord* dstClass = dst->clazz.get();
  if (!srcClass->isArray() || !dstClass->isArray()) throwByClassName("java/lang/ArrayStoreException");
  ArrayClassRecord* s = asArrayClass(srcClass);
  ArrayClassRecord* d = asArrayClass(dstClass);
  bool srcPrimitive = s->gcType == GCT_ARRAY, dstPrimitive = d->gcType == GCT_ARRAY;
  if (srcPrimitive != dstPrimitive || (srcPrimitive && s->element != d->element)) {
    throwByClassName("java/lang/ArrayStoreException");
  }
  if (length < 0 || srcPos < 0 || dstPos < 0 ||
      static_cast<std::int64_t>(srcPos) + length > static_cast<std::int64_t>(src->length) ||
      static_cast<std::int64_t>(dstPos) + length > static_cast<std::int64_t>(dst->length)) {
    throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  }
  if (srcPrimitive) {
    std::uint32_t size = s->itemSize;
    std::memmove(dst->bytes() + static_cast<std::size_t>(dstPos) * size,
                 src->bytes() + static_cast<std::size_t>(srcPos) * size, static_cast<std::size_t>(length) * size);
    return;
  }
  auto* target = fromVmWord<ClassRecord>(d->element);
  bool checked = !isAssignableClass(srcClass, dstClass);
  if (!checked || src == dst) {
    std::memmove(dst->data + dstPos, src->data + srcPos, static_cast<std::size_t>(length) * 4);
    return;
  }
  // Element by element: the elements before a mismatch are stored, as the JVM does.
  for (std::int32_t i = 0; i < length; ++i) {
    std::uint32_t element = src->data[srcPos + i];
    if (element && !isAssignableClass(fromVmWord<JavaObject>(element)->clazz.get(), target)) {
      throwByClassName("java/lang/ArrayStoreException");
    }
    dst->data[dstPos + i] = element;
  }
}

// A host that does not let applications end the VM answers through its exit hook
// (which may raise SecurityException); the caller then goes on.
extern "C" void Java_java_lang_Runtime_exitInternal() {
  std::int32_t code = nativeIntParameter(1);
  if (runExitHook(code) == 0) exitVmWithCode(code);
}
extern "C" void Java_java_lang_Runtime_freeMemory() { pushLongResult(getFreeMemory()); }
extern "C" void Java_java_lang_Runtime_totalMemory() { pushLongResult(getHeapSize()); }
// A full collection that asks for no room: it sweeps but never compacts.
extern "C" void Java_java_lang_Runtime_gc() { collectGarbage(0); }

extern "C" void Java_java_lang_Class_isAssignableFrom() {
  auto* other = reinterpret_cast<ClassRecord*>(nativeObjectParameter(1));
  if (!other) throwByClassName("java/lang/NullPointerException");
  pushIntResult(isAssignableClass(other, receiverClass()) ? 1 : 0);
}

namespace {

// Above the constructor that newInstance started: once it has returned, the caller
// goes on with the instance already in place of the Class.
// The frame returns to the last byte of the invoke, so that an exception from the
// constructor is looked up at the invoke in the caller.
void finishNewInstance(CustomCodeFrameRef* ref) {
  if (ref) return;  // the constructor threw: the exception unwinds past
  popMethodFrame();
  vmRegisters.ip += 1;
}

void pushOperand(std::uint32_t word) { *++vmRegisters.sp = word; }

}  // namespace

extern "C" void Java_java_lang_Class_newInstance() {
  ClassRecord* clazz = receiverClass();
  ClassRecord* caller = vmRegisters.fp ? vmRegisters.fp->method->clazz.get() : nullptr;
  if (clazz->isArray() || clazz->isInterface() || (clazz->accessFlags & ACC_ABSTRACT)) {
    throwByClassName("java/lang/InstantiationException");
  }
  MethodRecord* constructor = lookupMethodByKey(clazz, wellKnownClasses()->initNameType, clazz);
  // Without a no-argument constructor of its own the class cannot be instantiated this way.
  if (!constructor || constructor->clazz.get() != clazz) throwByClassName("java/lang/InstantiationException");
  // Protected counts as package access: a subclass elsewhere may not make the instance.
  if (caller && (!isClassAccessible(caller, clazz) ||
                 !isMemberAccessible(caller, constructor->accessFlags & ~ACC_PROTECTED, clazz, clazz))) {
    throwByClassName("java/lang/IllegalAccessException");
  }
  JavaObject* instance = allocInstance(clazz);
  // The result replaces the Class on the caller's stack before the frames go above it.
  vmRegisters.sp[0] = toVmWord(instance);
  vmRegisters.ip -= 1;
  pushMethodFrame(runCustomCodeMethod());
  pushOperand(toVmWord(reinterpret_cast<const void*>(&finishNewInstance)));
  vmRegisters.fp->syncObject = 0;
  pushOperand(toVmWord(instance));  // kept here while the constructor runs
  pushOperand(toVmWord(instance));  // the constructor's receiver
  if (precheckMethodOnce && !(constructor->accessFlags & METHOD_PRECHECKED)) precheckMethodOnce(constructor);
  pushMethodFrame(constructor);
  // A class not yet initialised initialises before its constructor runs.
  if (clazz->status != CLASS_READY) ensureClassInitialized(clazz);
}
