// Natives of com/ombrel/rms/RandomAccessFile and IndexedRecordStoreManager over the
// record-store file layer. Handles reach Java as the layer's small ids, which it checks
// on every call; array ranges are checked before any transfer; file names from Java
// pass the layer's name rules, so no application string reaches outside the folder.
#include <algorithm>
#include <string>

#include "ams/rms/rk_file.h"
#include "ams/rms/rms_internal.h"
#include "ams/rms/rms_suite_identity.h"
#include "vmhost/vm_life_cycle.h"
#include "vm/execution/exceptions.h"
#include "vm/native/vm_hooks.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/pinning.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

// nativeOpen's answers beside -1 (RandomAccessFile's REFUSED, LIST_DAMAGED, JOURNAL_REFUSED).
RkFileHandleId openFailureCode(RkOpenFailure why) {
  switch (why) {
    case RkOpenFailure::kRefused: return -2;
    case RkOpenFailure::kListDamaged: return -3;
    case RkOpenFailure::kJournalRefused: return -4;
    default: return -1;
  }
}

JavaString* stringParameter(std::uint32_t index) { return fromVmWord<JavaString>(nativeParameter(index)); }
JavaArray* arrayParameter(std::uint32_t index) { return fromVmWord<JavaArray>(nativeParameter(index)); }

// The characters of a String argument, copied while it is pinned. A null String is a
// NullPointerException; one that cannot be pinned the OutOfMemoryError.
std::u16string stringArgument(std::uint32_t index) {
  JavaString* string = stringParameter(index);
  if (!string) throwByClassName("java/lang/NullPointerException");
  if (!stringLock(string)) throwByClassName("java/lang/OutOfMemoryError");
  std::u16string chars(reinterpret_cast<const char16_t*>(getStringChars(string)),
                       static_cast<std::size_t>(getStringLength(string)));
  stringUnlock(string);
  return chars;
}

std::int16_t length16(const std::u16string& text) {
  return static_cast<std::int16_t>(text.size() > 0x7FFF ? 0x7FFF : text.size());
}

// Leftover handles at VM end: their unfinished commits are rolled back with them, and
// the suites the application left open are closed.
void closeAtVmEnd(std::int32_t handle) {
  RkFileClose(handle);
  RkFileAbortUnfinishedCommits();
  RkFileCloseOpenSuites();
}

// (vendor, suite): the suite keys of an IndexedRecordStoreManager native.
struct SuiteKeys {
  std::u16string vendor = stringArgument(0);
  std::u16string suite = stringArgument(1);
};

using Transfer = std::int32_t (*)(RkFileHandleId, std::uint8_t*, std::int32_t);

// (handle, array, offset, count) with the range checked and the array pinned.
void transferBytes(Transfer transfer) {
  RkFileHandleId handle = nativeIntParameter(0);
  JavaArray* array = arrayParameter(1);
  std::int32_t offset = nativeIntParameter(2);
  std::int32_t count = nativeIntParameter(3);
  if (!array) throwByClassName("java/lang/NullPointerException");
  if (offset < 0 || count < 0 || offset > static_cast<std::int32_t>(array->length) - count)
    throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  if (objectLock(array) != 0) {
    pushIntResult(-2);
    return;
  }
  std::int32_t result = transfer(handle, array->bytes() + offset, count);
  objectUnlock(array);
  pushIntResult(result);
}

}  // namespace

