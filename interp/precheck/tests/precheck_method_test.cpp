// precheckMethodOnce on method records: which methods it rewrites, and a method too
// large for the small work buffers (more than 64 code bytes and 10 handlers).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "interp/precheck/loaded_code.h"
#include "interp/precheck/precheck_method.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/frames.h"
#include "vm/rom/vm_records.h"

namespace quor {
namespace {

constexpr std::uint32_t kCopies = 12;
// iload 5; iload 6; iadd; istore 7: the statement fuses into four bytes behind three of filler.
constexpr std::uint8_t kPiece[] = {0x15, 5, 0x15, 6, 0x60, 0x36, 7};
constexpr std::uint32_t kPieceLength = sizeof kPiece;
constexpr std::uint32_t kCodeLength = kCopies * kPieceLength + 1;

struct Handlers {
  std::uint32_t count;
  HandlerEntry entries[kCopies];
};

// Records live in static storage, below the VM word limit like permanent space.
alignas(4) std::uint8_t code[kCodeLength];
Handlers handlers;
ClassRecord owner;
MethodRecord method;

class PrecheckMethod : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUOR_PRECHECK_REWRITE", "1", 1);
    installPrecheckRewriter();
    for (std::uint32_t i = 0; i < kCopies; ++i) std::memcpy(code + i * kPieceLength, kPiece, kPieceLength);
    code[kCodeLength - 1] = 0xb1;
    handlers.count = kCopies;
    for (std::uint32_t i = 0; i < kCopies; ++i) {
      handlers.entries[i] = {static_cast<std::uint16_t>(i * kPieceLength),
                             static_cast<std::uint16_t>((i + 1) * kPieceLength),
                             static_cast<std::uint16_t>(kCodeLength - 1), 0};
    }
    owner = ClassRecord{};
    owner.status = CLASS_READY;
    method = MethodRecord{};
    method.code = toVmWord(code);
    method.codeLength = kCodeLength;
    method.handlers = toVmWord(&handlers);
    method.accessFlags = ACC_STATIC;
    method.clazz.set(&owner);
  }

  void TearDown() override {
    unsetenv("QUOR_PRECHECK_REWRITE");
    installPrecheckRewriter();
    setMethodPrecheck(nullptr);
  }

  std::vector<std::uint8_t> current() const { return std::vector<std::uint8_t>(code, code + kCodeLength); }
};

TEST_F(PrecheckMethod, RewritesALargeMethodWithManyHandlersOnce) {
  precheckMethodOnce(&method);
  EXPECT_TRUE(method.accessFlags & METHOD_PRECHECKED);
  std::vector<std::uint8_t> expected;
  for (std::uint32_t i = 0; i < kCopies; ++i) expected.insert(expected.end(), {0xd5, 0xfd, 0x56, 7});
  expected.push_back(0xb1);
  expected.resize(kCodeLength, 0);
  EXPECT_EQ(current(), expected);
  EXPECT_EQ(method.codeLength, kCodeLength);  // the freed tail stays part of the code
  for (std::uint32_t i = 0; i < kCopies; ++i) {
    EXPECT_EQ(handlers.entries[i].startPc, 4 * i);
    EXPECT_EQ(handlers.entries[i].endPc, 4 * (i + 1));
    EXPECT_EQ(handlers.entries[i].handlerPc, 4 * kCopies);
  }
  // The flag keeps a second pre-check from touching the code again.
  std::vector<std::uint8_t> once = current();
  precheckMethodOnce(&method);
  EXPECT_EQ(current(), once);
}

