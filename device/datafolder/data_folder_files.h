// File operations of the data folders. Creating, renaming, deleting, reading, writing,
// flushing and closing run as jobs, one worker thread each, and answer later with a
// completion {target, 0, code, value} in the VM's native-thread joiner queue; opening,
// seeking and listing answer at once. Only descriptors opened here are accepted (any
// other gives -10), and when the VM run ends every job is waited for, its completion
// dropped, and every descriptor and listing closed. Listings are read whole and sorted
// by name.
#pragma once

#include <cstdint>

// Completion codes: success, failure = success + 1.
enum : std::int32_t {
  kDataFolderCreatedFolder = 100,
  kDataFolderCreatedFile = 200,
  kDataFolderRenamed = 300,
  kDataFolderDeleted = 400,
  kDataFolderRead = 500,
  kDataFolderWritten = 600,
  kDataFolderFlushed = 700,
  kDataFolderClosed = 800,
};

// Jobs: 0 started, -1 refused (the completion follows only for 0). Paths and names are
// UTF-16 with a count of units.
std::int32_t RkNxclStorageCreateFolder(const std::uint16_t* parent, std::int32_t parentCount, const std::uint16_t* name,
                                       std::int32_t nameCount, std::int32_t target);
std::int32_t RkNxclStorageCreateFile(const std::uint16_t* parent, std::int32_t parentCount, const std::uint16_t* name,
                                     std::int32_t nameCount, std::int32_t target);
std::int32_t RkNxclStorageRename(const std::uint16_t* path, std::int32_t pathCount, const std::uint16_t* name,
                                 std::int32_t nameCount, std::int32_t target);
std::int32_t RkNxclStorageDelete(const std::uint16_t* path, std::int32_t pathCount, std::int32_t target);
// The destination stays in place until the completion.
std::int32_t RkNxclStorageRead(std::int32_t fd, std::uint8_t* destination, std::int32_t length, std::int32_t target);
// The data is copied into the job.
std::int32_t RkNxclStorageWrite(std::int32_t fd, const std::uint8_t* data, std::int32_t length, std::int32_t target);
std::int32_t RkNxclStorageFlush(std::int32_t fd, std::int32_t target);
std::int32_t RkNxclStorageClose(std::int32_t fd, std::int32_t target);

// Mode 1 read, 2 write: the descriptor, or -1 (an application path, no such file, a
// protected file while allowProtected is 0, or the open fails).
std::int32_t RkNxclStorageOpen(const std::uint16_t* path, std::int32_t count, std::int32_t mode,
                               std::int32_t allowProtected);
// Whence 0 start, 1 position, 2 end: the new position; -1 out of the file or a bad
// whence; -10 a descriptor not opened here, or the move fails.
std::int32_t RkNxclStorageSeek(std::int32_t fd, std::int32_t offset, std::int32_t whence);

// Listings of a folder's names in byte order, folders with a trailing '/'.
std::int32_t RkNxclStorageOpenFolder(const std::uint16_t* path, std::int32_t count, std::int32_t* handle);
// 0 with the next name as UTF-16 and a terminating 0 in out, which has room for
// capacityBytes + 1 units; -17 no name left; -1 a name of capacityBytes Shift_JIS bytes
// or more, or a handle that is not an open listing.
std::int32_t RkNxclStorageReadFolder(std::int32_t handle, std::uint16_t* out, std::int32_t capacityBytes);
// 0; -1 for a handle that is not an open listing.
std::int32_t RkNxclStorageCloseFolder(std::int32_t handle);

// Where completions go (DmNotifyDataFolderJoinEvent unless replaced): 0 accepted.
using DataFolderJobNotifier = std::int32_t (*)(std::int32_t target, std::int32_t code, std::int32_t value);
void DataFolderSetJobNotifier(DataFolderJobNotifier notifier);
// The end of a VM run: waits for running jobs, drops their completions, closes every
// descriptor and listing. Also linked into the VM's stop operations by the first open.
void DataFolderCloseAll();
// Descriptors open and jobs running (diagnostics and tests).
std::int32_t DataFolderOpenDescriptorCount();
std::int32_t DataFolderRunningJobCount();
