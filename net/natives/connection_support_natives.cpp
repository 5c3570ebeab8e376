// The small natives beside the connection kinds: the URL checker, the protocol registry
// of the generic connection factory (the VM host's 30-entry table), the test kit's exit
// and the inflater of
// com.ombrel.io.InflateInputStream over zlib. Every native is static: arguments count
// from 0.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "device/text/text_temporaries.h"
#include "vmhost/vm_life_cycle.h"
#include "vmhost/vm_modules.h"
#include "net/natives/inflate_step.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/host_handles.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/pinning.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

using namespace quor;
using namespace quor::net;

namespace {

constexpr std::int32_t kSchemeRoom = 64;
constexpr std::int32_t kClassNameRoom = 256;
constexpr std::int32_t kMaxInflaters = 32;
constexpr int kNoInflater = -10;

// Copies of the texts registered by Java, owned here for the rest of the run (the host's
// registry keeps only the pointers). Cleared with the registry at every VM start.
struct RegisteredNames {
  char scheme[kSchemeRoom];
  char className[kClassNameRoom];
};
VM_BSS RegisteredNames registered[kGenericConnectionSchemes];
VM_BSS std::int32_t registeredCount;

// The inflaters of this run: a Java int is used only when it is one of them.
VM_BSS InflaterStream* inflaters[kMaxInflaters];

JavaString* stringArg(std::uint32_t index) { return reinterpret_cast<JavaString*>(nativeObjectParameter(index)); }

// The string as printable ASCII text, terminated; false for null, a string that cannot
// be pinned, an empty or too long text, or a character outside '!'..'~' (no name of a
// scheme or class has one; the single-byte text shows any other character as "?").
bool asciiOf(JavaString* string, char* out, std::int32_t room) {
  if (!string) return false;
  std::int32_t length = getStringLength(string);
  if (length <= 0 || length >= room) return false;
  if (!stringLock(string)) return false;
  std::int32_t bytes = 0;
  char* text = Utf16ToAsciiTemp(getStringChars(string), length, &bytes);
  if (stringUnlock(string) != 0) nativeFatalError("failed to unlock an object.");
  bool ok = bytes == length && std::all_of(text, text + bytes, [](char c) { return c >= '!' && c <= '~' && c != '?'; });
  std::memcpy(out, text, static_cast<std::size_t>(bytes) + 1);
  Utf16ToAsciiTempFree(text);
  return ok;
}

void pushUtf8(const char* text) {
  pushObjectResult(text ? nativeNewStringFromUtf8(text, static_cast<std::int32_t>(std::strlen(text))) : nullptr);
}

// zlib's memory comes from heap buffers, which lie below 2 GB like the record itself.
voidpf heapAlloc(voidpf, uInt items, uInt size) {
  return allocHeapBuffer(static_cast<std::int64_t>(items) * static_cast<std::int64_t>(size));
}
void heapFree(voidpf, voidpf address) { freeHeapBuffer(address); }

// Java holds an inflater as an opaque host handle, taken back when it is forgotten.
const HostHandleKind kInflaterKind{"inflater", true};  // in the VM heap

InflaterStream* inflaterOf(std::int32_t handle) {
  InflaterStream* named = hostHandleAs<InflaterStream>(kInflaterKind, handle);
  for (InflaterStream* stream : inflaters)
    if (named && stream == named) return stream;
  return nullptr;
}

bool remember(InflaterStream* stream) {
  for (InflaterStream*& slot : inflaters) {
    if (!slot) {
      slot = stream;
      return true;
    }
  }
  return false;
}

void forget(InflaterStream* stream) {
  hostHandleRelease(kInflaterKind, stream);
  for (InflaterStream*& slot : inflaters)
    if (slot == stream) slot = nullptr;
}

void pin(void* object) {
  if (objectLock(object) != 0) nativeFatalError("failed to lock an object.");
}
void unpin(void* object) {
  if (objectUnlock(object) != 0) nativeFatalError("failed to unlock an object.");
}

}  // namespace

// ---- URL checker -------------------------------------------------------------------------

extern "C" void Java_jp_co_dovra_cldc_io_MIDPURLChecker_nativeIsTrusted() { pushIntResult(omApp_isTrusted() == 1); }

// Access to URLs is governed by the permission checks of the application manager: no
// URL is restricted here.
extern "C" void Java_jp_co_dovra_cldc_io_MIDPURLChecker_nativeIsRestricted() {
  JavaString* url = stringArg(0);
  if (url) {
    if (!stringLock(url)) throwByClassName("java/lang/OutOfMemoryError");
    stringUnlock(url);
  }
  pushIntResult(0);
}