TEST_F(PrecheckMethod, LeavesCodeThatMustNotBeRewritten) {
  std::vector<std::uint8_t> original = current();
  struct Case {
    const char* what;
    std::uint32_t flags;
    std::int8_t status;
    bool markedAfter;
  };
  for (const Case& c : {Case{"native", ACC_NATIVE, CLASS_READY, false},
                        Case{"abstract", ACC_ABSTRACT, CLASS_READY, false},
                        Case{"already pre-checked", METHOD_PRECHECKED, CLASS_READY, true},
                        // The stack maps of an unverified class are not in the collector's form yet.
                        Case{"class not verified", 0, CLASS_LINKED, true}}) {
    method.accessFlags = c.flags;
    owner.status = c.status;
    precheckMethodOnce(&method);
    EXPECT_EQ(current(), original) << c.what;
    EXPECT_EQ((method.accessFlags & METHOD_PRECHECKED) != 0, c.markedAfter) << c.what;
  }
}

// Under a debugger the code is rewritten as without one, and the loaded code kept beside
// it: each instruction names where its first loaded instruction began, until the method
// goes back to its loaded code, handlers and all.
TEST_F(PrecheckMethod, UnderADebuggerKeepsTheLoadedCodeUntilItRunsAgain) {
  std::vector<std::uint8_t> original = current();
  Handlers loadedHandlers = handlers;
  setVmDebuggerAttached(true);
  precheckMethodOnce(&method);
  setVmDebuggerAttached(false);
  ASSERT_EQ(current()[0], 0xd5) << "rewritten";
  for (std::uint32_t i = 0; i < kCopies; ++i) {
    EXPECT_EQ(loadedCodeOffset(&method, 4 * i), kPieceLength * i) << "piece " << i;
    EXPECT_TRUE(isFusedInstruction(&method, 4 * i)) << "piece " << i;
  }
  EXPECT_EQ(loadedCodeOffset(&method, 4 * kCopies), kPieceLength * kCopies) << "the return";
  EXPECT_FALSE(isFusedInstruction(&method, 4 * kCopies)) << "the return";
  EXPECT_EQ(handlers.entries[1].startPc, 4);

  runLoadedCode(&method);
  EXPECT_EQ(current(), original);
  for (std::uint32_t i = 0; i < kCopies; ++i) {
    EXPECT_EQ(handlers.entries[i].startPc, loadedHandlers.entries[i].startPc);
    EXPECT_EQ(handlers.entries[i].endPc, loadedHandlers.entries[i].endPc);
    EXPECT_EQ(handlers.entries[i].handlerPc, loadedHandlers.entries[i].handlerPc);
  }
  EXPECT_EQ(loadedCodeOffset(&method, 7), 7u);
  EXPECT_FALSE(isFusedInstruction(&method, 0));
  EXPECT_TRUE(method.accessFlags & METHOD_PRECHECKED);
}

// A method the debugger needs as loaded before its first call is never rewritten; without
// a debugger nothing is kept.
TEST_F(PrecheckMethod, KeepsTheLoadedCodeOnlyWhereADebuggerNeedsIt) {
  std::vector<std::uint8_t> original = current();
  setVmDebuggerAttached(true);
  runLoadedCode(&method);
  precheckMethodOnce(&method);
  setVmDebuggerAttached(false);
  EXPECT_EQ(current(), original);

  method.accessFlags = ACC_STATIC;
  precheckMethodOnce(&method);
  ASSERT_NE(current(), original);
  EXPECT_EQ(loadedCodeOffset(&method, 4), 4u);
  EXPECT_FALSE(isFusedInstruction(&method, 4));
}

TEST_F(PrecheckMethod, TheEnvironmentSwitchesRewritingOff) {
  std::vector<std::uint8_t> original = current();
  setenv("QUOR_PRECHECK_REWRITE", "0", 1);
  EXPECT_FALSE(installPrecheckRewriter());
  precheckMethodOnce(&method);
  EXPECT_EQ(current(), original);
  EXPECT_FALSE(method.accessFlags & METHOD_PRECHECKED);
  setenv("QUOR_PRECHECK_REWRITE", "1", 1);
  EXPECT_TRUE(installPrecheckRewriter());
  precheckMethodOnce(&method);
  EXPECT_NE(current(), original);
  unsetenv("QUOR_PRECHECK_REWRITE");
  EXPECT_EQ(installPrecheckRewriter(), kPrecheckRewriteByDefault);
}

}  // namespace
}  // namespace quor