extern "C" {

void Java_com_ombrel_rms_RandomAccessFile_nativeOpen() {
  std::int32_t mode = nativeIntParameter(1);
  std::u16string name = stringArgument(0);
  if (mode < 0 || mode > RK_FILE_MODE_READ_WRITE) {
    pushIntResult(-1);
    return;
  }
  RkFileHandleId handle = RkFileOpen(name.data(), length16(name), static_cast<std::uint8_t>(mode));
  // A file that is there but was refused (not a regular file, or too large), or a damaged
  // list, is no missing file: the store is not made anew over it.
  if (handle < 0) handle = openFailureCode(RkFileLastOpenFailure());
  if (handle >= 0 && omFileRegistry_add(handle) != 0) {
    RkFileClose(handle);
    throwByClassName("java/lang/OutOfMemoryError");
  }
  setOpenFileCloser(closeAtVmEnd);
  pushIntResult(handle);
}

void Java_com_ombrel_rms_RandomAccessFile_nativeClose() {
  RkFileHandleId handle = nativeIntParameter(0);
  omFileRegistry_remove(handle);
  pushIntResult(RkFileClose(handle));
}

void Java_com_ombrel_rms_RandomAccessFile_nativeRead() {
  transferBytes([](RkFileHandleId handle, std::uint8_t* bytes, std::int32_t count) {
    return RkFileRead(handle, bytes, count);
  });
}

void Java_com_ombrel_rms_RandomAccessFile_nativeWrite() {
  transferBytes([](RkFileHandleId handle, std::uint8_t* bytes, std::int32_t count) {
    return RkFileWrite(handle, bytes, count);
  });
}

void Java_com_ombrel_rms_RandomAccessFile_nativeSeek() {
  std::int32_t whence = nativeIntParameter(2);
  if (whence < 0 || whence > RK_FILE_SEEK_END) {
    pushIntResult(-1);
    return;
  }
  pushIntResult(RkFileSeek(nativeIntParameter(0), nativeIntParameter(1), static_cast<std::uint8_t>(whence)));
}

void Java_com_ombrel_rms_RandomAccessFile_nativeLength() {
  RkFileHandleId handle = nativeIntParameter(0);
  std::int32_t position = RkFileSeek(handle, 0, RK_FILE_SEEK_CURRENT);
  if (position < 0) {
    pushIntResult(-1);
    return;
  }
  std::int32_t length = RkFileSeek(handle, 0, RK_FILE_SEEK_END);
  if (length < 0) {
    pushIntResult(-2);
    return;
  }
  pushIntResult(RkFileSeek(handle, position, RK_FILE_SEEK_SET) == position ? length : -3);
}

void Java_com_ombrel_rms_RandomAccessFile_nativeTruncate() {
  pushIntResult(RkFileTruncate(nativeIntParameter(0), nativeIntParameter(1)));
}

void Java_com_ombrel_rms_RandomAccessFile_nativeReserveSpace() {
  pushIntResult(RkFileReserveSpace(nativeIntParameter(0), nativeIntParameter(1)));
}

void Java_com_ombrel_rms_RandomAccessFile_nativeFreeSpace() {
  RkFileFreeSpace(nativeIntParameter(0), nativeIntParameter(1));
}

void Java_com_ombrel_rms_RandomAccessFile_nativeGetPreferredReadSize() {
  std::int32_t size = RkFileGetPreferredIoSize();
  pushIntResult(size ? size : kRkFilePreferredIoSize);
}

void Java_com_ombrel_rms_RandomAccessFile_nativeGetPreferredWriteSize() {
  Java_com_ombrel_rms_RandomAccessFile_nativeGetPreferredReadSize();
}

void Java_com_ombrel_rms_RandomAccessFile_nativeGetDivideReserveFlag() { pushIntResult(0); }

// The VM host's temporary suspension: the record-store classes check for it between
// operations and report the safe point.
void Java_com_ombrel_rms_RandomAccessFile_nativeIsInterruption() { pushIntResult(omVmState().suspendRequested ? 1 : 0); }

void Java_com_ombrel_rms_RandomAccessFile_nativeIsRequestedSuspendTemprary() {
  pushIntResult(omVmState().suspendRequested && omVmState().stopping ? 1 : 0);
}

void Java_com_ombrel_rms_RandomAccessFile_nativeNotifySuspendedTemporary() { omVm_notifySuspendedTemporary(); }

// The free quota, with the garbage that a reclaim would give back without asking; never
// more than the quota, whatever garbage count a damaged file claims.
void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeGetStorageAvailSize() {
  SuiteKeys keys;
  std::int64_t available = std::int64_t(RkFileGetAvailableSize()) +
                           RkFileReclaimableSize(keys.vendor.data(), length16(keys.vendor), keys.suite.data(),
                                                 length16(keys.suite));
  pushIntResult(static_cast<std::int32_t>(std::min<std::int64_t>(available, RkFileQuota())));
}

void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeReclaimSpace() {
  SuiteKeys keys;
  pushIntResult(RkFileReclaimSpace(keys.vendor.data(), length16(keys.vendor), keys.suite.data(), length16(keys.suite)));
}

void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeOpenSuite() {
  SuiteKeys keys;
  pushIntResult(RkFileOpenSuite(keys.vendor.data(), length16(keys.vendor), keys.suite.data(), length16(keys.suite)));
}

// What is wrong with the suite's tables, or null.
void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeCheckSuite() {
  SuiteKeys keys;
  std::string prefix =
      rms::suitePrefix(keys.vendor.data(), length16(keys.vendor), keys.suite.data(), length16(keys.suite));
  std::string damage = prefix.empty() ? std::string() : rms::suiteDamage(prefix);
  if (damage.empty()) {
    pushObjectResult(nullptr);
    return;
  }
  std::u16string text(damage.begin(), damage.end());
  pushObjectResult(nativeNewStringFromChars(reinterpret_cast<const std::uint16_t*>(text.data()),
                                            static_cast<std::int32_t>(text.size())));
}

void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeCloseSuite() {
  SuiteKeys keys;
  RkFileCloseSuite(keys.vendor.data(), length16(keys.vendor), keys.suite.data(), length16(keys.suite));
}

void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeGetFileNameBySuite() {
  std::u16string vendor = stringArgument(0);
  std::u16string suite = stringArgument(1);
  auto type = static_cast<std::uint8_t>(nativeIntParameter(2));
  std::int32_t length = RkFileGetFileNameBySuite(vendor.data(), length16(vendor), suite.data(), length16(suite), type, nullptr);
  if (length < 0) {
    pushObjectResult(nullptr);
    return;
  }
  std::u16string name(static_cast<std::size_t>(length), u'\0');
  RkFileGetFileNameBySuite(vendor.data(), length16(vendor), suite.data(), length16(suite), type, name.data());
  pushObjectResult(nativeNewStringFromChars(reinterpret_cast<const std::uint16_t*>(name.data()), length));
}

void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeBeginCommit() {
  SuiteKeys keys;
  RkFileBeginCommit(keys.vendor.data(), length16(keys.vendor), keys.suite.data(), length16(keys.suite));
}

void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeEndCommit() {
  SuiteKeys keys;
  RkFileEndCommit(keys.vendor.data(), length16(keys.vendor), keys.suite.data(), length16(keys.suite));
}

void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeRollBackCommit() {
  SuiteKeys keys;
  RkFileAbortCommit(keys.vendor.data(), length16(keys.vendor), keys.suite.data(), length16(keys.suite));
}

void Java_com_ombrel_rms_IndexedRecordStoreManager_nativeGetSuiteKey() {
  std::u16string key = RmsSuiteKey(nativeIntParameter(0));
  pushObjectResult(nativeNewStringFromChars(reinterpret_cast<const std::uint16_t*>(key.data()),
                                            static_cast<std::int32_t>(key.size())));
}

// RecordStore.nativeGetRecordEnumerationMode: the one mode this handset has.
void Java_javax_microedition_rms_RecordStore_nativeGetRecordEnumerationMode() { pushIntResult(2); }

}  // extern "C"

// The operator's record cache has no store behind it: flushing succeeds at once.
extern "C" void Java_com_quor_rms_CachedRecords_flush() {}
