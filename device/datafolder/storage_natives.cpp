// Natives of the storage connection (jp/co/dovra/cldc/nxcl12/io/j2me/storage/Protocol)
// over the data-folder porting functions. Strings are pinned for the call; the byte array
// of a read or write job stays pinned until the Java side posts its completion: one
// array per direction, so a job is refused while one of its direction still holds one.
#include <cstdint>
#include <cstring>

#include "device/datafolder/data_folder_dcf.h"
#include "device/datafolder/data_folder_entry.h"
#include "device/datafolder/data_folder_files.h"
#include "vm/memory/heap_buffer.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/native/system_properties.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_options.h"

using namespace quor;

namespace {

constexpr std::int32_t kFolderNameBytes = 512;
// RkNxclStorageReadFolder's answer when the listing has no name left; nativeReadFolder turns it
// into a null String instead of an exception.
constexpr std::int32_t kEnd = -17;

// The arrays of the running read and write jobs, one per direction (this VM run's).
VM_BSS JavaArray* gReadArray;
VM_BSS JavaArray* gWriteArray;
// The next listed name as UTF-16 (room for a name of 512 Shift_JIS bytes and a 0).
std::uint16_t gFolderName[kFolderNameBytes + 1];

std::int32_t intArgument(std::uint32_t index) { return nativeIntParameter(index); }

// A String argument, pinned while it lives; null strings and strings that cannot be
// pinned leave it empty (the latter with OutOfMemoryError handed to the caller).
class PinnedString {
 public:
  // Two empty states result. A null String leaves failed_ false, and the native pushes its own
  // answer for null. A failed pin sets failed_ with the exception already thrown, and the native
  // must return without pushing a result. That is why the natives test failed() before usable().
  explicit PinnedString(std::uint32_t index) : string_(fromVmWord<JavaString>(nativeParameter(index))) {
    if (string_ && !stringLock(string_)) {
      string_ = nullptr;
      failed_ = true;
      nativeThrowOutOfMemory();
    }
  }
  // Runs on each return path of a native, including those that throw, so no native unpins its
  // strings by hand.
  ~PinnedString() {
    if (string_) stringUnlock(string_);
  }
  // A copy would unlock the same String a second time in its destructor.
  PinnedString(const PinnedString&) = delete;
  PinnedString& operator=(const PinnedString&) = delete;
  // False for a null String and when pinning failed.
  bool usable() const { return string_ != nullptr; }
  bool failed() const { return failed_; }
  // The pointer reaches into the pinned String and must not be used after this object is gone.
  const std::uint16_t* units() const { return string_ ? getStringChars(string_) : nullptr; }
  std::int32_t count() const { return string_ ? getStringLength(string_) : 0; }

