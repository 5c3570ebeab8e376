// The stack-style natives of com/ombrel/lang/LockableByteArray and
// com/ombrel/util/StringKeyHashtable over their bodies.
#include "interp/periphery/lockable_byte_array.h"
#include "interp/periphery/string_key_hashtable.h"
#include "vm/native/native_invoke.h"

using namespace quor;

namespace {

// The word is only converted to a pointer; null stays possible, and each body decides whether that
// raises or gives false.
JavaArray* arrayParameter(std::uint32_t index) { return fromVmWord<JavaArray>(nativeParameter(index)); }
// The class is not checked here, so the put body tests for String itself before it reads the
// characters.
JavaString* stringParameter(std::uint32_t index) { return fromVmWord<JavaString>(nativeParameter(index)); }

}  // namespace

// For a null array the body raises before the push, so the exception takes the place of a result.
extern "C" void Java_com_ombrel_lang_LockableByteArray_nativeIsLocked() {
  pushIntResult(lockableByteArrayIsLocked(arrayParameter(0)) ? 1 : 0);
}

extern "C" void Java_com_ombrel_lang_LockableByteArray_nativeLock() {
  pushIntResult(lockableByteArrayLock(arrayParameter(0)) ? 1 : 0);
}

extern "C" void Java_com_ombrel_lang_LockableByteArray_nativeUnlock() {
  pushIntResult(lockableByteArrayUnlock(arrayParameter(0)) ? 1 : 0);
}

extern "C" void Java_com_ombrel_util_StringKeyHashtable_get() {
  pushObjectResult(stringKeyHashtableGet(nativeObjectParameter(0), stringParameter(1)));
}

extern "C" void Java_com_ombrel_util_StringKeyHashtable_containsKey() {
  pushIntResult(stringKeyHashtableContainsKey(nativeObjectParameter(0), stringParameter(1)) ? 1 : 0);
}

// Parameter 0 is the table, 1 the key and 2 the value; a pushed null stands for a newly made
// entry.
extern "C" void Java_com_ombrel_util_StringKeyHashtable_nativePut() {
  pushObjectResult(
      stringKeyHashtablePut(nativeObjectParameter(0), stringParameter(1), nativeObjectParameter(2)));
}
