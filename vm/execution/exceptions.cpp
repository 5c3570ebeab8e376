// Throwables and exception dispatch (see exceptions.h).
#include "vm/execution/exceptions.h"

#include "vm/execution/debugger_agent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "vm/execution/class_lookup.h"
#include "vm/execution/frames.h"
#include "vm/memory/heap.h"
#include "vm/memory/heap_report.h"
#include "vm/execution/monitors.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

VM_BSS std::uint32_t vmPreallocatedOutOfMemoryError;

namespace {

// The throwable being created: a second creation meanwhile ends the VM.
struct CreationGuard {
  const char* className;
  std::uint32_t message;
};
VM_BSS CreationGuard creating;

constexpr std::uint32_t kDetailMessageField = 0;  // instance word 2
constexpr std::uint32_t kBacktraceField = 1;      // instance word 3

void reportToStdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}
VmReportSink reportSink = reportToStdout;

const char* const kLinkageErrors[] = {
    "java/lang/AbstractMethodError", "java/lang/ClassCircularityError",   "java/lang/ClassFormatError",
    "java/lang/IllegalAccessError",  "java/lang/IncompatibleClassChangeError", "java/lang/InstantiationError",
    "java/lang/NoSuchMethodError",   "java/lang/NoSuchFieldError",        "java/lang/VerifyError",
};

bool isLinkageError(const char* name) {
  for (const char* linkage : kLinkageErrors) {
    if (std::strcmp(name, linkage) == 0) return true;
  }
  return false;
}

std::string messageText(std::uint32_t string) { return javaStringText(fromVmWord<JavaString>(string)); }

[[noreturn]] void endWith(const std::string& head, const std::string& message, bool hasMessage) {
  std::string text = head + (hasMessage ? ": " + message + "." : ".");
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "%s", text.c_str());
  vmFatalError(vmMessageBuffer);
}

bool isCustomCodeFrame(const FrameHeader* frame) { return frame->method.get() == runCustomCodeMethod(); }

}  // namespace

void setVmReportSink(VmReportSink sink) { reportSink = sink ? sink : reportToStdout; }

void throwThrowable(std::uint32_t throwable) {
  if (throwable == 0) vmFatalError("THROW called with NULL");
  throw VmThrow{throwable};
}

void throwOutOfMemoryError() { throwThrowable(vmPreallocatedOutOfMemoryError); }

JavaString* throwableMessage(JavaObject* throwable) {
  return fromVmWord<JavaString>(throwable->fields[kDetailMessageField]);
}

JavaObject* newThrowableByName(const char* className, JavaString* message) {
  std::uint32_t messageWord = message ? toVmWord(message) : 0;
  if (isLinkageError(className)) endWith(className, messageText(messageWord), message != nullptr);
  if (creating.className) {
    bool loadingFailure = std::strcmp(className, "java/lang/NoClassDefFoundError") == 0 ||
                          std::strcmp(className, "java/lang/ClassNotFoundException") == 0;
    if (loadingFailure) endWith(creating.className, messageText(creating.message), creating.message != 0);
    endWith(std::string(className) + " while loading exception class " + creating.className, messageText(messageWord),
            message != nullptr);
  }
  // Set only while this creation runs: a failure (OutOfMemoryError) leaves through the
  // destructor, so later throws still work.
  struct CreationScope {
    CreationScope(const char* name, std::uint32_t text) { creating = {name, text}; }
    ~CreationScope() { creating = {}; }
  } scope(className, messageWord);
  JavaObject* throwable = allocInstance(getClass(className));
  TemporaryRootsScope roots;  // the backtrace is allocated next
  pushTemporaryRoot(&throwable);
  fillBacktrace(throwable);
  return throwable;
}

void throwByClassName(const char* className) { throwThrowable(toVmWord(newThrowableByName(className, nullptr))); }

void throwWithMessage(const char* className, const char* message) {
  throwThrowable(toVmWord(newThrowableWithMessage(className, message)));
}

JavaObject* newThrowableWithMessage(const char* className, const char* message) {
  if (isLinkageError(className)) endWith(className, message ? message : "", message != nullptr);
  JavaString* string = nullptr;
  if (message && vmPreallocatedOutOfMemoryError) {
    catchVmThrow([&] { string = newStringFromUtf8(message, static_cast<std::uint32_t>(std::strlen(message))); });
  } else if (message) {
    // Before start-up made its OutOfMemoryError a failed allocation ends the VM anyway.
    string = newStringFromUtf8(message, static_cast<std::uint32_t>(std::strlen(message)));
  }
  TemporaryRootsScope roots;
  pushTemporaryRoot(&string);
  JavaObject* throwable = newThrowableByName(className, string);
  throwable->fields[kDetailMessageField] = string ? toVmWord(string) : 0;
  return throwable;
}

