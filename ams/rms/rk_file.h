// The record-store file layer: random-access files of the application folder for the
// Java record-store classes, one quota shared by every record-store file (counted
// through "rms_filelist"), commit marks that gate writing, and the suite file names.
//
// Files are named by small handles (never addresses), checked on every call. A write
// inside a commit is undo-journalled first, so a suite's files are always found in the
// state before or after a commit, even when the process dies in the middle of one.
// VM thread, or the application manager after the VM has ended; no locks.
//
// A suite's stores lie in three files (type 00 store table, 01 index, 02 data) named from
// the suite's vendor and name, escaped. The quota is the handset setting in KB × 1024 + 118
// (8,192,118 before RkFileInitialize). Names from Java are printable ASCII without '/',
// '\', ':' or '~', not "." or "..", at most 256 characters and not the list's own name;
// store names never become file names (they live inside the store table). The journal
// of a commit is "<suite prefix>~j", found again by the suite's next open after a crash,
// or rolled back by RkFileAbortUnfinishedCommits when a VM ended inside a commit.
//
// Room that freed and rewritten records leave behind (the garbage) is given back by
// compacting suites: by the application manager after a run, and by the layer during a
// run before a store is answered full (RkFileReclaimSpace) and at a suite's first open
// after a run that ended without closing it (RkFileOpenSuite; "<suite prefix>~o" marks a
// suite open). Both take the manager's question when it asks one.
#pragma once

#include <cstdint>

using RkFileHandleId = std::int32_t;  // 1 and up; -1 for failure

enum : std::uint8_t { RK_FILE_MODE_READ = 0, RK_FILE_MODE_CREATE = 1, RK_FILE_MODE_READ_WRITE = 2 };
enum : std::uint8_t { RK_FILE_SEEK_SET = 0, RK_FILE_SEEK_CURRENT = 1, RK_FILE_SEEK_END = 2 };

constexpr std::int32_t kRkFileDefaultLimitKb = 8000;
constexpr std::int32_t kRkFileQuotaExtra = 118;
constexpr std::int32_t kRkFileListedNameMax = 256;
constexpr std::int32_t kRkFilePreferredIoSize = 1024;

RkFileHandleId RkFileOpen(const char16_t* name, std::int16_t length, std::uint8_t mode);
std::int8_t RkFileClose(RkFileHandleId handle);
std::int32_t RkFileRead(RkFileHandleId handle, void* buffer, std::int32_t count);
std::int32_t RkFileWrite(RkFileHandleId handle, const void* buffer, std::int32_t count);
std::int32_t RkFileSeek(RkFileHandleId handle, std::int32_t offset, std::uint8_t whence);
std::int8_t RkFileTruncate(RkFileHandleId handle, std::int32_t length);
std::int8_t RkFileReserveSpace(RkFileHandleId handle, std::int32_t count);
void RkFileFreeSpace(RkFileHandleId handle, std::int32_t count);
std::int32_t RkFileGetAvailableSize();
std::int32_t RkFileGetFileNameBySuite(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB,
                                      std::int16_t lengthB, std::uint8_t type, char16_t* buffer);
void RkFileBeginCommit(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB);
void RkFileEndCommit(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB);
std::int32_t RkFileInitialize();
void RkFileSetCommitChecking(std::int32_t flag);
// Off (the default): a process kill leaves the last commit or the next, with no disk
// sync at all. On: each commit that changed a file also syncs the folder's file system
// once before its journal goes, so a power cut after a commit ended leaves that commit
// or the one before it.
void RkFileSetSyncEachCommit(bool sync);
std::int32_t RkFileGetPreferredIoSize();
// Why this thread's last RkFileOpen gave -1, for the message its caller shows: the file is
// missing or could not be opened, the file or the suite's journal is there but refused
// (not a regular file, or too large), or "rms_filelist" is damaged.
enum class RkOpenFailure : std::uint8_t { kNone, kFailed, kRefused, kJournalRefused, kListDamaged };
RkOpenFailure RkFileLastOpenFailure();

// Where RkFileInitialize reads the handset's record-store limit in KB (the handset
// setting); null: the default of 8000 KB.
using RkRecordStoreLimitSource = std::int32_t (*)();
void RkFileSetRecordStoreLimitSource(RkRecordStoreLimitSource source);

// The VM has ended: commits its application left unfinished are rolled back, so the
// suite's files return to their state before the commit. True when none is left.
bool RkFileAbortUnfinishedCommits();
// Rolls one suite's commit back and ends it (a compaction that failed part-way).
bool RkFileAbortCommit(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB);

// Whether a compaction during a run may go ahead: null (the default, vmrun) agrees at
// once; the application manager's asks the user where "-rms_optimize_confirm" is on.
using RkCompactionQuestion = bool (*)();
void RkFileSetCompactionQuestion(RkCompactionQuestion question);
// Before a store is answered full: compacts, once agreed, the suite's own files and those
// of every other listed suite that nothing has open, when they hold garbage. True when
// a compaction ran (the caller then reads its tables again).
bool RkFileReclaimSpace(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB);
// The garbage that RkFileReclaimSpace would give the suite without asking: 0 while the
// question is on.
std::int32_t RkFileReclaimableSize(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB,
                                   std::int16_t lengthB);
// The suite's stores are opened (the first open of this run) and closed again (the last
// close). When the mark of an earlier open is still there, that run never ended: the
// suite is compacted then, once agreed, and the result is true.
bool RkFileOpenSuite(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB);
void RkFileCloseSuite(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB);
// The VM has ended: the suites it left open are closed.
void RkFileCloseOpenSuites();
// The suite's files were removed (an uninstall): its open mark goes with them.
void RkFileForgetSuite(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB);

// The quota all record-store files share, in bytes.
std::int32_t RkFileQuota();
// For tests and the VM-end clean-up: the number of open handles and the reserved total.
std::int32_t RkFileOpenHandleCount();
std::int32_t RkFileReservedTotal();

// The work-buffer operations the application manager runs after an application ended.
std::int32_t RmsGetGarbageCount(void* buffer, std::int32_t size, const char16_t* keyA, std::int16_t lengthA,
                                const char16_t* keyB, std::int16_t lengthB);
std::int32_t RmsCompactFiles(void* buffer, std::int32_t size, const char16_t* keyA, std::int16_t lengthA,
                             const char16_t* keyB, std::int16_t lengthB);
RkFileHandleId RmsFileOpenBySuite(void* buffer, std::int32_t size, const char16_t* keyA, std::int16_t lengthA,
                                  const char16_t* keyB, std::int16_t lengthB, std::uint8_t type, std::uint8_t mode,
                                  std::int32_t* status);