 private:
  JavaString* string_;
  bool failed_ = false;
};

// The entry information of the path argument, 0 or the porting function's answer.
std::int32_t entryOf(std::uint32_t index, DataFolderEntryInfo* info, bool* failed) {
  // The pin lasts just for this function, which is enough because info is filled before it
  // returns. A null path and a failed pin both answer -1; the failed flag tells them apart, and
  // callers push nothing when it is set.
  PinnedString path(index);
  *failed = path.failed();
  if (!path.usable()) return -1;
  return RkNxclStorageGetEntryInfo(path.units(), path.count(), info);
}

// A pinned array region for a job, remembered in slot until the post native; -1 when
// the region leaves the array or a job of that direction still holds an array.
std::uint8_t* pinRegion(JavaArray** slot, std::uint32_t arrayIndex, std::int32_t offset, std::int32_t length) {
  auto* array = fromVmWord<JavaArray>(nativeParameter(arrayIndex));
  // The bound is written as a subtraction because offset + length could overflow. With an array of
  // 10 and length 4 the limit is 6: offset 6 is accepted, 7 refused. A length of 0 at offset 10 is
  // accepted.
  if (!array || *slot || offset < 0 || length < 0 || offset > static_cast<std::int32_t>(array->length) - length)
    return nullptr;
  // The slot is filled after the lock has succeeded, so a failed lock leaves the direction free
  // for the next job.
  if (objectLock(array) != 0) return nullptr;
  *slot = array;
  // Points into the array itself, not to a copy, which is why the array has to stay locked while
  // the job uses it.
  return array->bytes() + offset;
}

void unpin(JavaArray** slot) {
  // An empty slot is left alone, so a post without a pinned array does nothing.
  if (!*slot) return;
  objectUnlock(*slot);
  *slot = nullptr;
}

// The two-call pattern of the copyrighted texts: the length first, then the units.
template <typename Ask>
void pushCopyrightedText(Ask ask) {
  // A null buffer with capacity 0 asks for the length. Here -1 throws IOException, while 0 and
  // other negative answers give Java a null String.
  std::int32_t length = ask(nullptr, 0);
  if (length == -1) return nativeThrow("java/io/IOException");
  if (length <= 0) return pushObjectResult(nullptr);
  // Holds exactly the announced units without a terminator: 5 units take 10 bytes. The String is
  // therefore built from length, not by searching for a 0.
  auto* buffer = static_cast<std::uint16_t*>(allocHeapBuffer(static_cast<std::int64_t>(length) * 2));
  if (!buffer) return nativeThrowOutOfMemory();
  std::int32_t result = ask(buffer, length);
  // The second call answers 0 for success, not a length. The String has to be built before the
  // buffer is freed on the next line.
  JavaString* text = result == 0 ? nativeNewStringFromChars(buffer, length) : nullptr;
  freeHeapBuffer(buffer);
  // Thrown after the buffer has been released, so a failed second call does not leak it.
  if (result != 0) return nativeThrow("java/io/IOException");
  pushObjectResult(text);
}

}  // namespace

