// Whether the process has written a page of its memory: read from /proc/self/pagemap.
// A page written is present, mapped by this process alone and no longer the program
// file's (or the shared zero page): an anonymous page of its own. A page only read, or
// never touched, is not. Tests use it to show that memory a run does not need is left
// untouched, and PageMapped that it was not even read.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

constexpr std::uint64_t kPagemapPresent = 1ull << 63;

// The page's pagemap entry; all bits set when it cannot be read (as if present and
// written, so that a check cannot pass unseen).
inline std::uint64_t PagemapEntry(const void* address) {
  int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ~0ull;
  long page = sysconf(_SC_PAGESIZE);
  std::uint64_t entry = 0;
  off_t at = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(address) / static_cast<std::uintptr_t>(page) * 8);
  bool read = pread(fd, &entry, sizeof entry, at) == static_cast<ssize_t>(sizeof entry);
  close(fd);
  return read ? entry : ~0ull;
}

inline bool PageWritten(const void* address) {
  constexpr std::uint64_t kFileOrShared = 1ull << 61, kExclusive = 1ull << 56;
  std::uint64_t entry = PagemapEntry(address);
  if (entry == ~0ull) return true;
  return (entry & kPagemapPresent) && (entry & kExclusive) && !(entry & kFileOrShared);
}

// Whether the page is mapped into the process at all: read or written since it started.
inline bool PageMapped(const void* address) { return PagemapEntry(address) & kPagemapPresent; }
