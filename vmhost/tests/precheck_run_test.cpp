// The installer's verification run (DamsPrecheckApplication) over real archives: every
// class of a sound archive verifies (0), a broken class file fails it (-2), an abort
// requested before the run gives -3, and a VM that runs already refuses it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vmhost/dm_notify.h"
#include "vmhost/vm_launch.h"
#include "vmhost/vm_life_cycle.h"
#include "vm/native/event_queues.h"
#include "vm/platform/low_arena.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

std::vector<char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::int32_t precheck(const std::string& jar) {
  std::vector<char> bytes = readFile(std::string(QUOR_PRECHECK_DIR) + "/" + jar);
  EXPECT_FALSE(bytes.empty()) << jar;
  // The work block holds the VM's heap, whose addresses go into 32-bit VM words: it comes
  // from the low arena, as the installer's does. One byte in, to show that an unaligned
  // block is taken.
  constexpr std::int32_t kWorkBytes = 64 * 1024 + 3;
  char* work = static_cast<char*>(lowArenaAllocZeroed(kWorkBytes));
  DmPrecheckArchive archive{bytes.data(), static_cast<std::int32_t>(bytes.size()), 0};
  std::int32_t verdict = DamsPrecheckApplication(&archive, work + 1, kWorkBytes - 1);
  lowArenaFree(work);
  return verdict;
}

TEST(PrecheckRun, SoundArchivesVerifyAndBrokenOnesDoNot) {
  std::int32_t sections = 0;
  ASSERT_NE(RkSectionGetInfoR2(&sections), nullptr);
  EXPECT_EQ(precheck("checked.jar"), 0);
  EXPECT_EQ(precheck("broken.jar"), -2);
  EXPECT_EQ(precheck("checked.jar"), 0) << "a second run starts clean";
  EXPECT_EQ(omVm_isPrecheckMode(), 0);
  EXPECT_EQ(omVm_eventsActive(), 0) << "a pre-check run takes no events";
  omVmState().running = 1;
  EXPECT_EQ(precheck("checked.jar"), -2) << "a VM runs already";
  omVmState().running = 0;
  DmPrecheckArchive none{nullptr, 0, 0};
  char work[16];
  EXPECT_EQ(DamsPrecheckApplication(&none, work, sizeof work), -2);
}

}  // namespace
}  // namespace quor
