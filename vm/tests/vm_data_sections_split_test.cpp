// Assembly that puts zeroed data into "vmbss" as @nobits (as a generated image may)
// makes the linker split the section, since compiled data there is @progbits; the
// reset must still cover both parts. The compiled part comes from the VM library.
#include "vm/rom/vm_data_sections.h"

#include <gtest/gtest.h>

#include <cstring>

// Aligned as the compiler takes a 64-byte array to be (it clears it with 16-byte stores).
asm(".section vmbss,\"aw\",@nobits\n"
    ".balign 16\n"
    ".globl vmAsmBss\n"
    "vmAsmBss: .zero 64\n"
    ".previous\n");
extern "C" char vmAsmBss[64];

namespace {

bool covered(const void* p) {
  std::int32_t count = 0;
  const RKT_Section_Info* info = RkSectionGetInfoR2(&count);
  for (std::int32_t i = 0; info && i < count; ++i) {
    auto* start = static_cast<const char*>(info[i].bssStart);
    if (p >= start && p < start + info[i].bssSize) return true;
  }
  return false;
}

}  // namespace

TEST(VmDataSectionsSplit, ZeroedAssemblyDataIsCoveredAndReset) {
  ASSERT_NE(RkSectionGetInfoR2(nullptr), nullptr);
  EXPECT_TRUE(covered(vmAsmBss));
  EXPECT_TRUE(covered(vmAsmBss + 63));
  std::memset(vmAsmBss, 'z', sizeof vmAsmBss);
  EXPECT_EQ(omVm_resetDataSections(), 0);
  for (char c : vmAsmBss) EXPECT_EQ(c, 0);
}
