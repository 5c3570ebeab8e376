#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_printf.h"
#include "vm/platform/tests/page_written.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct RunState {
  int counter;
  char name[8];
};

VM_DATA RunState runState = {42, "start"};
VM_DATA int initialised = 7;
VM_BSS int zeroed;
VM_BSS char scratch[32];
// Nothing writes these: a reset must leave their pages as the program file holds them.
constexpr std::size_t kUntouchedBytes = 16 * 4096;
alignas(4096) VM_BSS char untouchedState[kUntouchedBytes];
alignas(4096) VM_DATA char untouchedTable[kUntouchedBytes] = {1, 2, 3};
// Never read either, and alone in its 64 KB, so that the kernel's mapping in of the
// neighbours of a page read elsewhere cannot map it: a reset must not even read it.
constexpr std::size_t kUnreadBytes = 16 * 4096;
alignas(65536) VM_BSS char unreadState[kUnreadBytes];

std::string console;
int capture(int c) {
  console += static_cast<char>(c);
  return 0;
}

bool inRange(const void* address, const void* start, std::size_t size) {
  auto* p = static_cast<const char*>(address);
  auto* s = static_cast<const char*>(start);
  return p >= s && p < s + size;
}

RKT_Section_Info fakeRecords[2];
std::int32_t fakeCount = 1;
const RKT_Section_Info* fakeSource(std::int32_t* count) {
  *count = fakeCount;
  return fakeRecords;
}
const RKT_Section_Info* nullSource(std::int32_t* count) {
  *count = 1;
  return nullptr;
}

class ConsoleCapture {
 public:
  ConsoleCapture() {
    console.clear();
    vmPrintfSetConsoleOutput(capture);
  }
  ~ConsoleCapture() { vmPrintfSetConsoleOutput(nullptr); }
};

}  // namespace

bool inSomeData(const RKT_Section_Info* info, std::int32_t count, const void* p) {
  for (std::int32_t i = 0; i < count; ++i) {
    if (inRange(p, info[i].dataStart, info[i].dataSize)) return true;
  }
  return false;
}

bool inSomeBss(const RKT_Section_Info* info, std::int32_t count, const void* p) {
  for (std::int32_t i = 0; i < count; ++i) {
    if (inRange(p, info[i].bssStart, info[i].bssSize)) return true;
  }
  return false;
}

TEST(VmDataSections, TheRecordsCoverEveryTaggedGlobal) {
  std::int32_t count = 0;
  const RKT_Section_Info* info = RkSectionGetInfoR2(&count);
  ASSERT_NE(info, nullptr);
  ASSERT_GE(count, 1);
  for (std::int32_t i = 0; i < count; ++i) EXPECT_EQ(info[i].type, 2u);
  EXPECT_TRUE(inSomeData(info, count, &runState));
  EXPECT_TRUE(inSomeData(info, count, &initialised));
  EXPECT_TRUE(inSomeBss(info, count, &zeroed));
  EXPECT_TRUE(inSomeBss(info, count, scratch + 31));
  std::int32_t again = 0;
  EXPECT_EQ(RkSectionGetInfoR2(&again), info);  // later calls give the same records
  EXPECT_EQ(again, count);
}

TEST(VmDataSections, AResetUndoesWhatARunChanged) {
  RkSectionGetInfoR2(nullptr);  // the pristine copy is taken before the run
  runState.counter = 99;
  std::strcpy(runState.name, "dirty");
  initialised = -1;
  zeroed = 12345;
  std::memset(scratch, 'x', sizeof scratch);

  EXPECT_EQ(omVm_resetDataSections(), 0);

  EXPECT_EQ(runState.counter, 42);
  EXPECT_STREQ(runState.name, "start");
  EXPECT_EQ(initialised, 7);
  EXPECT_EQ(zeroed, 0);
  for (char c : scratch) EXPECT_EQ(c, 0);
}

// A reset writes only what a run changed: the pages of state no run wrote stay the
// program file's, so a short run does not copy the whole sections into the process.
TEST(VmDataSections, AResetLeavesPagesNoRunWroteUntouched) {
  RkSectionGetInfoR2(nullptr);
  scratch[0] = 'x';
  ASSERT_EQ(omVm_resetDataSections(), 0);
  ASSERT_EQ(omVm_resetDataSections(), 0);
  int written = 0;
  for (std::size_t at = 0; at < kUntouchedBytes; at += 4096)
    written += PageWritten(untouchedState + at) + PageWritten(untouchedTable + at);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(untouchedTable[2], 3);
  EXPECT_EQ(untouchedState[kUntouchedBytes - 1], 0);
  EXPECT_EQ(scratch[0], 0);
}

