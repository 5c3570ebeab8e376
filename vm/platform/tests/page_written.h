// Whether the process has written a page of its memory: read from /proc/self/pagemap.
// A page written is present, mapped by this process alone and no longer the program
// file's (or the shared zero page): an anonymous page of its own. A page only read, or
// never touched, is not. Tests use it to show that memory a run does not need is left
// untouched.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

inline bool PageWritten(const void* address) {
  constexpr std::uint64_t kPresent = 1ull << 63, kFileOrShared = 1ull << 61, kExclusive = 1ull << 56;
  int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // unknown: as if written, so that a check cannot pass unseen
  long page = sysconf(_SC_PAGESIZE);
  std::uint64_t entry = 0;
  off_t at = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(address) / static_cast<std::uintptr_t>(page) * 8);
  bool read = pread(fd, &entry, sizeof entry, at) == static_cast<ssize_t>(sizeof entry);
  close(fd);
  if (!read) return true;
  return (entry & kPresent) && (entry & kExclusive) && !(entry & kFileOrShared);
}
