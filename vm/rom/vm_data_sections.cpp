#include "vm/rom/vm_data_sections.h"

#include "vm/support/vm_printf.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// The linker provides __start_/__stop_ symbols only for sections that hold
// something; these sentinels make sure both exist in every program that resets them.
VM_DATA static char vmDataSentinel = 1;
VM_BSS static char vmBssSentinel;

extern "C" char __start_vmdata[];
extern "C" char __stop_vmdata[];
extern "C" char __start_vmbss[];
extern "C" char __stop_vmbss[];

namespace {

struct Range {
  char* start;
  std::size_t size;
  bool contains(const void* p) const {
    auto* c = static_cast<const char*>(p);
    return c >= start && c < start + size;
  }
};

// Not in a VM section: the reset must never overwrite them.
std::vector<RKT_Section_Info>* sectionInfo = nullptr;

std::uintptr_t mainProgramLoadBias() {
  std::uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        *static_cast<std::uintptr_t*>(out) = info->dlpi_addr;
        return 1;  // the first entry is the main program
      },
      &bias);
  return bias;
}

// Every section of the program file named "vmdata" or "vmbss". The linker makes two
// sections of one name when its inputs differ in kind (data placed with @nobits by
// assembly beside compiled @progbits data), and the __start_/__stop_ symbols then
// cover only one of them.
bool readSectionTable(std::vector<Range>& data, std::vector<Range>& bss) {
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Elf64_Ehdr header{};
  bool ok = pread(fd, &header, sizeof header, 0) == sizeof header && header.e_shentsize == sizeof(Elf64_Shdr) &&
            header.e_shstrndx < header.e_shnum;
  std::vector<Elf64_Shdr> sections(ok ? header.e_shnum : 0);
  if (ok) {
    auto bytes = static_cast<ssize_t>(sections.size() * sizeof(Elf64_Shdr));
    ok = pread(fd, sections.data(), static_cast<std::size_t>(bytes), static_cast<off_t>(header.e_shoff)) == bytes;
  }
  std::string names;
  if (ok) {
    const Elf64_Shdr& table = sections[header.e_shstrndx];
    names.resize(table.sh_size);
    ok = pread(fd, names.data(), names.size(), static_cast<off_t>(table.sh_offset)) ==
         static_cast<ssize_t>(names.size());
  }
  close(fd);
  if (!ok) return false;
  std::uintptr_t bias = mainProgramLoadBias();
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= names.size() || !(section.sh_flags & SHF_ALLOC)) continue;
    const char* name = names.c_str() + section.sh_name;
    Range range{reinterpret_cast<char*>(bias + section.sh_addr), static_cast<std::size_t>(section.sh_size)};
    if (std::strcmp(name, "vmdata") == 0) data.push_back(range);
    if (std::strcmp(name, "vmbss") == 0) bss.push_back(range);
  }
  return true;
}

// A page the program has not written since the last reset still holds what the reset
// would write, and is still shared with the program file (or the zero page). The reset
// compares each page first and writes only those that differ, so that a run touches the
// pages of the VM's state it uses and no others.
constexpr std::size_t kPage = 4096;
const char kZeroPage[kPage] = {};

// Hands `piece` the range cut at page boundaries: (offset into the range, length).
template <typename Piece>
void forEachPagePiece(const char* start, std::size_t size, Piece piece) {
  for (std::size_t done = 0; done < size;) {
    std::size_t intoPage = reinterpret_cast<std::uintptr_t>(start + done) % kPage;
    std::size_t length = std::min(size - done, kPage - intoPage);
    piece(done, length);
    done += length;
  }
}

// Which pages of a range the process may have written, from /proc/self/pagemap: a page
// it never touched is not present, and a page it only read is still the program file's
// (or the shared zero page); only its own anonymous copy, or a page swapped out, may
// hold other bytes than the ones it was mapped with. Asking costs one read, where
// comparing a page it never touched would map it in, and make its first write later
// a copy of a page already mapped. Without the pagemap every page may be written.
class WrittenPages {
 public:
  WrittenPages(const char* start, std::size_t size) : firstPage_(reinterpret_cast<std::uintptr_t>(start) / kPage) {
    std::uintptr_t endPage = (reinterpret_cast<std::uintptr_t>(start) + size + kPage - 1) / kPage;
    int fd = size ? open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return;
    entries_.resize(endPage - firstPage_);
    auto bytes = static_cast<ssize_t>(entries_.size() * sizeof(std::uint64_t));
    if (pread(fd, entries_.data(), static_cast<std::size_t>(bytes), static_cast<off_t>(firstPage_ * 8)) != bytes)
      entries_.clear();
    close(fd);
  }
  bool mayHaveWritten(const char* address) const {
    std::uintptr_t page = reinterpret_cast<std::uintptr_t>(address) / kPage - firstPage_;
    if (page >= entries_.size()) return true;
    constexpr std::uint64_t kPresent = 1ull << 63, kSwapped = 1ull << 62, kFileOrShared = 1ull << 61;
    std::uint64_t entry = entries_[page];
    return (entry & kSwapped) || ((entry & kPresent) && !(entry & kFileOrShared));
  }

