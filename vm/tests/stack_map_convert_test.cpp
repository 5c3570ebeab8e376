// Loaded stack maps turned into the collector's short and long forms.
#include "vm/classfile/stack_map_convert.h"

#include <gtest/gtest.h>

#include "vm/classfile/class_file_stream.h"
#include "vm/classfile/class_parser.h"
#include "vm/tests/class_file_builder.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

using test::ClassFileBuilder;

class StackMapConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { test::startVmWithOneThread(); }

  // Parses a class whose method 0 has the given frame shape and StackMap body.
  static ClassRecord* parseWithMap(std::uint16_t maxLocals, std::uint16_t maxStack, const ClassFileBuilder::Bytes& map,
                                   ClassFileBuilder b) {
    b.methods = {{0x0009, "m", "()V"}};
    b.methods[0].maxLocals = maxLocals;
    b.methods[0].maxStack = maxStack;
    b.methods[0].code.assign(5000, 0);
    b.methods[0].code.back() = 0xB1;
    b.methods[0].stackMaps = {map};
    ClassFileBuilder::Bytes bytes = b.build();
    auto* s = reinterpret_cast<ClassFileStream*>(allocRawBytes(kClassStreamHeaderBytes + static_cast<std::uint32_t>(bytes.size())));
    s->kind = kClassStreamMemory;
    s->size = static_cast<std::uint32_t>(bytes.size());
    s->position = 0;
    std::memcpy(s->data, bytes.data(), bytes.size());
    ClassRecord* clazz = classRecordForName("M", 1);
    EXPECT_EQ(runInExitFrame([&] { parseClassFile(clazz, s, false); }), 0);
    return clazz;
  }

  static MethodRecord* method0(ClassRecord* c) { return &fromVmWord<MethodTable>(c->methodTable)->methods[0]; }
  static const std::uint8_t* table(MethodRecord* m) { return fromVmWord<std::uint8_t>(m->stackMaps); }
  static std::uint16_t u16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
};

TEST_F(StackMapConvertTest, ShortFormMarksReferenceSlots) {
  ClassFileBuilder b("M");
  std::uint16_t self = b.classRef("M");
  std::uint8_t hi = static_cast<std::uint8_t>(self >> 8), lo = static_cast<std::uint8_t>(self);
  // pc 7: locals {int, M, long}, stack {null}; pc 3: locals {uninit this}, stack {M, int}.
  ClassFileBuilder::Bytes map = {0, 2,
                                 0, 7, 0, 3, 1, 7, hi, lo, 4, 0, 1, 5,
                                 0, 3, 0, 1, 6, 0, 2, 7, hi, lo, 1};
  ClassRecord* c = parseWithMap(5, 3, map, b);
  MethodRecord* m = method0(c);
  compressStackMaps(m);
  const std::uint8_t* t = table(m);
  EXPECT_EQ(u16At(t), 0x8000 | 2);
  EXPECT_EQ(u16At(t + 2), 3 | (2 << 12));  // sorted by offset
  EXPECT_EQ(t[4], 0x01 | (1 << 5));         // slot 0 uninit this, stack slot 0 (slot 5) M
  EXPECT_EQ(t[5], 0);
  EXPECT_EQ(u16At(t + 6), 7 | (1 << 12));
  EXPECT_EQ(t[8], 0x02);  // M in local 1; null is no reference
  EXPECT_EQ(t[9], 0);
}

TEST_F(StackMapConvertTest, LongFormInternsDepthAndTrimmedBitmap) {
  ClassFileBuilder b("M");
  std::uint16_t self = b.classRef("M");
  std::uint8_t hi = static_cast<std::uint8_t>(self >> 8), lo = static_cast<std::uint8_t>(self);
  // 20 locals: too many for the short form. pc 4200: local 2 is M, stack {int}.
  ClassFileBuilder::Bytes map = {0, 1, 0x10, 0x68, 0, 3, 1, 1, 7, hi, lo, 0, 1, 1};
  ClassRecord* c = parseWithMap(20, 2, map, b);
  MethodRecord* m = method0(c);
  compressStackMaps(m);
  const std::uint8_t* t = table(m);
  EXPECT_EQ(u16At(t), 1);
  EXPECT_EQ(u16At(t + 2), 4200);
  std::uint32_t length = 0;
  const char* name = keyToName(u16At(t + 4), &length);
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(length, 3u) << "depth bytes and one bitmap byte; the zero bytes after it trimmed";
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(name[1], 1);
  EXPECT_EQ(static_cast<std::uint8_t>(name[2]), 0x04);
}

TEST_F(StackMapConvertTest, PrecheckedClassIsVerifiedWithConvertedMaps) {
  ClassFileBuilder b("M");
  ClassRecord* c = parseWithMap(1, 1, {0, 1, 0, 0, 0, 0, 0, 0}, b);
  acceptPrecheckedClass(c);
  EXPECT_EQ(c->status, CLASS_VERIFIED);
  EXPECT_EQ(u16At(table(method0(c))), 0x8000 | 1);
}

}  // namespace
}  // namespace quor