extern "C" void Java_com_ombrel_io_URLChecker_nativeGetCheckerClassName() { pushUtf8(omURLChecker_getClassName()); }

// ---- Protocol registry -------------------------------------------------------------------

// (String scheme): the registered protocol class name, or null.
extern "C" void Java_com_ombrel_io_GenericConnection_nativeGetProtocolName() {
  char scheme[kSchemeRoom];
  pushUtf8(asciiOf(stringArg(0), scheme, kSchemeRoom) ? omGenericConnection_lookup(scheme) : nullptr);
}

// (String className, String scheme): true once registered; false for a scheme already
// registered (in any letter case), a full table or texts that are no names.
extern "C" void Java_com_ombrel_io_GenericConnection_nativeSetProtocolName() {
  if (registeredCount >= kGenericConnectionSchemes) {
    pushIntResult(0);
    return;
  }
  RegisteredNames& names = registered[registeredCount];
  if (!asciiOf(stringArg(0), names.className, kClassNameRoom) || !asciiOf(stringArg(1), names.scheme, kSchemeRoom)) {
    pushIntResult(0);
    return;
  }
  bool added = omGenericConnection_register(names.scheme, names.className) == 0;
  if (added) ++registeredCount;
  pushIntResult(added ? 1 : 0);
}

// ---- com/ombrel/tck/socket2http/Protocol ------------------------------------------------

// () void: the test kit's run ends here, with exit code 0.
extern "C" void Java_com_ombrel_tck_socket2http_Protocol_nativeExit() { exitVmWithCode(0); }

// ---- com/ombrel/io/InflateInputStream ----------------------------------------------------

// () int: a new inflater for zlib-format data, or 0.
extern "C" void Java_com_ombrel_io_InflateInputStream_nativeInflateInit() {
  auto* stream = static_cast<InflaterStream*>(allocHeapBuffer(sizeof(InflaterStream)));
  if (!stream) {
    pushIntResult(0);
    return;
  }
  stream->z.zalloc = heapAlloc;
  stream->z.zfree = heapFree;
  stream->z.opaque = nullptr;
  if (inflateInit(&stream->z) != Z_OK) {
    freeHeapBuffer(stream);
    pushIntResult(0);
    return;
  }
  std::int32_t handle = hostHandleFor(kInflaterKind, stream);
  if (!handle || !remember(stream)) {
    hostHandleRelease(kInflaterKind, stream);
    inflateEnd(&stream->z);
    freeHeapBuffer(stream);
    pushIntResult(0);
    return;
  }
  pushIntResult(handle);
}

// (int handle, byte[] in, int inLength, byte[] out, int outLength) int: one step.
extern "C" void Java_com_ombrel_io_InflateInputStream_nativeInflateMkII() {
  auto* in = reinterpret_cast<JavaArray*>(nativeObjectParameter(1));
  auto* out = reinterpret_cast<JavaArray*>(nativeObjectParameter(3));
  if (!in || !out) throwByClassName("java/lang/NullPointerException");
  InflaterStream* stream = inflaterOf(nativeIntParameter(0));
  if (!stream) {
    pushIntResult(kNoInflater);
    return;
  }
  pin(in);
  pin(out);
  int result = inflaterStep(*stream, reinterpret_cast<std::uint8_t*>(getByteArrayData(in)), getByteArrayLength(in),
                            nativeIntParameter(2), reinterpret_cast<std::uint8_t*>(getByteArrayData(out)),
                            getByteArrayLength(out), nativeIntParameter(4));
  unpin(out);
  unpin(in);
  pushIntResult(result);
}

// (int handle) int: 0, or -1 when zlib reported an error or there was no inflater.
extern "C" void Java_com_ombrel_io_InflateInputStream_nativeInflateEnd() {
  InflaterStream* stream = inflaterOf(nativeIntParameter(0));
  if (!stream) {
    pushIntResult(-1);
    return;
  }
  int result = inflateEnd(&stream->z);
  forget(stream);
  freeHeapBuffer(stream);
  pushIntResult(result == Z_OK ? 0 : -1);
}

extern "C" void Java_com_ombrel_io_InflateInputStream_nativeGetAvailIn() {
  InflaterStream* stream = inflaterOf(nativeIntParameter(0));
  pushIntResult(stream ? static_cast<std::int32_t>(stream->z.avail_in) : 0);
}

extern "C" void Java_com_ombrel_io_InflateInputStream_nativeGetAvailOut() {
  InflaterStream* stream = inflaterOf(nativeIntParameter(0));
  pushIntResult(stream ? static_cast<std::int32_t>(stream->z.avail_out) : 0);
}