void throwNoSuchMemberError(ConstantPool* pool, std::uint32_t index) {
  std::uint32_t nameTypeKey = pool->entry(pool->entry(index) >> 16);
  bool isField = (pool->tag(index) & ~CONSTANT_RESOLVED) == CONSTANT_Fieldref;
  std::uint32_t length = 0;
  const char* name = keyToName(nameTypeKey & 0xFFFF, &length);
  char signature[kVmMessageBufferSize];
  if (isField) change_Key_to_FieldSignature_inBuffer(nameTypeKey >> 16, signature, sizeof signature);
  else change_Key_to_MethodSignature_inBuffer(nameTypeKey >> 16, signature, sizeof signature);
  // The message is cut at the VM's message size, as every thrown message is.
  std::string text = std::string("No such ") + (isField ? "field " : "method ") +
                     std::string(name ? name : "?", name ? length : 1) + "." + signature;
  text.resize(std::min<std::size_t>(text.size(), kVmMessageBufferSize - 1));
  throwWithMessage(isField ? "java/lang/NoSuchFieldError" : "java/lang/NoSuchMethodError", text.c_str());
}

void fillBacktrace(JavaObject* throwable) {
  if (!currentThread() || !vmRegisters.fp) return;
  fillBacktraceFrom(throwable, vmRegisters.fp, vmRegisters.ip);
}

void fillBacktraceFrom(JavaObject* throwable, FrameHeader* top, const std::uint8_t* topIp) {
  if (!currentThread() || !top) return;
  std::uint32_t frames = 0;
  for (FrameHeader* f = top; f; f = f->previous.get()) {
    ++frames;
    if (f->previousIp == KILLTHREAD) break;
  }
  TemporaryRootsScope scope;
  pushTemporaryRoot(&throwable);
  std::uint32_t* block = allocHeapObject(3 + 2 * frames, GCT_ARRAY);
  if (!block) return;
  auto* backtrace = reinterpret_cast<JavaArray*>(block);
  backtrace->clazz.word = wellKnownClasses()->primitiveArrays[T_INT];
  backtrace->monitor = 0;
  backtrace->length = 2 * frames;
  reportNewBlock(backtrace);
  std::uintptr_t ip = reinterpret_cast<std::uintptr_t>(topIp);
  std::uint32_t i = 0;
  for (FrameHeader* f = top; f && i < frames; f = f->previous.get(), ++i) {
    MethodRecord* m = f->method.get();
    backtrace->data[2 * i] = toVmWord(m);
    backtrace->data[2 * i + 1] = static_cast<std::uint32_t>(ip - m->code);
    ip = f->previousIp;
  }
  throwable->fields[kBacktraceField] = toVmWord(backtrace);
}

bool hideFrameInBacktrace(const ClassRecord* clazz, const MethodRecord* method) {
  char name[256];
  getClassNameBuffer(clazz, name, sizeof name);
  bool hasPackage = std::strchr(name, '/') != nullptr;
  return hasPackage && !(clazz->accessFlags & CLASS_FROM_APP_ARCHIVE) &&
         !(method->accessFlags & (ACC_PUBLIC | ACC_PROTECTED));
}

void printBacktrace(JavaObject* throwable, void (*line)(const char* text)) {
  auto* backtrace = fromVmWord<JavaArray>(throwable->fields[kBacktraceField]);
  for (std::uint32_t i = 0; backtrace && i + 1 < backtrace->length; i += 2) {
    auto* m = fromVmWord<MethodRecord>(backtrace->data[i]);
    if (hideFrameInBacktrace(m->clazz.get(), m)) {
      line("\tat <internal method>\n");
      continue;
    }
    char name[256];
    getClassNameBuffer(m->clazz.get(), name, sizeof name);
    for (char* c = name; *c; ++c) {
      if (*c == '/') *c = '.';
    }
    std::uint32_t length = 0;
    const char* method = keyToName(m->nameKey(), &length);
    char text[600];
    std::snprintf(text, sizeof text, "\tat %s.%.*s(+%ld)\n", name, static_cast<int>(length), method ? method : "?",
                  static_cast<long>(backtrace->data[i + 1]));
    line(text);
  }
}

void reportBacktrace(JavaObject* throwable) { printBacktrace(throwable, reportSink); }

