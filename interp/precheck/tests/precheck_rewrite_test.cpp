// Fusion and compaction at the byte level: method code in, rewritten code out, with
// branch offsets, handler ranges and stack-map offsets after compaction.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vm/rom/opcodes.h"
#include "interp/precheck/precheck_compact.h"
#include "interp/precheck/precheck_rewrite.h"
#include "vm/rom/vm_records.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kInstance = ACC_PUBLIC, kStatic = ACC_PUBLIC | ACC_STATIC;

// The fields behind the Fieldref indexes the cases use.
const std::map<std::uint16_t, ReceiverField> kFields = {
    {1, {3, false, false}},   // int, word 3
    {2, {4, true, false}},    // long, words 4 and 5
    {3, {5, false, true}},    // reference, word 5
    {4, {300, false, false}}, // int beyond the one-byte form
};

bool fakeResolve(void*, std::uint16_t index, ReceiverField* field) {
  auto it = kFields.find(index);
  if (it == kFields.end()) return false;
  *field = it->second;
  return true;
}
// The constants behind the indexes the cases load: a float at 5, a double at 6 (and 7),
// an int at 8, a string at 9.
std::uint8_t fakeConstantTag(void*, std::uint16_t index) {
  switch (index) {
    case 5: return CONSTANT_Float;
    case 6: return CONSTANT_Double;
    case 8: return CONSTANT_Integer;
    case 9: return CONSTANT_String;
    default: return 0;
  }
}
// The Methodref at 10 is Math.sqrt, the one at 12 Object.<init>.
bool fakeCallsMathSqrt(void*, std::uint16_t index) { return index == 10; }
bool fakeCallsEmptyObjectInit(void*, std::uint16_t index) { return index == 12; }
const PoolResolver kResolver{fakeResolve, fakeConstantTag, fakeCallsMathSqrt, nullptr, fakeCallsEmptyObjectInit};

struct Rewrite {
  Bytes code;
  Bytes flags;
  bool ok;
};

Rewrite rewrite(Bytes code, std::uint32_t access = kInstance, const std::vector<std::uint16_t>& handlerPcs = {}) {
  Bytes flags(code.size(), 0xFF);
  bool ok = precheckRewriteBlocks(code.data(), flags.data(), static_cast<std::uint32_t>(code.size()),
                                  handlerPcs.data(), static_cast<std::uint32_t>(handlerPcs.size()), access, &kResolver);
  return {code, flags, ok};
}