extern "C" {

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeIsExternalSupported() {
  const char* value = lookupSystemProperty("nxcl.supports.external_storage");
  // The comparison is exact: a missing property, "TRUE" or "1" all answer 0.
  pushIntResult(value && std::strcmp(value, "true") == 0 ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeGetExternalState() {
  std::int32_t state = RkNxclStorageGetExternalState(1);
  // Negative codes are folded into a single -1, so Java cannot tell the causes apart; other states
  // pass unchanged.
  pushIntResult(state < 0 ? -1 : state);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeFindInvalidChar() {
  PinnedString text(0);
  if (text.failed()) return;
  // A null String answers 0, the same as a text without an invalid character.
  pushIntResult(text.usable() && DataFolderHasInvalidChar(text.units(), text.count()) ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeExists() {
  DataFolderEntryInfo info{};
  bool failed = false;
  std::int32_t result = entryOf(0, &info, &failed);
  // Pushes the lookup's own code, so 0 means the entry was found and a null path gives -1. Nothing
  // is pushed after a failed pin, because OutOfMemoryError has already been thrown.
  if (!failed) pushIntResult(result);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeOpenFolder() {
  PinnedString path(0);
  if (path.failed()) return;
  std::int32_t handle = -1;
  // The handle is set back to -1 on failure, so a value the call may have stored in it does not
  // reach Java.
  if (!path.usable() || RkNxclStorageOpenFolder(path.units(), path.count(), &handle) != 0) handle = -1;
  pushIntResult(handle);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeReadFolder() {
  // The buffer is shared by all listings. Clearing it first keeps units of a longer earlier name
  // from following a shorter new one.
  std::memset(gFolderName, 0, sizeof gFolderName);
  std::int32_t result = RkNxclStorageReadFolder(intArgument(0), gFolderName, kFolderNameBytes);
  if (result == kEnd) return pushObjectResult(nullptr);
  if (result != 0) return nativeThrow("java/io/IOException");
  std::int32_t count = 0;
  while (count < kFolderNameBytes && gFolderName[count] != 0) ++count;
  // The name is passed on as listed, so a folder keeps its trailing '/' and Java can tell it from
  // a file.
  pushObjectResult(nativeNewStringFromChars(gFolderName, count));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeCloseFolder() {
  pushIntResult(RkNxclStorageCloseFolder(intArgument(0)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeGetType() {
  DataFolderEntryInfo info{};
  bool failed = false;
  std::int32_t result = entryOf(0, &info, &failed);
  // The type is read just when the lookup answered 0; otherwise info is still zeroed and its 0
  // could pass for a real type.
  if (!failed) pushIntResult(result == 0 ? info.type : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeGetLengthIsInternalUse() {
  const char* caller = getCallerMethodName(1);
  // Null and the all-ones pointer are both ruled out before strcmp, which would read through them.
  // The whole "class.method" text must match, not merely the class.
  bool internal = caller && caller != reinterpret_cast<const char*>(-1) &&
                  std::strcmp(caller, "com/nuvix/io/FileUtility.getMediaPlayer") == 0;
  pushIntResult(internal ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeGetLength() {
  DataFolderEntryInfo info{};
  bool failed = false;
  std::int32_t result = entryOf(0, &info, &failed);
  // Java receives a long here, so the -1 for a failed lookup or a null path is widened to 64 bits.
  if (!failed) pushLongResult(static_cast<std::int64_t>(result == 0 ? info.size : -1));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeIsCopyrighted() {
  DataFolderEntryInfo info{};
  bool failed = false;
  std::int32_t result = entryOf(0, &info, &failed);
  // Three answers: 1 protected, 0 not protected, -1 when the entry could not be looked up. A
  // nonzero flag is reduced to 1.
  if (!failed) pushIntResult(result == 0 ? (info.protectedFlag ? 1 : 0) : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeCheckPath() {
  PinnedString path(0);
  if (path.failed()) return;
  // A null path is answered with -1 like a refused one, with no exception.
  pushIntResult(path.usable() ? RkNxclStorageCheckPath(path.units(), path.count()) : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeCreateFolder() {
  // Both strings are pinned until the native returns, which can be before the job has finished.
  // The job therefore cannot rely on these pointers after the call.
  PinnedString parent(0), name(1);
  if (parent.failed() || name.failed()) return;
  // The pushed value tells whether the job started, not whether the folder exists. After 0 the
  // outcome arrives for the target in argument 2, as code 100 or 101.
  pushIntResult(parent.usable() && name.usable() ? RkNxclStorageCreateFolder(parent.units(), parent.count(),
                                                                             name.units(), name.count(), intArgument(2))
                                                 : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeCreateFile() {
  PinnedString parent(0), name(1);
  if (parent.failed() || name.failed()) return;
  // Works like nativeCreateFolder, but its completion carries 200 or 201.
  pushIntResult(parent.usable() && name.usable() ? RkNxclStorageCreateFile(parent.units(), parent.count(),
                                                                           name.units(), name.count(), intArgument(2))
                                                 : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeRename() {
  PinnedString path(0), name(1);
  if (path.failed() || name.failed()) return;
  // The first string is the full path of the entry and the second just its new name. The outcome
  // follows as code 300 or 301.
  pushIntResult(path.usable() && name.usable()
                    ? RkNxclStorageRename(path.units(), path.count(), name.units(), name.count(), intArgument(2))
                    : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeDelete() {
  PinnedString path(0);
  if (path.failed()) return;
  // A null path answers -1 and starts no job, so Java must not wait for a completion then.
  pushIntResult(path.usable() ? RkNxclStorageDelete(path.units(), path.count(), intArgument(1)) : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeOpenForRead() {
  PinnedString path(0);
  if (path.failed()) return;
  // Argument 1 is allowProtected, reduced to 0 or 1. A descriptor is returned at once, with no
  // completion to wait for.
  pushIntResult(path.usable() ? RkNxclStorageOpen(path.units(), path.count(), 1, intArgument(1) != 0 ? 1 : 0) : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeOpenForWrite() {
  PinnedString path(0);
  if (path.failed()) return;
  // allowProtected is fixed at 0, so a protected file is refused for writing and Java has no
  // argument to change that.
  pushIntResult(path.usable() ? RkNxclStorageOpen(path.units(), path.count(), 2, 0) : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeRead() {
  // Arguments are descriptor, array, offset, length and target. The length is read once so that
  // the region checked by pinRegion is the same one given to the job.
  std::int32_t length = intArgument(3);
  std::uint8_t* destination = pinRegion(&gReadArray, 1, intArgument(2), length);
  // The job fills the Java array directly while Java code goes on running, so the array's contents
  // are not settled before the completion. A region refused by pinRegion gives -1 without starting
  // a job.
  pushIntResult(destination ? RkNxclStorageRead(intArgument(0), destination, length, intArgument(4)) : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeWrite() {
  std::int32_t length = intArgument(3);
  // Uses its own slot, so a write can start while a read still holds its array. The array remains
  // pinned until nativePostWrite even though the job has its own copy of the data.
  const std::uint8_t* data = pinRegion(&gWriteArray, 1, intArgument(2), length);
  pushIntResult(data ? RkNxclStorageWrite(intArgument(0), data, length, intArgument(4)) : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeSeek() {
  // Arguments are descriptor, offset and whence. The new position or the negative code is passed
  // on unchanged, and Java has to tell -1 from -10 itself.
  pushIntResult(RkNxclStorageSeek(intArgument(0), intArgument(1), intArgument(2)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeFlush() {
  // 0 says that the flush has started; its result follows as code 700 or 701.
  pushIntResult(RkNxclStorageFlush(intArgument(0), intArgument(1)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeClose() {
  // Closing is a job as well: 0 is not yet a closed descriptor, which is reported later with code
  // 800 or 801.
  pushIntResult(RkNxclStorageClose(intArgument(0), intArgument(1)));
}

// To be called after the read's completion. Earlier, the array would be unpinned while the job
// still writes into it; without the call, the slot stays taken and later reads answer -1.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativePostRead() { unpin(&gReadArray); }

// Frees the write slot in the same way; until then each further nativeWrite answers -1.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativePostWrite() { unpin(&gWriteArray); }

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeGetCopyrightedVersion() {
  PinnedString path(0);
  if (path.failed()) return;
  pushIntResult(path.usable() ? RkNxclStorageGetCopyrightedVersion(path.units(), path.count()) : -1);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeGetCopyrightedContentType() {
  PinnedString path(0);
  if (path.failed()) return;
  if (!path.usable()) return pushObjectResult(nullptr);
  // The lambda runs twice, once for the length and once for the text. Capturing path by reference
  // works because both calls finish while path is still pinned in this frame.
  pushCopyrightedText([&](std::uint16_t* buffer, std::int32_t capacity) {
    return RkNxclStorageGetCopyrightedContentType(path.units(), path.count(), buffer, capacity);
  });
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeGetCopyrightedHeader() {
  PinnedString path(0), name(1);
  if (path.failed() || name.failed()) return;
  // A null path or a null header name gives a null String, not an exception.
  if (!path.usable() || !name.usable()) return pushObjectResult(nullptr);
  // Both strings stay pinned across the two calls, so the length and the text are asked for with
  // the same path and name.
  pushCopyrightedText([&](std::uint16_t* buffer, std::int32_t capacity) {
    return RkNxclStorageGetCopyrightedHeader(path.units(), path.count(), name.units(), name.count(), buffer,
                                             capacity);
  });
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_storage_Protocol_nativeGetApplicationDescription() {
  PinnedString path(0);
  if (path.failed()) return;
  if (!path.usable()) return pushObjectResult(nullptr);
  // One unit more than the scan below may count, which leaves room for a terminator after a text
  // of full length.
  auto* out = static_cast<std::uint16_t*>(allocHeapBuffer((kAppDescriptionUnits + 1) * 2));
  if (!out) return nativeThrowOutOfMemory();
  std::int32_t result = RkNxclStorageGetAppDescription(path.units(), path.count(), intArgument(1), out);
  // The buffer is not cleared beforehand, so the scan reads it just when the call answered 0, and
  // it stops at kAppDescriptionUnits even if no 0 is found.
  std::int32_t count = 0;
  while (result == 0 && count < kAppDescriptionUnits && out[count] != 0) ++count;
  // An empty description becomes null instead of an empty String. The String is built before the
  // buffer is freed.
  JavaString* text = result == 0 && count > 0 ? nativeNewStringFromChars(out, count) : nullptr;
  freeHeapBuffer(out);
  // Checked after freeHeapBuffer, so the failing path releases the buffer too. Java thus sees an
  // exception for a failed lookup and null for an empty text.
  if (result != 0) return nativeThrow("java/io/IOException");
  pushObjectResult(text);
}

}  // extern "C"