const HandlerEntry* findHandlerEntry(ClassRecord* clazz, const HandlerTable* table, JavaObject* throwable,
                                     std::uint32_t offset) {
  for (std::uint32_t i = 0; i < table->count; ++i) {
    const HandlerEntry& e = table->entries[i];
    if (offset < e.startPc || offset >= e.endPc) continue;
    if (e.catchType == 0) return &e;
    auto* catchClass = fromVmWord<ClassRecord>(clazz->constantPool->entry(e.catchType));
    if (catchClass && isAssignableClass(throwable->clazz.get(), catchClass)) return &e;
  }
  return nullptr;
}

std::string throwableText(JavaObject* throwable) {
  char name[256];
  getClassNameBuffer(throwable->clazz.get(), name, sizeof name);
  std::string text = name;
  // ": message" only when the throwable has one.
  if (throwable->fields[kDetailMessageField]) text += ": " + messageText(throwable->fields[kDetailMessageField]);
  return text;
}

void reportUncaughtException(std::uint32_t throwable) {
  reportSink(("Uncaught exception " + throwableText(fromVmWord<JavaObject>(throwable)) + ".\n").c_str());
}

void dispatchException(std::uint32_t* throwableSlot, bool nativeCall) {
  if (!currentThread()) {
    auto* t = fromVmWord<JavaObject>(*throwableSlot);
    std::string message = messageText(t->fields[kDetailMessageField]);
    if (message.empty()) getClassNameBuffer(t->clazz.get(), vmMessageBuffer, sizeof vmMessageBuffer);
    else std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "%s", message.c_str());
    vmFatalError(vmMessageBuffer);
  }
  // Unlocking and the class-initialisation callback may allocate.
  TemporaryRootsScope scope;
  pushTemporaryRootWord(throwableSlot);
  std::uint32_t adjust = nativeCall ? 1 : 0;
  FrameHeader* frame = vmRegisters.fp;
  std::uintptr_t ip = reinterpret_cast<std::uintptr_t>(vmRegisters.ip);
  FrameHeader* throwFrame = frame;
  auto* throwIp = vmRegisters.ip;
  bool searchHandlers = true;
  while (frame) {
    MethodRecord* m = frame->method.get();
    auto* throwable = fromVmWord<JavaObject>(*throwableSlot);
    if (m->handlers && searchHandlers) {
      auto offset = static_cast<std::uint32_t>(ip - m->code) - adjust;
      const HandlerEntry* handler =
          findHandlerEntry(m->clazz.get(), fromVmWord<HandlerTable>(m->handlers), throwable, offset);
      if (handler) {
        if (vmDebuggerAttached()) {
          vmDebuggerAgent().reportException(*throwableSlot, throwFrame, throwIp, frame, handler->handlerPc);
        }
        vmRegisters.fp = frame;
        vmRegisters.ip = fromVmWord<std::uint8_t>(m->code) + handler->handlerPc;
        vmRegisters.lp = reinterpret_cast<std::uint32_t*>(frame) - m->frameSize;
        vmRegisters.cp = m->clazz->constantPool.get();
        vmRegisters.sp = frame->operands();
        *vmRegisters.sp = *throwableSlot;
        return;
      }
    }
    bool customCode = isCustomCodeFrame(frame);
    if (customCode && frame->operands()[0]) {
      auto callback = reinterpret_cast<CustomCodeCallback>(static_cast<std::uintptr_t>(frame->operands()[0]));
      frame->operands()[0] = *throwableSlot;
      CustomCodeFrameRef ref{frame, frame->operands()};
      callback(&ref);
      frame = ref.frame;
      *throwableSlot = ref.slot[0];
    }
    if (frame->syncObject > 1) {
      auto* locked = fromVmWord<JavaObject>(frame->syncObject);
      frame->syncObject = 0;
      const char* problem = nullptr;
      if (exitMonitor(locked, &problem) == MONITOR_ERROR) {
        vmRegisters.fp = frame;
        vmRegisters.ip = reinterpret_cast<std::uint8_t*>(ip);
        vmRegisters.sp = frame->operands() - 1;
        JavaObject* replacement = allocInstance(getClass(problem));
        *throwableSlot = toVmWord(replacement);
        searchHandlers = false;  // this frame's handlers had their chance
        continue;
      }
    }
    searchHandlers = true;
    ip = frame->previousIp;
    frame = frame->previous.get();
    adjust = customCode ? 0 : 1;
  }
  if (vmDebuggerAttached()) vmDebuggerAgent().reportException(*throwableSlot, throwFrame, throwIp, nullptr, 0);
  reportUncaughtException(*throwableSlot);
  printBacktrace(fromVmWord<JavaObject>(*throwableSlot), reportSink);
  terminateCurrentThread();
  if (liveThreadCount() == 0 && !allThreads()) exitVmWithCode(kFatalExitCode);
}

}  // namespace quor