struct RewriteCase {
  const char* name;
  Bytes in;
  Bytes out;
  std::uint32_t access = kInstance;
  std::vector<std::uint16_t> handlerPcs = {};
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

class Fusion : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Fusion, RewritesTheSequenceInPlace) {
  const RewriteCase& c = GetParam();
  Rewrite r = rewrite(c.in, c.access, c.handlerPcs);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.code, c.out);
  // The flag array marks exactly the instructions of the rewritten code.
  Bytes starts(r.code.size(), 0);
  for (std::uint32_t at = 0; at < r.code.size();) {
    starts[at] = 1;
    std::int32_t n = instructionLength(r.code.data(), at, static_cast<std::uint32_t>(r.code.size()));
    ASSERT_GT(n, 0) << "at " << at;
    at += static_cast<std::uint32_t>(n);
  }
  for (std::size_t i = 0; i < r.code.size(); ++i) {
    EXPECT_EQ((r.flags[i] & PRECHECK_INSTRUCTION_START) != 0, starts[i] != 0) << "flag at " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Fusion,
    ::testing::Values(
        // Triples: two locals or a local and a constant, then an int comparison.
        RewriteCase{"LocalsCompare", {0x1b, 0x1c, 0xa1, 0x00, 0x04, 0xb1, 0xb1}, {0xf6, 0x04, 0x08, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"IndexedLocalsCompare", {0x15, 5, 0x15, 6, 0xa2, 0x00, 0x04, 0xb1, 0xb1},
                    {0xed, 5, 0xf7, 20, 24, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"OneIndexedLocal", {0x1a, 0x15, 31, 0x9f, 0x00, 0x04, 0xb1, 0xb1},
                    {0x00, 0xf4, 0x00, 124, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"LocalAndIconst", {0x1c, 0x02, 0xa3, 0x00, 0x04, 0xb1, 0xb1}, {0xfe, 0x08, 0xff, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"LocalAndBipush", {0x15, 3, 0x10, 0x9c, 0xa4, 0x00, 0x04, 0xb1, 0xb1},
                    {0xed, 3, 0xff, 12, 0x9c, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"ReferenceCompare", {0x2b, 0x2c, 0xa6, 0x00, 0x04, 0xb1, 0xb1}, {0xf5, 0x04, 0x08, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"ArrayAtLocals", {0x2b, 0x1c, 0x2e, 0xac}, {0xe2, 0x04, 0x08, 0xac}},
        RewriteCase{"ObjectArrayAtIndexedLocals", {0x19, 5, 0x15, 6, 0x32, 0xb0}, {0xed, 5, 0xe3, 20, 24, 0xb0}},
        // The constant moves in front of the load; no fusion follows.
        RewriteCase{"LdcSwapsWithLoad", {0x2b, 0x12, 0x07, 0xa5, 0x00, 0x04, 0xb1, 0xb1},
                    {0x12, 0x07, 0x2b, 0xa5, 0x00, 0x04, 0xb1, 0xb1}},
        // Pairs.
        RewriteCase{"ZeroIntoLocal", {0x03, 0x36, 7, 0xb1}, {0x00, 0xe4, 28, 0xb1}},
        RewriteCase{"OneIntoShortLocal", {0x04, 0x3d, 0xb1}, {0xe5, 0x08, 0xb1}},
        RewriteCase{"OtherConstantStoreStays", {0x05, 0x3c, 0xb1}, {0x05, 0x3c, 0xb1}},
        RewriteCase{"LocalTest", {0x15, 9, 0x9b, 0x00, 0x04, 0xb1, 0xb1}, {0x00, 0xf0, 36, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"ShortLocalTest", {0x1d, 0x9e, 0x00, 0x04, 0xb1, 0xb1}, {0xf3, 12, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"IndexFromLocal", {0x1d, 0x2e, 0xac}, {0xe0, 12, 0xac}},
        RewriteCase{"ObjectIndexFromIndexedLocal", {0x15, 4, 0x32, 0xb0}, {0x00, 0xe1, 16, 0xb0}},
        RewriteCase{"AddLocal", {0x1b, 0x60, 0xac}, {0xe6, 4, 0xac}},
        RewriteCase{"SubtractIndexedLocal", {0x15, 4, 0x64, 0xac}, {0x00, 0xe8, 16, 0xac}},
        RewriteCase{"AddMinusOne", {0x02, 0x60, 0xac}, {0xe7, 0xff, 0xac}},
        RewriteCase{"SubtractBipush", {0x10, 0x80, 0x64, 0xac}, {0x00, 0xe9, 0x80, 0xac}},
        RewriteCase{"NullIntoLocal", {0x01, 0x4e, 0xb1}, {0xe4, 12, 0xb1}},
        RewriteCase{"NullIntoIndexedLocal", {0x01, 0x3a, 9, 0xb1}, {0x00, 0xe4, 36, 0xb1}},
        RewriteCase{"IfNullLocal", {0x19, 2, 0xc6, 0x00, 0x04, 0xb1, 0xb1}, {0x00, 0xee, 8, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"IfNonNullShortLocal", {0x2a, 0xc7, 0x00, 0x04, 0xb1, 0xb1}, {0xef, 0, 0x00, 0x04, 0xb1, 0xb1}},
        // Locals from 32 on and wide forms are never fused.
        RewriteCase{"Local40Stays", {0x15, 40, 0x99, 0x00, 0x04, 0xb1, 0xb1}, {0x15, 40, 0x99, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"Local32InTripleStays", {0x15, 32, 0x1b, 0xa1, 0x00, 0x04, 0xb1, 0xb1},
                    {0x15, 32, 0x1b, 0xa1, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"WideLoadStays", {0xc4, 0x15, 0x00, 0x01, 0x60, 0xac}, {0xc4, 0x15, 0x00, 0x01, 0x60, 0xac}},
        // The receiver-field rule.
        RewriteCase{"IntFieldOfThis", {0x2a, 0xb4, 0x00, 0x01, 0xac}, {0x00, 0xea, 0x00, 0x03, 0xac}},
        RewriteCase{"ReferenceFieldOfThis", {0x2a, 0xb4, 0x00, 0x03, 0xb0}, {0x00, 0xeb, 0x00, 0x05, 0xb0}},
        RewriteCase{"LongFieldOfThis", {0x2a, 0xb4, 0x00, 0x02, 0xad}, {0x2a, 0xcd, 0x00, 0x04, 0xad}},
        RewriteCase{"FarFieldOfThis", {0x2a, 0xb4, 0x00, 0x04, 0xac}, {0x2a, 0xcb, 0x01, 0x2c, 0xac}},
        RewriteCase{"UnknownFieldStays", {0x2a, 0xb4, 0x00, 0x09, 0xac}, {0x2a, 0xb4, 0x00, 0x09, 0xac}},
        RewriteCase{"StaticMethodStays", {0x2a, 0xb4, 0x00, 0x01, 0xac}, {0x2a, 0xb4, 0x00, 0x01, 0xac}, kStatic},
        // A method that overwrites local 0 may hold null there: getfield keeps its null check.
        RewriteCase{"ThisOverwrittenStays", {0x2b, 0x4b, 0x2a, 0xb4, 0x00, 0x01, 0xac},
                    {0x2b, 0x4b, 0x2a, 0xb4, 0x00, 0x01, 0xac}},
        RewriteCase{"ThisOverwrittenByIndexStays", {0x2a, 0xb4, 0x00, 0x01, 0x57, 0x2b, 0x3a, 0x00, 0x2a, 0xb4, 0x00, 0x01, 0xac},
                    {0x2a, 0xb4, 0x00, 0x01, 0x57, 0x2b, 0x3a, 0x00, 0x2a, 0xb4, 0x00, 0x01, 0xac}},
        RewriteCase{"ThisOverwrittenByWideStays", {0x2a, 0xb4, 0x00, 0x01, 0x57, 0x2b, 0xc4, 0x3a, 0x00, 0x00, 0x2a, 0xb4, 0x00, 0x01, 0xac},
                    {0x2a, 0xb4, 0x00, 0x01, 0x57, 0x2b, 0xc4, 0x3a, 0x00, 0x00, 0x2a, 0xb4, 0x00, 0x01, 0xac}},
        // A store into another local leaves the rule in force.
        RewriteCase{"OtherLocalStoredStillFuses", {0x2b, 0x4c, 0x2a, 0xb4, 0x00, 0x01, 0xac},
                    {0x2b, 0x4c, 0x00, 0xea, 0x00, 0x03, 0xac}},
        // Block starts: a fusion never takes in a branch target or a handler entry.
        RewriteCase{"BranchTargetInsidePairStays",
                    {0x1b, 0x99, 0x00, 0x06, 0xa7, 0xff, 0xfd, 0xb1},
                    {0x1b, 0x99, 0x00, 0x06, 0xa7, 0xff, 0xfd, 0xb1}},
        RewriteCase{"HandlerEntryInsidePairStays", {0x1b, 0x1c, 0x60, 0xac}, {0x1b, 0x1c, 0x60, 0xac}, kInstance, {2}},
        RewriteCase{"PairAfterHandlerEntryFuses", {0x1b, 0x1c, 0x60, 0xac}, {0x1b, 0xe6, 0x08, 0xac}, kInstance, {1}},
        // Long arithmetic on locals: the extended forms (prefix 0xd5, sub-opcode, operands).
        RewriteCase{"LongLocalsMultiply", {0x1f, 0x21, 0x69, 0xad}, {0xd5, 0x02, 0x13, 0xad}},
        RewriteCase{"IndexedLongLocalsCompare", {0x16, 8, 0x16, 5, 0x94, 0x3c, 0xb1},
                    {0xed, 8, 0xd5, 0x06, 0x85, 0x3c, 0xb1}},
        // Followed by an if, the four instructions become one compare-and-branch.
        RewriteCase{"IndexedLongLocalsCompareBranch", {0x16, 8, 0x16, 5, 0x94, 0x9e, 0x00, 0x04, 0xb1, 0xb1},
                    {0x00, 0xed, 0x16, 0xd5, 0xcd, 0x85, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"LongLocal16Stays", {0x16, 16, 0x1f, 0x61, 0xad}, {0x16, 16, 0x1f, 0x61, 0xad}},
        RewriteCase{"LongShiftByIconst", {0x1f, 0x06, 0x7b, 0xad}, {0xd5, 0x08, 0x13, 0xad}},
        RewriteCase{"LongShiftBySmallBipush", {0x1f, 0x10, 7, 0x7d, 0xad}, {0x00, 0xd5, 0x09, 0x17, 0xad}},
        RewriteCase{"LongShiftByBipush", {0x1f, 0x10, 17, 0x79, 0xad}, {0xd5, 0x40, 1, 17, 0xad}},
        RewriteCase{"LongShiftOfLocal16", {0x16, 16, 0x06, 0x79, 0xad}, {0xd5, 0x40, 16, 3, 0xad}},
        RewriteCase{"BytesAtLocals", {0x2b, 0x1c, 0x33, 0xac}, {0xd5, 0x0a, 0x12, 0xac}},
        RewriteCase{"CharsAtIndexedLocals", {0x19, 5, 0x15, 6, 0x34, 0xac}, {0xed, 5, 0xd5, 0x0b, 0x56, 0xac}},
        RewriteCase{"ShortsAtLocal16Stay", {0x19, 16, 0x1c, 0x35, 0xac}, {0x19, 16, 0x1c, 0x35, 0xac}},
        RewriteCase{"LongTimesPoolConstant", {0x1f, 0x14, 0x00, 0x07, 0x69, 0xad}, {0xd5, 0x82, 1, 0x00, 0x07, 0xad}},
        RewriteCase{"IndexedLongModuloPoolConstant", {0x16, 9, 0x14, 0x01, 0x02, 0x71, 0xad},
                    {0x00, 0xd5, 0x87, 9, 0x01, 0x02, 0xad}},
        RewriteCase{"PoolConstantShiftStays", {0x1f, 0x14, 0x00, 0x07, 0x79, 0xad}, {0x1f, 0x14, 0x00, 0x07, 0x79, 0xad}},
        RewriteCase{"LongShiftByMinusOneStays", {0x1f, 0x02, 0x79, 0xad}, {0x1f, 0x02, 0x79, 0xad}},
        // The loop test against an array's length: four instructions into one extended branch.
        RewriteCase{"LoopTestAgainstArrayLength", {0x1c, 0x2b, 0xbe, 0xa1, 0x00, 0x04, 0xb1, 0xb1},
                    {0x00, 0xd5, 0xc2, 0x21, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"IndexedLoopTestAgainstArrayLength", {0x15, 8, 0x19, 1, 0xbe, 0xa2, 0x00, 0x04, 0xb1, 0xb1},
                    {0x00, 0xed, 0x19, 0xd5, 0xc3, 0x81, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"LoopTestOnLocal16Stays", {0x15, 16, 0x2b, 0xbe, 0xa1, 0x00, 0x04, 0xb1, 0xb1},
                    {0x15, 16, 0x2b, 0xbe, 0xa1, 0x00, 0x04, 0xb1, 0xb1}},
        // An int local with a constant: the shortest form that holds both and fits.
        RewriteCase{"LocalModuloSmallConstant", {0x1b, 0x06, 0x70, 0xac}, {0xd5, 0x11, 0x14, 0xac}},
        RewriteCase{"LocalMaskedByBipush", {0x15, 10, 0x10, 63, 0x7e, 0xac}, {0x00, 0xd5, 0x4b, 10, 63, 0xac}},
        RewriteCase{"LocalTimesBipush", {0x1c, 0x10, 100, 0x68, 0xac}, {0xd5, 0x45, 2, 100, 0xac}},
        RewriteCase{"IndexedLocalMaskedBySipush", {0x15, 5, 0x11, 0x0f, 0xff, 0x7e, 0xac},
                    {0x00, 0xd5, 0x90, 5, 0x0f, 0xff, 0xac}},
        RewriteCase{"LocalPlusSipush", {0x1b, 0x11, 0x01, 0x2c, 0x60, 0xac}, {0xd5, 0x88, 1, 0x01, 0x2c, 0xac}},
        RewriteCase{"Local20ShiftedBySmallConstant", {0x15, 20, 0x05, 0x78, 0xac}, {0xd5, 0x48, 20, 2, 0xac}},
        RewriteCase{"IncrementByBipushTakesFourBytes", {0x1b, 0x10, 100, 0x60, 0xac}, {0xd5, 0x43, 1, 100, 0xac}},
        RewriteCase{"LocalWithFloatOperationStays", {0x1b, 0x04, 0x62, 0xac}, {0x1b, 0x04, 0x62, 0xac}},
        RewriteCase{"LocalWithPoolIntStays", {0x1b, 0x12, 0x03, 0x7e, 0xac}, {0x1b, 0x12, 0x03, 0x7e, 0xac}},
        // An element copied between reference arrays; an iload before the aaload fuses with it first.
        RewriteCase{"ElementCopy", {0x2b, 0x03, 0x2c, 0x04, 0x32, 0x53, 0xb1}, {0x2b, 0x03, 0x2c, 0x04, 0xd5, 0x30, 0xb1}},
        RewriteCase{"IndexedLoadBeforeTheCopy", {0x2c, 0x1b, 0x32, 0x53, 0xb1}, {0xe3, 0x08, 0x04, 0x53, 0xb1}},
        // Compare and branch: the compare and the if into one extended branch.
        RewriteCase{"LongCompareBranch", {0x94, 0x9e, 0x00, 0x04, 0xb1, 0xb1}, {0xd5, 0xd3, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"FloatGCompareBranch", {0x96, 0x9b, 0x00, 0x04, 0xb1, 0xb1}, {0xd5, 0xdc, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"DoubleLCompareBranch", {0x97, 0x9a, 0x00, 0x04, 0xb1, 0xb1}, {0xd5, 0xe1, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"LongLocalsCompareBranch", {0x1f, 0x21, 0x94, 0x9c, 0x00, 0x04, 0xb1, 0xb1},
                    {0x00, 0xd5, 0xcb, 0x13, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"Local20CompareBranchKeepsItsLoads", {0x16, 20, 0x20, 0x94, 0x99, 0x00, 0x04, 0xb1, 0xb1},
                    {0x16, 20, 0x20, 0xd5, 0xce, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"CompareIntoAStoreStays", {0x94, 0x3c, 0xb1}, {0x94, 0x3c, 0xb1}},
        // The class test: aload, instanceof and ifeq/ifne into one extended branch.
        RewriteCase{"InstanceOfTestTakesIfeq", {0x2c, 0xc1, 0x00, 0x07, 0x99, 0x00, 0x04, 0xb1, 0xb1},
                    {0xd5, 0xc6, 2, 0x00, 0x07, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"IndexedInstanceOfTestTakesIfne", {0x19, 40, 0xc1, 0x01, 0x02, 0x9a, 0x00, 0x04, 0xb1, 0xb1},
                    {0x00, 0xd5, 0xc7, 40, 0x01, 0x02, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"InstanceOfIntoAStoreStays", {0x2c, 0xc1, 0x00, 0x07, 0x3c, 0xb1},
                    {0x2c, 0xc1, 0x00, 0x07, 0x3c, 0xb1}},
        RewriteCase{"InstanceOfBeforeIfltStays", {0x2c, 0xc1, 0x00, 0x07, 0x9b, 0x00, 0x04, 0xb1, 0xb1},
                    {0x2c, 0xc1, 0x00, 0x07, 0x9b, 0x00, 0x04, 0xb1, 0xb1}},
        // Floating point: two locals, a local or a pool constant with the stack's value, the
        // result stored, an int local converted; a constant of another type stays.
        RewriteCase{"FloatLocalsMultiply", {0x23, 0x17, 4, 0x6a, 0xae}, {0x00, 0xd5, 0x1a, 0x14, 0xae}},
        RewriteCase{"DoubleLocalsDivide", {0x26, 0x28, 0x6f, 0xaf}, {0xd5, 0x1f, 0x02, 0xaf}},
        RewriteCase{"FloatLocalMinusConstant", {0x23, 0x12, 5, 0x66, 0xae}, {0xd5, 0x98, 1, 5, 0xae}},
        RewriteCase{"StackMinusFloatConstant", {0x0c, 0x12, 5, 0x66, 0xae}, {0x0c, 0xd5, 0x21, 5, 0xae}},
        RewriteCase{"IntConstantStaysBeforeFadd", {0x23, 0x12, 8, 0x62, 0xae}, {0x23, 0x12, 8, 0x62, 0xae}},
        RewriteCase{"DoubleLocalTimesConstant", {0x27, 0x14, 0, 6, 0x6b, 0xaf}, {0xd5, 0x95, 1, 0, 6, 0xaf}},
        RewriteCase{"IndexedDoubleLocalTimesConstant", {0x18, 9, 0x14, 0, 6, 0x6b, 0xaf}, {0x00, 0xd5, 0x95, 9, 0, 6, 0xaf}},
        RewriteCase{"StackTimesDoubleConstant", {0x0f, 0x14, 0, 6, 0x6b, 0xaf}, {0x0f, 0xd5, 0x50, 0, 6, 0xaf}},
        RewriteCase{"LongConstantStaysBeforeDmul", {0x27, 0x14, 0, 5, 0x6b, 0xaf}, {0x27, 0x14, 0, 5, 0x6b, 0xaf}},
        RewriteCase{"StackMinusFloatLocal", {0x0c, 0x24, 0x66, 0xae}, {0x0c, 0xd5, 0x66, 0xae}},
        RewriteCase{"FloatProductStored", {0x23, 0x0d, 0x6a, 0x46, 0xb1}, {0x23, 0x0d, 0xd5, 0xab, 0xb1}},
        RewriteCase{"DoubleSumStored", {0x26, 0x0f, 0x63, 0x49, 0xb1}, {0x26, 0x0f, 0xd5, 0xb2, 0xb1}},
        RewriteCase{"IntLocalToFloat", {0x1c, 0x86, 0xae}, {0xd5, 0x36, 0xae}},
        RewriteCase{"IndexedIntLocalToDouble", {0x15, 7, 0x87, 0xaf}, {0xd5, 0x25, 7, 0xaf}},
        // Ints: a result stored into an indexed local, a narrowing before a narrow store (the
        // store keeps the low bits alone), the stack's value with a short constant.
        RewriteCase{"XorStoredIntoIndexedLocal", {0x1b, 0x1c, 0x82, 0x36, 5, 0xb1}, {0x1b, 0x1c, 0xd5, 0x2e, 5, 0xb1}},
        RewriteCase{"DivisionIntoLocalStays", {0x1b, 0x1c, 0x6c, 0x36, 5, 0xb1}, {0x1b, 0x1c, 0x6c, 0x36, 5, 0xb1}},
        RewriteCase{"NarrowingByteStore", {0x2b, 0x1c, 0x1d, 0x91, 0x54, 0xb1}, {0x2b, 0x1c, 0x1d, 0xd5, 0x31, 0xb1}},
        RewriteCase{"NarrowingShortStore", {0x2b, 0x1c, 0x1d, 0x93, 0x56, 0xb1}, {0x2b, 0x1c, 0x1d, 0xd5, 0x33, 0xb1}},
        RewriteCase{"StackAndShortConstant", {0x2b, 0x03, 0x2e, 0x11, 0x00, 0xff, 0x7e, 0xac},
                    {0x2b, 0x03, 0x2e, 0xd5, 0x5a, 0x00, 0xff, 0xac}},
        // A local against a constant: the condition and the local in one operand byte.
        RewriteCase{"LocalBelowIntConstant", {0x1b, 0x12, 8, 0xa1, 0x00, 0x04, 0xb1, 0xb1},
                    {0xd5, 0xec, 0x41, 8, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"FloatConstantStaysBeforeIfIcmp", {0x1b, 0x12, 5, 0xa1, 0x00, 0x04, 0xb1, 0xb1},
                    {0x1b, 0x12, 5, 0xa1, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"IndexedLocalAtLeastShort", {0x15, 9, 0x11, 0x13, 0x88, 0xa2, 0x00, 0x04, 0xb1, 0xb1},
                    {0x00, 0xd5, 0xef, 0x69, 0x13, 0x88, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"FloatLocalAgainstConstant", {0x24, 0x12, 5, 0x95, 0x9e, 0x00, 0x04, 0xb1, 0xb1},
                    {0x00, 0xd5, 0xed, 0xa2, 5, 0x00, 0x04, 0xb1, 0xb1}},
        RewriteCase{"FloatLocalAgainstConstantG", {0x17, 6, 0x12, 5, 0x96, 0x9b, 0x00, 0x04, 0xb1, 0xb1},
                    {0xed, 6, 0xd5, 0xee, 0x46, 5, 0x00, 0x04, 0xb1, 0xb1}},
        // A call of Math.sqrt becomes the root itself; other static calls stay.
        RewriteCase{"SquareRoot", {0x26, 0xb8, 0x00, 10, 0xaf}, {0x26, 0xd5, 0x2f, 0x00, 0xaf}},
        RewriteCase{"OtherStaticCallStays", {0x26, 0xb8, 0x00, 11, 0xaf}, {0x26, 0xb8, 0x00, 11, 0xaf}},
        // The receiver's call of Object.<init>, which does nothing, becomes two fillers; other
        // constructors, other receivers, static code, code that stores into local 0 and a
        // call that begins a block (a handler's entry) keep it.
        RewriteCase{"EmptySuperInitGoes", {0x2a, 0xb7, 0x00, 12, 0x2a, 0x1b, 0xb5, 0x00, 1, 0xb1},
                    {0xed, 0xb7, 0xed, 12, 0x2a, 0x1b, 0xb5, 0x00, 1, 0xb1}},
        RewriteCase{"OtherSuperInitStays", {0x2a, 0xb7, 0x00, 11, 0xb1}, {0x2a, 0xb7, 0x00, 11, 0xb1}},
        RewriteCase{"InitOfAnotherReceiverStays", {0x2b, 0xb7, 0x00, 12, 0xb1}, {0x2b, 0xb7, 0x00, 12, 0xb1}},
        RewriteCase{"SuperInitInStaticCodeStays", {0x2a, 0xb7, 0x00, 12, 0xb1}, {0x2a, 0xb7, 0x00, 12, 0xb1}, kStatic},
        RewriteCase{"SuperInitWhereLocalZeroIsStoredStays", {0x2a, 0xb7, 0x00, 12, 0x2b, 0x4b, 0xb1},
                    {0x2a, 0xb7, 0x00, 12, 0x2b, 0x4b, 0xb1}},
        RewriteCase{"SuperInitAtABlockStartStays", {0x2a, 0xb7, 0x00, 12, 0xb1}, {0x2a, 0xb7, 0x00, 12, 0xb1}, kInstance,
                    {1}},
        // Windows slide: the triple pass misses, the pair pass finds the later pair.
        RewriteCase{"PairAfterUnfusedStart", {0x1b, 0x1c, 0x60, 0xac}, {0x1b, 0xe6, 0x08, 0xac}},
        // Triples first, then pairs over what is left; the scan goes on after a fusion.
        RewriteCase{"SeveralFusionsInOneBlock", {0x2b, 0x1c, 0x2e, 0x1d, 0x60, 0x04, 0x36, 0x05, 0xb1},
                    {0xe2, 0x04, 0x08, 0xe6, 0x0c, 0x00, 0xe5, 0x14, 0xb1}}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

struct InvalidCase {
  const char* name;
  Bytes code;
  std::vector<std::uint16_t> handlerPcs = {};
};

void PrintTo(const InvalidCase& c, std::ostream* out) { *out << c.name; }

class InvalidCode : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidCode, IsLeftAsItIs) {
  const InvalidCase& c = GetParam();
  Rewrite r = rewrite(c.code, kInstance, c.handlerPcs);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvalidCode,
    ::testing::Values(InvalidCase{"NoSuchOpcode", {0x1b, 0x60, 0xba, 0xac}},
                      InvalidCase{"TruncatedInstruction", {0x1b, 0x60, 0x11, 0x00}},
                      InvalidCase{"BranchPastTheEnd", {0x1b, 0x99, 0x00, 0x40, 0x1b, 0x60, 0xac}},
                      InvalidCase{"BranchBeforeTheStart", {0x1b, 0x99, 0xff, 0xf0, 0x1b, 0x60, 0xac}},
                      InvalidCase{"BranchIntoAnInstruction", {0x1b, 0x99, 0x00, 0x04, 0x10, 0x05, 0x60, 0xac}},
                      InvalidCase{"HandlerIntoAnInstruction", {0x10, 0x05, 0x1b, 0x60, 0xac}, {1}},
                      InvalidCase{"SwitchTablePastTheEnd", {0x1b, 0xaa, 0x00, 0x00, 0, 0, 0, 8, 0, 0, 0, 0, 0x7f, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

// ---- compaction -------------------------------------------------------------

struct Compacted {
  Bytes code;
  std::uint32_t removed;
  std::vector<HandlerEntry> handlers;
  Bytes maps;
};

Compacted compact(Bytes code, std::vector<HandlerEntry> handlers = {}, Bytes maps = {}) {
  std::vector<std::int16_t> shift(code.size());
  std::uint32_t removed = precheckCompact(code.data(), static_cast<std::uint32_t>(code.size()), shift.data(),
                                          handlers.data(), static_cast<std::uint32_t>(handlers.size()),
                                          maps.empty() ? nullptr : maps.data());
  return {code, removed, handlers, maps};
}

// Rewrites, then compacts, as the pre-check does.
Compacted precheck(Bytes code, std::vector<HandlerEntry> handlers = {}, Bytes maps = {}) {
  std::vector<std::uint16_t> pcs;
  for (const HandlerEntry& h : handlers) pcs.push_back(h.handlerPc);
  Rewrite r = rewrite(code, kInstance, pcs);
  EXPECT_TRUE(r.ok);
  return compact(r.code, handlers, maps);
}

// A counting loop whose fusions leave three filler bytes in front of the loop test:
//   0 iconst_0 / istore 5 / 3 iload 5 / bipush 10 / if_icmpge 16 / 10 iinc 5 1 /
//   13 goto 3 / 16 return
const Bytes kLoop = {0x03, 0x36, 0x05, 0x15, 0x05, 0x10, 0x0a, 0xa2, 0x00, 0x09,
                     0x84, 0x05, 0x01, 0xa7, 0xff, 0xf6, 0xb1};

TEST(Compaction, RemovesFillersAndMovesBranchesAcrossThem) {
  Compacted c = precheck(kLoop);
  EXPECT_EQ(c.removed, 3u);
  // local_zero 20 / 2 if_icmpge_const 20 10 -> 13 / 7 iinc / 10 goto 2 / 13 return.
  EXPECT_EQ(c.code, (Bytes{0xe4, 20, 0xfd, 20, 10, 0x00, 0x09, 0x84, 0x05, 0x01, 0xa7, 0xff, 0xf8, 0xb1, 0, 0, 0}));
}

TEST(Compaction, TheEmptySuperInitLeavesNoTrace) {
  // 0 aload_0 / invokespecial Object.<init> / 4 aload_0 / iload_1 / putfield / 9 return
  Compacted c = precheck({0x2a, 0xb7, 0x00, 12, 0x2a, 0x1b, 0xb5, 0x00, 1, 0xb1});
  EXPECT_EQ(c.removed, 4u);
  EXPECT_EQ(c.code, (Bytes{0x2a, 0x1b, 0xb5, 0x00, 1, 0xb1, 0, 0, 0, 0}));
}

TEST(Compaction, MovesTheArrayLengthLoopTest) {
  // 0 iload_2 / aload_1 / arraylength / 3 if_icmpge 12 / 6 iinc 2 1 / 9 goto 0 / 12 return
  Compacted c = precheck({0x1c, 0x2b, 0xbe, 0xa2, 0x00, 0x09, 0x84, 0x02, 0x01, 0xa7, 0xff, 0xf7, 0xb1});
  EXPECT_EQ(c.removed, 1u);
  // 0 if_icmpge_length 2 1 -> 11 / 5 iinc / 8 goto 0 / 11 return.
  EXPECT_EQ(c.code, (Bytes{0xd5, 0xc3, 0x21, 0x00, 0x09, 0x84, 0x02, 0x01, 0xa7, 0xff, 0xf8, 0xb1, 0x00}));
}

TEST(Compaction, MovesTheInstanceOfTestForwardAndBack) {
  // 0 iconst_0 / istore 3 / 3 aload 6 / instanceof #7 / ifne 3 (back) / 11 aload 6 /
  // instanceof #7 / ifeq 22 / 19 iinc 3 1 / 22 return
  Compacted c = precheck({0x03, 0x36, 0x03, 0x19, 0x06, 0xc1, 0x00, 0x07, 0x9a, 0xff, 0xfb, 0x19, 0x06, 0xc1,
                          0x00, 0x07, 0x99, 0x00, 0x06, 0x84, 0x03, 0x01, 0xb1});
  EXPECT_EQ(c.removed, 3u);
  // 0 local_zero 12 / 2 instanceof_ifne 6 #7 -> 2 / 9 instanceof_ifeq 6 #7 -> 19 / 16 iinc / 19 return.
  EXPECT_EQ(c.code, (Bytes{0xe4, 12, 0xd5, 0xc7, 6, 0x00, 0x07, 0xff, 0xfc, 0xd5, 0xc6, 6, 0x00, 0x07, 0x00, 0x06,
                           0x84, 0x03, 0x01, 0xb1, 0, 0, 0}));
}

TEST(Compaction, MovesACompareAndBranchOverAFiller) {
  // 0 lload_1 / lconst_0 / 2 lcmp / 3 ifne 10 / 6 iconst_0 / istore 5 / 9 return / 10 return
  Compacted c = precheck({0x1f, 0x09, 0x94, 0x9a, 0x00, 0x07, 0x03, 0x36, 0x05, 0xb1, 0xb1});
  EXPECT_EQ(c.removed, 1u);
  // 0 lload_1 / lconst_0 / 2 lcmp_ifne -> 9 / 6 local_zero 20 / 8 return / 9 return.
  EXPECT_EQ(c.code, (Bytes{0x1f, 0x09, 0xd5, 0xcf, 0x00, 0x06, 0xe4, 20, 0xb1, 0xb1, 0x00}));
}

TEST(Compaction, MovesHandlerRangesAndEntries) {
  // Protected from the loop test to the end of the code, caught at the return.
  Compacted c = precheck(kLoop, {{3, 17, 16, 0}, {0, 13, 13, 2}, {10, 16, 16, 0}});
  ASSERT_EQ(c.handlers.size(), 3u);
  EXPECT_EQ(c.handlers[0].startPc, 2);  // the loop test's new place
  EXPECT_EQ(c.handlers[0].endPc, 14);   // the code end moves by everything removed
  EXPECT_EQ(c.handlers[0].handlerPc, 13);
  EXPECT_EQ(c.handlers[1].startPc, 0);
  EXPECT_EQ(c.handlers[1].endPc, 10);
  EXPECT_EQ(c.handlers[1].handlerPc, 10);
  EXPECT_EQ(c.handlers[1].catchType, 2);
  EXPECT_EQ(c.handlers[2].startPc, 7);
  EXPECT_EQ(c.handlers[2].endPc, 13);
}

Bytes mapTable(std::uint16_t head, const std::vector<std::uint16_t>& firstFields) {
  Bytes t = {static_cast<std::uint8_t>(head), static_cast<std::uint8_t>(head >> 8)};
  std::uint8_t bitmap = 0x5a;
  for (std::uint16_t f : firstFields) {
    t.insert(t.end(), {static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(f >> 8), bitmap, bitmap});
    ++bitmap;
  }
  return t;
}

TEST(Compaction, MovesShortFormStackMapsKeepingTheirDepth) {
  // Maps at the loop test (depth 0), after the branch (depth 2 in the upper bits) and the return.
  Compacted c = precheck(kLoop, {}, mapTable(0x8003, {3, 0x2000 | 10, 16}));
  EXPECT_EQ(c.maps, mapTable(0x8003, {2, 0x2000 | 7, 13}));
}

TEST(Compaction, MovesLongFormStackMaps) {
  Compacted c = precheck(kLoop, {}, mapTable(2, {3, 16}));
  EXPECT_EQ(c.maps, mapTable(2, {2, 13}));
}

TEST(Compaction, MovesFarBranchesAndSubroutineCalls) {
  // 0 jsr 9 / 3 goto_w 12 / 8 nop / 9 astore_2 / 10 ret 2 / 12 return
  Compacted c = compact({0xa8, 0x00, 0x09, 0xc8, 0x00, 0x00, 0x00, 0x09, 0x00, 0x4d, 0xa9, 0x02, 0xb1});
  EXPECT_EQ(c.removed, 1u);
  EXPECT_EQ(c.code, (Bytes{0xa8, 0x00, 0x08, 0xc8, 0x00, 0x00, 0x00, 0x08, 0x4d, 0xa9, 0x02, 0xb1, 0x00}));
}

TEST(Compaction, BranchesIntoARemovedNopReachItsSuccessor) {
  // 0 iload_1 / 1 ifeq 5 / 4 nop / 5 nop / 6 iconst_1 / 7 ireturn; 5 is the target.
  Compacted c = compact({0x1b, 0x99, 0x00, 0x04, 0x00, 0x00, 0x04, 0xac});
  EXPECT_EQ(c.removed, 2u);
  EXPECT_EQ(c.code, (Bytes{0x1b, 0x99, 0x00, 0x03, 0x04, 0xac, 0x00, 0x00}));
}

struct UnmovedCase {
  const char* name;
  Bytes code;
};

void PrintTo(const UnmovedCase& c, std::ostream* out) { *out << c.name; }

class NotCompacted : public ::testing::TestWithParam<UnmovedCase> {};

TEST_P(NotCompacted, KeepsTheCodeAsItIs) {
  const UnmovedCase& c = GetParam();
  Compacted out = compact(c.code, {{0, 1, 1, 0}});
  EXPECT_EQ(out.removed, 0u);
  EXPECT_EQ(out.code, c.code);
  EXPECT_EQ(out.handlers[0].endPc, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotCompacted,
    ::testing::Values(
        UnmovedCase{"NothingToRemove", {0x1b, 0x1c, 0x60, 0xac}},
        // Switch operands are aligned to the code's addresses.
        UnmovedCase{"TableSwitch", {0x00, 0x1b, 0xaa, 0x00, 0, 0, 0, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 21, 0, 0, 0, 0xb1}},
        UnmovedCase{"LookupSwitch", {0x00, 0x1b, 0xab, 0x00, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0xb1}},
        // Quick forms whose call-site caches remember the site's address.
        UnmovedCase{"VirtualCallSite", {0x00, 0x2a, 0xd6, 0x00, 0x01, 0xb1}},
        UnmovedCase{"InterfaceCallSite", {0x00, 0x2a, 0xd9, 0x00, 0x01, 0x01, 0x00, 0xb1}},
        UnmovedCase{"ArrayClassSite", {0x00, 0x04, 0xdb, 0x00, 0x01, 0xb0}}),
    [](const ::testing::TestParamInfo<UnmovedCase>& info) { return std::string(info.param.name); });

TEST(Compaction, SwitchMethodKeepsItsFillersAfterFusion) {
  // 0 iload 5 / 2 ifeq 24 / 5 iload_1 / 6 tableswitch (pad to 8) default 24, 0..0 -> 24 / 24 return
  Bytes code = {0x15, 5, 0x99, 0x00, 0x16, 0x1b, 0xaa, 0x00, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0xb1};
  Compacted c = precheck(code);
  EXPECT_EQ(c.removed, 0u);
  Bytes expected = code;
  expected[0] = 0x00;  // the filler stays for the interpreter to step over
  expected[1] = 0xee;
  expected[2] = 20;
  EXPECT_EQ(c.code, expected);
}

TEST(Compaction, CompilerNopsGoToo) {
  Compacted c = compact({0x00, 0x00, 0xb1}, {{0, 3, 2, 0}});
  EXPECT_EQ(c.removed, 2u);
  EXPECT_EQ(c.code, (Bytes{0xb1, 0x00, 0x00}));
  EXPECT_EQ(c.handlers[0].startPc, 0);
  EXPECT_EQ(c.handlers[0].endPc, 1);
  EXPECT_EQ(c.handlers[0].handlerPc, 0);
}

// The rewriter, the romizer and the interpreter's tables read one length function; the
// switch headers are three words (tableswitch) and two words (lookupswitch).
struct LengthCase {
  const char* name;
  Bytes code;
  std::uint32_t pc;
  std::uint32_t length;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class Length : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Length, CountsOperandsAndPadding) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(instructionLength(c.code.data(), c.pc, static_cast<std::uint32_t>(c.code.size())), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, Length,
    ::testing::Values(
        LengthCase{"Return", {0xb1}, 0, 1},
        LengthCase{"WideIinc", {0xc4, 0x84, 0, 1, 0, 2}, 0, 6},
        LengthCase{"WideLoad", {0xc4, 0x15, 0, 1}, 0, 4},
        LengthCase{"TruncatedWide", {0xc4}, 0, 0},
        LengthCase{"UnusedOpcode", {0xba, 0, 0}, 0, 0},
        LengthCase{"EmptyLookupswitchEndsTheCode", {0x03, 0xab, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}, 1, 11},
        LengthCase{"LookupswitchWithOnePair", {0xab, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 9}, 0, 20},
        LengthCase{"LookupswitchPairsCutShort", {0xab, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5}, 0, 0},
        LengthCase{"TableswitchOneEntry", {0xaa, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 0, 20},
        LengthCase{"TableswitchHeaderCutShort", {0x00, 0xaa, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
        LengthCase{"TableswitchHighBelowLow", {0xaa, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 0}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quor
