// Class loading and linking (see class_loader.h).
#include "vm/classfile/class_loader.h"

#include <cstring>
#include <string>
#include <vector>

#include "vm/execution/class_lookup.h"
#include "vm/classfile/class_parser.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/exceptions.h"
#include "vm/rom/name_table.h"
#include "vm/execution/threads.h"
#include "vm/execution/resolution.h"
#include "vm/memory/temporary_roots.h"
#include "vm/support/vm_fatal.h"
#include "vm/rom/vm_records.h"

namespace quor {

namespace {

// Throwable.detailMessage, the first instance word of every throwable.
constexpr std::uint32_t kThrowableMessageWord = 0;

bool isJavaLangObject(const ClassRecord* clazz) {
  return clazz == findClassRecordByName("java/lang/Object", 16);
}

// Walks up while raw: parse, mark loaded, and check the superclass found.
void loadChain(ClassRecord* clazz, std::vector<ClassRecord*>& taken) {
  for (ClassRecord* c = clazz; c && c->status == CLASS_RAW;) {
    c->status = CLASS_LOADING;
    taken.push_back(c);
    readRawClass(c);
    c->status = CLASS_LOADED;
    ClassRecord* super = c->superclass.get();
    if (!super) return;
    // An array record has no class record's fields: refuse it before anything walks it.
    if (super->isArray()) throwWithMessage("java/lang/ClassFormatError", "Bad superclass");
    switch (super->status) {
      case CLASS_ERROR: throwByClassName("java/lang/NoClassDefFoundError");
      case CLASS_LOADED: throwByClassName("java/lang/ClassCircularityError");
      case CLASS_LOADING: vmInternalError("Expected class status of CLASS_RAW or CLASS_LINKED");
      default: break;
    }
    c = super;
  }
}

// A class without a cleanup function of its own takes its nearest ancestor's.
void inheritCleanup(ClassRecord* clazz) {
  for (ClassRecord* c = clazz; c; c = c->superclass.get()) {
    if (c->cleanup) continue;
    ClassRecord* a = c->superclass.get();
    while (a && !a->cleanup) a = a->superclass.get();
    if (!a) return;
    c->cleanup = a->cleanup;
  }
}

void checkSuperclass(ClassRecord* clazz) {
  ClassRecord* super = clazz->superclass.get();
  if (!super) {
    if (!isJavaLangObject(clazz)) throwWithMessage("java/lang/ClassFormatError", "Bad superclass");
    clazz->instanceSize = 0;
    return;
  }
  if (super->isArray()) throwWithMessage("java/lang/ClassFormatError", "Bad superclass");
  if (super->isInterface()) throwWithMessage("java/lang/IncompatibleClassChangeError", "Class extends an interface");
  if (super->accessFlags & ACC_FINAL) throwWithMessage("java/lang/VerifyError", "Class extends a final class");
  checkClassAccess(super, clazz);
  if (clazz->isInterface() && !isJavaLangObject(super)) throwWithMessage("java/lang/ClassFormatError", "Bad superclass");
  clazz->instanceSize = super->instanceSize;
}

void checkInterfaces(ClassRecord* clazz) {
  if (!clazz->interfaces) return;
  auto* list = fromVmWord<std::uint16_t>(clazz->interfaces);
  ConstantPool* pool = clazz->constantPool.get();
  for (std::uint32_t i = 1; i <= list[0]; ++i) {
    auto* iface = fromVmWord<ClassRecord>(pool->entry(list[i]));
    if (iface->isArray()) throwWithMessage("java/lang/ClassFormatError", "Class implements an array class");
    switch (iface->status) {
      case CLASS_ERROR: throwByClassName("java/lang/NoClassDefFoundError");
      case CLASS_LOADED: throwByClassName("java/lang/ClassCircularityError");
      case CLASS_RAW: loadClassWithSuperclasses(iface); break;
      case CLASS_LOADING: vmInternalError("Expected class status >= CLASS_LINKED");
      default: break;
    }
    if (!iface->isInterface()) {
      throwWithMessage("java/lang/IncompatibleClassChangeError", "Class implements a non-interface");
    }
    checkClassAccess(iface, clazz);
  }
}

void layOutInstance(ClassRecord* clazz) {
  std::uint32_t words = static_cast<std::uint16_t>(clazz->instanceSize);
  if (auto* table = fromVmWord<FieldTable>(clazz->fieldTable)) {
    for (std::uint32_t i = 0; i < table->count; ++i) {
      FieldRecord& f = table->fields[i];
      if (f.accessFlags & ACC_STATIC) continue;
      f.slot = words;
      words += f.accessFlags & FIELD_TWO_WORDS ? 2 : 1;
    }
  }
  if (words >= kMaxInstanceWords) vmFatalError("Instance too big (256KB or more)");
  clazz->instanceSize = static_cast<std::int16_t>(words);
}

void linkClass(ClassRecord* clazz) {
  checkSuperclass(clazz);
  checkInterfaces(clazz);
  layOutInstance(clazz);
  clazz->status = CLASS_LINKED;
  if (vmDebuggerAttached()) vmDebuggerAgent().classPrepared(clazz, currentThread());
}

// The highest class of the run below CLASS_LINKED that starts at clazz, until none.
void linkTopDown(ClassRecord* clazz) {
  while (clazz->status < CLASS_LINKED) {
    ClassRecord* top = clazz;
    while (top->superclass && top->superclass->status < CLASS_LINKED) top = top->superclass.get();
    linkClass(top);
  }
}

// "<class>" or "<class>: <old message> ".
void renameThrowable(std::uint32_t* thrownSlot, ClassRecord* clazz) {
  std::uint32_t& thrown = *thrownSlot;
  if (thrown == vmPreallocatedOutOfMemoryError) return;
  auto* throwable = fromVmWord<JavaObject>(thrown);
  char name[kVmMessageBufferSize];
  getClassNameBuffer(clazz, name, sizeof name);
  std::string text = name;
  // The old text as the same modified UTF-8 that makes the new String: non-ASCII
  // characters survive, and a long message is cut instead of ending the VM.
  if (JavaString* old = throwableMessage(throwable)) {
    std::string oldText = javaStringText(old);
    if (text != oldText) text += ": " + oldText + " ";
  }
  if (text.size() >= kVmMessageBufferSize) {
    std::size_t cut = kVmMessageBufferSize - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text.resize(cut);
  }
  // The new message may move the throwable: reach it through a rooted word.
  TemporaryRootsScope scope;
  pushTemporaryRootWord(&thrown);
  catchVmThrow([&] {
    JavaString* message = newStringFromUtf8(text.c_str(), static_cast<std::uint32_t>(text.size()));
    fromVmWord<JavaObject>(thrown)->fields[kThrowableMessageWord] = toVmWord(message);
  });
}

}  // namespace

void clearClassToRaw(ClassRecord* clazz) {
  auto* from = reinterpret_cast<std::uint8_t*>(&clazz->superclass);
  auto* end = reinterpret_cast<std::uint8_t*>(clazz) + sizeof(ClassRecord);
  std::memset(from, 0, static_cast<std::size_t>(end - from));
  clazz->status = CLASS_RAW;
}

void loadClassWithSuperclasses(ClassRecord* clazz) {
  if (clazz->status != CLASS_RAW) vmInternalError("Expected class status of CLASS_RAW");
  std::vector<ClassRecord*> taken;
  std::uint32_t thrown = catchVmThrow([&] {
    loadChain(clazz, taken);
    inheritCleanup(clazz);
    linkTopDown(clazz);
  });
  if (!thrown) return;
  renameThrowable(&thrown, clazz);
  // Every class this call took out of CLASS_RAW and did not link goes back, so the
  // next use starts afresh instead of tripping over a half-loaded superclass.
  for (ClassRecord* c : taken) {
    if (c == clazz || c->status < CLASS_LINKED) clearClassToRaw(c);
  }
  throwThrowable(thrown);
}

}  // namespace quor
