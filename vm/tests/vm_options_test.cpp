// Option strings with and without a porting answer, the module operation chain and
// the caller's name for natives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/tests/vm_test_support.h"
#include "vm/support/vm_options.h"

namespace quor {
namespace {

// Answers "midp_command_menu" and "long", whose value does not fit the option buffer.
const std::uint16_t* portingOptions(const std::uint16_t* name, std::int32_t length, std::int32_t* valueLength) {
  static const std::uint16_t menu[] = {'M', 'e', 'n', 0xFC};  // "Menü"
  static std::uint16_t huge[600];
  // The name comes with a length, so the key is built from both and needs no terminator.
  std::u16string key(reinterpret_cast<const char16_t*>(name), static_cast<std::size_t>(length));
  if (key == u"midp_command_menu") {
    *valueLength = 4;
    return menu;
  }
  if (key == u"long") {
    for (std::uint16_t& c : huge) c = 'x';
    *valueLength = 600;
    return huge;
  }
  return nullptr;
}

struct OptionCase {
  const char* name;
  const char* withoutPorting;  // null: none
  const char* withPorting;
};

class Options : public ::testing::TestWithParam<OptionCase> {};

// Looks up each name without a porting source and then with portingOptions. Null is compared as
// "(none)", since a std::string cannot be built from a null pointer and the row with the empty
// name must tell an empty answer from none.
TEST_P(Options, PortingAnswerFirstThenTheDefaults) {
  const OptionCase& c = GetParam();
  initOptionBuffer();
  setPlatformOptionSource(nullptr);
  const char* plain = optionGetString(c.name);
  EXPECT_EQ(plain ? std::string(plain) : "(none)", c.withoutPorting ? c.withoutPorting : "(none)");
  // plain has been compared by now, so the second lookup may reuse the option buffer.
  setPlatformOptionSource(portingOptions);
  const char* ported = optionGetString(c.name);
  EXPECT_EQ(ported ? std::string(ported) : "(none)", c.withPorting ? c.withPorting : "(none)");
  setPlatformOptionSource(nullptr);
}

// midp_command_men is one letter short of a known name and must yield nothing: a prefix is no
// match.
INSTANTIATE_TEST_SUITE_P(Table, Options,
                         ::testing::Values(OptionCase{"midp_command_menu", "Menu", "Men\xC3\xBC"},
                                           OptionCase{"default.timezone", "Asia/Tokyo", "Asia/Tokyo"},
                                           OptionCase{"location_landmark_max_length", "0", "0"},
                                           OptionCase{"midp_command_men", nullptr, nullptr},
                                           OptionCase{"no.such.option", nullptr, nullptr},
                                           OptionCase{"", "", ""}));

TEST(OptionBuffer, AnAnswerTooLargeForTheBufferEndsTheVm) {
  setPlatformOptionSource(portingOptions);
  // The fatal exit comes back as the frame's return value, so the next line still runs and
  // portingOptions does not stay installed.
  int code = runInExitFrame([] { optionGetString("long"); });
  setPlatformOptionSource(nullptr);
  EXPECT_EQ(code, kFatalExitCode);
}

// The hooks take no arguments, so they report through this shared list.
std::vector<std::string> calls;
void suspendA() { calls.push_back("suspend a"); }
void resumeA() { calls.push_back("resume a"); }
void stopA() { calls.push_back("stop a"); }
void stopB() { calls.push_back("stop b"); }

TEST(OpsChain, RunsInOrderOnceEachAndStopsOnce) {
  resetOpsChain();
  calls.clear();
  OpsChainRecord a{nullptr, suspendA, resumeA, stopA};
  // Were this start value of next kept on adding, a walk past b would read the vector as a record.
  // The null suspend and resume hooks must be skipped.
  OpsChainRecord b{reinterpret_cast<OpsChainRecord*>(&calls), nullptr, nullptr, stopB};  // next is cleared
  EXPECT_EQ(omOpsChain_add(nullptr), 0);
  EXPECT_EQ(omOpsChain_add(&a), 1);
  EXPECT_EQ(omOpsChain_add(&b), 1);
  EXPECT_EQ(omOpsChain_add(&a), 1);  // already there: not twice
  omOpsChain_runSuspend();
  omOpsChain_runResume();
  omOpsChain_runStop();
  omOpsChain_runStop();
  EXPECT_EQ(calls, (std::vector<std::string>{"suspend a", "resume a", "stop a", "stop b"}));
  // a and b live in this function, so the chain must let go of them before the test returns.
  resetOpsChain();
  omOpsChain_runStop();
  EXPECT_EQ(calls.size(), 4u) << "a fresh chain is empty";
}

// Index 0 is the frame pushed last, Thread, and 1 is String below it. Index 2 would reach the
// bottom of the stack and yields null, as does a negative index.
TEST(CallerName, NamesTheFramesAboveTheBottomOne) {
  test::startVmWithOneThread();
  pushMethodFrame(test::fakeMethod("java/lang/String", 0, 0, 4));
  pushMethodFrame(test::fakeMethod("java/lang/Thread", 0, 0, 4));
  EXPECT_STREQ(getCallerMethodName(0), "java/lang/Thread.fake");
  EXPECT_STREQ(getCallerMethodName(1), "java/lang/String.fake");
  EXPECT_EQ(getCallerMethodName(2), nullptr);
  EXPECT_EQ(getCallerMethodName(-1), nullptr);
}

}  // namespace
}  // namespace quor