 private:
  std::uintptr_t firstPage_;
  std::vector<std::uint64_t> entries_;
};

void copyChangedPages(char* to, const char* from, std::size_t size) {
  forEachPagePiece(to, size, [to, from](std::size_t at, std::size_t length) {
    if (std::memcmp(to + at, from + at, length) != 0) std::memcpy(to + at, from + at, length);
  });
}

bool anyContains(const std::vector<Range>& ranges, const void* p) {
  for (const Range& range : ranges) {
    if (range.contains(p)) return true;
  }
  return false;
}

void findSections(std::vector<Range>& data, std::vector<Range>& bss) {
  if (readSectionTable(data, bss) && anyContains(data, &vmDataSentinel) && anyContains(bss, &vmBssSentinel)) return;
  data = {{__start_vmdata, static_cast<std::size_t>(__stop_vmdata - __start_vmdata)}};
  bss = {{__start_vmbss, static_cast<std::size_t>(__stop_vmbss - __start_vmbss)}};
}

// One record per section pair; the pristine copies are taken now, before any run.
void takePristineCopy() {
  std::vector<Range> data;
  std::vector<Range> bss;
  findSections(data, bss);
  auto* records = new std::vector<RKT_Section_Info>;
  for (std::size_t i = 0; i < std::max(data.size(), bss.size()); ++i) {
    RKT_Section_Info record{2, nullptr, 0, nullptr, 0, nullptr};
    if (i < data.size()) {
      void* copy = std::malloc(data[i].size ? data[i].size : 1);  // kept until the program exits
      if (!copy) {
        delete records;
        return;  // without a pristine copy the VM must not run
      }
      std::memcpy(copy, data[i].start, data[i].size);
      record.dataStart = data[i].start;
      record.dataSize = data[i].size;
      record.pristineData = copy;
    }
    if (i < bss.size()) {
      record.bssStart = bss[i].start;
      record.bssSize = bss[i].size;
    }
    records->push_back(record);
  }
  sectionInfo = records;
}

}  // namespace

const RKT_Section_Info* RkSectionGetInfoR2(std::int32_t* count) {
  static std::once_flag once;
  std::call_once(once, takePristineCopy);
  if (!sectionInfo) return nullptr;
  if (count) *count = static_cast<std::int32_t>(sectionInfo->size());
  return sectionInfo->data();
}

int omVm_resetDataSectionsFrom(RkSectionInfoSource source, bool fullReset) {
  std::int32_t count = 0;
  const RKT_Section_Info* records = source(&count);
  if (!records) {
    consolePrintf("ERROR: the return value of RkSectionGetInfoR2() is NULL.\n");
    return -1;
  }
  if (count < 1) {
    consolePrintf("ERROR: the arg of RkSectionGetInfoR2() is illegal.\n");
    return -2;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const RKT_Section_Info& record = records[i];
    if (record.type > 10) {
      consolePrintf("ERROR: RKT_Section_Info: type is illegal %d\n", static_cast<int>(record.type));
      return -3;
    }
    if (!fullReset && record.type != 1 && record.type != 2) continue;
    if (record.bssSize) vmDataZeroChangedPages(record.bssStart, record.bssSize);
    if (record.dataSize)
      copyChangedPages(static_cast<char*>(record.dataStart), static_cast<const char*>(record.pristineData),
                       record.dataSize);
  }
  return 0;
}

void vmDataZeroChangedPages(void* start, std::size_t size) {
  auto* bytes = static_cast<char*>(start);
  WrittenPages written(bytes, size);
  forEachPagePiece(bytes, size, [bytes, &written](std::size_t at, std::size_t length) {
    if (written.mayHaveWritten(bytes + at) && std::memcmp(bytes + at, kZeroPage, length) != 0)
      std::memset(bytes + at, 0, length);
  });
}

int omVm_resetDataSections(bool fullReset) { return omVm_resetDataSectionsFrom(RkSectionGetInfoR2, fullReset); }
