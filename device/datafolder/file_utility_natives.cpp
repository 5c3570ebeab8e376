// Natives of com/nuvix/io/FileUtility: the content viewer launched on a data-folder file
// or on bytes, the free space of the stores and the save-permission pre-check.
#include <cstdint>
#include <cstring>

#include "device/datafolder/data_folder_entry.h"
#include "device/handset/launcher.h"
#include "vm/memory/heap_buffer.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/vm_word.h"

using namespace quor;

namespace {

constexpr std::int32_t kLaunchContent = 8;
constexpr std::int32_t kSourceFile = 1, kSourceBytes = 3;
constexpr std::int32_t kNoSuchFile = -101;

std::int32_t launchContent(std::int32_t source, const void* pointer) {
  // The request lives on this stack frame and carries the bare pointer, so both callers keep what
  // it points to alive until the launch returns.
  ContentLaunchRequest request{source, pointer};
  return launchNativeAppBlocking(kLaunchContent, &request, static_cast<std::int32_t>(sizeof request), nullptr, 0);
}

// The pre-check's answer as the Java side numbers it.
std::int32_t storableAnswer(std::int32_t result) {
  // Folds the porting function's negative codes into 0 to 5; a code without a case here reaches
  // Java as -1.
  switch (result) {
    case 0: return 0;
    case -13: return 1;
    case -18: return 2;
    case -21: return 3;
    case -23: return 4;
    case -25: return 5;
    default: return -1;
  }
}

}  // namespace

extern "C" {

void Java_com_nuvix_io_FileUtility_nativeLaunchAppFromFile() {
  auto* path = fromVmWord<JavaString>(nativeParameter(0));
  // A null or empty path is answered with -101 as an ordinary result, not with an exception.
  if (!path || getStringLength(path) == 0) return pushIntResult(kNoSuchFile);
  if (!stringLock(path)) return nativeThrowOutOfMemory();
  std::int32_t count = getStringLength(path);
  // The path is copied to a buffer outside the String so that the String can be unpinned before
  // the launch. The size is computed in 64 bits with one unit for the terminator: 5 units take (5
  // + 1) * 2 = 12 bytes.
  auto* units = static_cast<std::uint16_t*>(allocHeapBuffer((static_cast<std::int64_t>(count) + 1) * 2));
  if (units) std::memcpy(units, getStringChars(path), static_cast<std::size_t>(count) * 2);
  stringUnlock(path);
  // Checked after stringUnlock, so a failed allocation does not leave the String pinned.
  if (!units) return nativeThrow("java/lang/OutOfMemoryError");
  units[count] = 0;
  std::int32_t answer = launchContent(kSourceFile, units);
  // Freed after the launch has answered, since the request points into this buffer.
  freeHeapBuffer(units);
  pushIntResult(answer);
}

void Java_com_nuvix_io_FileUtility_nativeLaunchAppFromByte() {
  auto* data = fromVmWord<JavaArray>(nativeParameter(0));
  // A null array throws, unlike a null path in nativeLaunchAppFromFile.
  if (!data) return nativeThrow("java/lang/NullPointerException");
  // objectLock reports success with 0, whereas stringLock reports it with true; the two tests are
  // not interchangeable.
  if (objectLock(data) != 0) return nativeThrowOutOfMemory();
  ContentSourceData source{1, static_cast<std::int32_t>(data->length), nativeIntParameter(1)};
  std::int32_t answer = launchContent(kSourceBytes, &source);
  objectUnlock(data);
  pushIntResult(answer);
}

void Java_com_nuvix_io_FileUtility_nativeGetFreeSpace() {
  std::int32_t free = RkNxclStorageGetFreeSpace(nativeIntParameter(0));
  // Of the answers, -2 alone becomes an exception; other values, negative ones included, go to
  // Java unchanged.
  if (free == -2) return nativeThrow("java/io/IOException");
  pushIntResult(free);
}

void Java_com_nuvix_io_FileUtility_nativePrecheckStorable() {
  auto* path = fromVmWord<JavaString>(nativeParameter(0));
  if (!path) return nativeThrow("java/lang/NullPointerException");
  if (!stringLock(path)) return nativeThrowOutOfMemory();
  const std::uint16_t* units = getStringChars(path);
  std::int32_t count = getStringLength(path);
  // The path is checked before the pre-check runs. For a bad path the 0 chosen below is a filler
  // that does not reach Java, because the exception is thrown first.
  bool valid = RkNxclStorageCheckPath(units, count) == 0;
  // The dialog may run for long: the String stays pinned, which the collector allows.
  std::int32_t result = valid ? RkNxclStoragePrecheckStorable(units, count, nativeIntParameter(1)) : 0;
  // Unpinned before either exit, so the throw for a bad path leaves nothing locked.
  stringUnlock(path);
  if (!valid) return nativeThrow("java/lang/IllegalArgumentException");
  pushIntResult(storableAnswer(result));
}

}  // extern "C"