TEST(VmDataSections, AResetReadsNoPageOfTheZeroSectionThatNoRunTouched) {
  RkSectionGetInfoR2(nullptr);
  scratch[0] = 'x';
  ASSERT_EQ(omVm_resetDataSections(), 0);
  ASSERT_EQ(omVm_resetDataSections(), 0);
  int mapped = 0;
  for (std::size_t at = 0; at < kUnreadBytes; at += 4096) mapped += PageMapped(unreadState + at);
  EXPECT_EQ(mapped, 0);
  EXPECT_EQ(scratch[0], 0);
}

// A reset takes a page of the zero section that the process never wrote to be zero, as
// the program file holds it: so the file must hold nothing else there.
TEST(VmDataSections, TheProgramFileHoldsOnlyZerosInTheZeroSection) {
  std::int32_t count = 0;
  const RKT_Section_Info* info = RkSectionGetInfoR2(&count);
  ASSERT_NE(info, nullptr);
  struct Load {
    std::uintptr_t address, fileOffset, fileSize;
  };
  std::vector<Load> loads;
  dl_iterate_phdr(
      [](dl_phdr_info* program, std::size_t, void* out) {
        for (int i = 0; i < program->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = program->dlpi_phdr[i];
          if (header.p_type == PT_LOAD)
            static_cast<std::vector<Load>*>(out)->push_back({program->dlpi_addr + header.p_vaddr, header.p_offset,
                                                             header.p_filesz});
        }
        return 1;  // the first entry is the program itself
      },
      &loads);
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::size_t checked = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    auto start = reinterpret_cast<std::uintptr_t>(info[i].bssStart);
    for (const Load& load : loads) {
      if (start < load.address || start >= load.address + load.fileSize) continue;
      std::size_t size = std::min<std::size_t>(info[i].bssSize, load.address + load.fileSize - start);
      std::vector<char> bytes(size);
      ASSERT_EQ(pread(fd, bytes.data(), size, static_cast<off_t>(load.fileOffset + (start - load.address))),
                static_cast<ssize_t>(size));
      auto nonzero = std::find_if(bytes.begin(), bytes.end(), [](char c) { return c != 0; });
      EXPECT_EQ(nonzero, bytes.end()) << "a byte that is not zero at offset " << (nonzero - bytes.begin());
      checked += size;
    }
  }
  close(fd);
  EXPECT_GT(checked, kUnreadBytes);  // the section is stored in the file, and was read
}

TEST(VmDataSections, BadRecordsAreRefusedWithTheirMessages) {
  ConsoleCapture capture;
  EXPECT_EQ(omVm_resetDataSectionsFrom(nullSource, false), -1);
  fakeCount = 0;
  EXPECT_EQ(omVm_resetDataSectionsFrom(fakeSource, false), -2);
  fakeCount = 1;
  fakeRecords[0] = {11, nullptr, 0, nullptr, 0, nullptr};
  EXPECT_EQ(omVm_resetDataSectionsFrom(fakeSource, false), -3);
  EXPECT_EQ(console,
            "ERROR: the return value of RkSectionGetInfoR2() is NULL.\n"
            "ERROR: the arg of RkSectionGetInfoR2() is illegal.\n"
            "ERROR: RKT_Section_Info: type is illegal 11\n");
}

TEST(VmDataSections, OnlyTypesOneAndTwoAreResetUnlessAFullResetIsAsked) {
  char data[4] = {'d', 'd', 'd', 'd'};
  const char pristine[4] = {'p', 'p', 'p', 'p'};
  char bss[4] = {'b', 'b', 'b', 'b'};
  fakeCount = 2;
  fakeRecords[0] = {0, data, 4, bss, 4, pristine};
  fakeRecords[1] = {1, data, 2, bss, 2, pristine};
  EXPECT_EQ(omVm_resetDataSectionsFrom(fakeSource, false), 0);
  EXPECT_EQ(std::string(data, 4), "ppdd");
  EXPECT_EQ(std::string(bss, 4), std::string("\0\0bb", 4));
  EXPECT_EQ(omVm_resetDataSectionsFrom(fakeSource, true), 0);
  EXPECT_EQ(std::string(data, 4), "pppp");
  EXPECT_EQ(std::string(bss, 4), std::string(4, '\0'));
  fakeCount = 1;
}
