// Record-store compaction after a run: a suite with freed records is compacted when the
// user need not be asked, or says yes; left alone when the answer is no; a descriptor
// without the vendor and a heap too small only trace why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ams/rms/tests/rms_suite_files.h"
#include "vmhost/nappvm.h"
#include "ams/rms/optimize_rms.h"

namespace quor {
namespace {

using namespace rms_test;

const std::u16string kVendor = u"Acme", kSuite = u"Game";

// Joins traces and questions without separators, so a comparison with the whole of asked also
// catches a second question.
class Answering : public NAppVmServices {
 public:
  void trace(const char* text) override { traced += text; }
  bool askYesNo(const char* title, const char* text) override {
    asked += std::string(title) + ": " + text;
    return answer;
  }
  std::string traced, asked;
  bool answer = false;
};

// The freed record is the two bytes "--" at offset 3, which matches the garbage count of 2 in the
// store table; the table's middle entry is a free one.
std::string makeSuite() {
  std::string folder = useNewAppFolder();
  auto path = [&](std::uint8_t type) { return folder + narrow(suiteName(kVendor, kSuite, type)); };
  writeFile(path(0), storeTable(2, {7, -1, 9}));
  writeFile(path(1), indexTable({{7, 1, 0, 3}, {7, -1, 3, 2}, {9, 2, 10, 4}, {7, 3, 5, 5}}));
  writeFile(path(2), text("abc--hellowxyz"));
  return folder;
}

// Reads the count back from the files, so it shows what a run left on disk. The two 4s are the
// lengths of kVendor and kSuite in UTF-16 units.
std::int32_t garbageNow() {
  std::vector<std::uint8_t> buffer(4096);
  return RmsGetGarbageCount(buffer.data(), 4096, kVendor.data(), 4, kSuite.data(), 4);
}

TEST(OptimizeRms, CompactsWhenAllowed) {
  const std::string descriptor = "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n";
  struct Case {
    const char* what;
    std::int32_t confirm;
    bool answer;
    std::int32_t garbageAfter;
    bool asked;
  } cases[] = {
      {"no question", 0, false, 0, false},
      {"the user says yes", 1, true, 0, true},
      {"the user says no", 1, false, 2, true},
  };
  for (const Case& c : cases) {
    // Each case needs a suite of its own, because a case that compacts leaves no garbage for the
    // next.
    makeSuite();
    ASSERT_EQ(garbageNow(), 2) << c.what;
    Answering services;
    services.answer = c.answer;
    SetNAppVmServices(&services);
    std::vector<char> heap(64 * 1024);
    // With checking on, a write outside a commit is refused; it is off for this run alone and on
    // again before the next case.
    RkFileSetCommitChecking(0);
    OptimizeRms(heap.data(), static_cast<std::int32_t>(heap.size()), descriptor.data(),
                static_cast<std::int32_t>(descriptor.size()), c.confirm);
    RkFileSetCommitChecking(1);
    SetNAppVmServices(nullptr);
    EXPECT_EQ(garbageNow(), c.garbageAfter) << c.what;
    EXPECT_EQ(services.asked, c.asked ? "RMS: May I optimize RMS files ?" : "") << c.what;
    // Position 0 means that no other trace may come before these two lines.
    EXPECT_EQ(services.traced.find("OptimizeRms() starting ...\nCheck RMS garbage size\n"), 0u) << services.traced;
    // The finish trace must appear exactly when the count fell to 0, so a refusal, which leaves it
    // at 2, may not trace it.
    EXPECT_EQ(services.traced.find("Finish optimization of RMS\n") != std::string::npos, c.garbageAfter == 0) << c.what;
    EXPECT_NE(services.traced.find("OptimizeRms() done.\n"), std::string::npos) << c.what;
  }
}

TEST(OptimizeRms, TracesWhyItCannot) {
  struct Case {
    std::string descriptor;
    std::int32_t heapSize;
    const char* trace;
  } cases[] = {
      {"MIDlet-Name: Game\nMIDlet-Version: 1.0\n", 64 * 1024,
       "OptimizeRms() DamsDescriptorGetValue() fails, MIDlet-Vendor not found.\n"},
      {"MIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n", 64 * 1024,
       "OptimizeRms() DamsDescriptorGetValue() fails, MIDlet-Name not found.\n"},
      {"MIDlet-Vendor: Acme\n", 2048, "OptimizeRms() fails. Heap size shortage.\n"},
  };
  // The last descriptor lacks the name as well, yet with a heap of 2,048 bytes the shortage is the
  // trace expected.
  for (const Case& c : cases) {
    makeSuite();
    Answering services;
    SetNAppVmServices(&services);
    std::vector<char> heap(static_cast<std::size_t>(c.heapSize));
    OptimizeRms(heap.data(), c.heapSize, c.descriptor.data(), static_cast<std::int32_t>(c.descriptor.size()), 0);
    SetNAppVmServices(nullptr);
    EXPECT_NE(services.traced.find(c.trace), std::string::npos) << services.traced;
    // Each failure must come before the garbage check starts, and the count of 2 below shows that
    // nothing was compacted.
    EXPECT_EQ(services.traced.find("Check RMS garbage size"), std::string::npos);
    EXPECT_EQ(garbageNow(), 2);
  }
}

}  // namespace
}  // namespace quor
