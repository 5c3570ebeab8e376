// The class-file parser: what it builds for a sound file and the message of each
// refusal.
#include "vm/classfile/class_parser.h"

#include <gtest/gtest.h>

#include <functional>

#include "vm/classfile/class_file_stream.h"
#include "vm/tests/class_file_builder.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

using test::ClassFileBuilder;
using Bytes = ClassFileBuilder::Bytes;

// Feeds class files built in memory straight to the parser, without an archive or the loader, and
// checks the tables it makes or the way it refuses. Most tests go through parse, which wraps the
// bytes in a stream, runs the parser in an exit frame and returns the alert text. Format errors
// end the run and so show up there; the two refusals that raise a Java throwable call
// parseClassFile themselves under catchVmThrow. The table of refusals starts from one sound class
// and spoils a single point in each case.
class ClassParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    test::capturedAlerts().clear();
    setVmAlertSink(test::captureAlert);
  }
  void TearDown() override { setVmAlertSink(nullptr); }

  // Header and bytes share one block taken from the VM, so the VM must be started first. The bytes
  // are copied, and the caller's vector is not needed afterwards.
  static ClassFileStream* streamOf(const Bytes& bytes) {
    auto* s = reinterpret_cast<ClassFileStream*>(
        allocRawBytes(kClassStreamHeaderBytes + static_cast<std::uint32_t>(bytes.size())));
    s->kind = kClassStreamMemory;
    s->size = static_cast<std::uint32_t>(bytes.size());
    s->position = 0;
    std::memcpy(s->data, bytes.data(), bytes.size());
    return s;
  }

  // Parses bytes as class name; "" when it loaded, else the ALERT text of the end.
  static std::string parse(const char* name, const Bytes& bytes, ClassRecord** out = nullptr) {
    ClassRecord* clazz = classRecordForName(name, static_cast<std::uint32_t>(std::strlen(name)));
    // Set before the parser runs, so the caller has the record even when the file is refused.
    if (out) *out = clazz;
    test::capturedAlerts().clear();
    // No catchVmThrow stands here, so this helper suits files that load or end the run, not those
    // that raise a throwable.
    int code = runInExitFrame([&] { parseClassFile(clazz, streamOf(bytes), false); });
    return code == 0 ? "" : test::capturedAlerts();
  }

  static std::string formatError(const char* message) {
    return std::string("ALERT: java/lang/ClassFormatError: ") + message + ".\n";
  }
};

// The sound class that other tests alter. They rely on the order: methods[0] is the constructor
// and methods[1] the static main with one argument.
ClassFileBuilder helloClass(std::uint16_t major = 47) {
  ClassFileBuilder b("Hello", "java/lang/Object", major);
  b.methods.push_back({0x0001, "<init>", "()V"});
  b.methods.push_back({0x0009, "main", "([Ljava/lang/String;)V"});
  return b;
}

TEST_F(ClassParserTest, ASoundClassGetsItsTables) {
  ClassFileBuilder b = helloClass();
  // Constants are added before the fields that name them, because each call returns the pool index
  // the field needs.
  std::uint16_t seven = b.integer(7), big = b.longValue(0x1122334455667788ull), text = b.string("hi");
  b.fields = {{0x0019, "SEVEN", "I", seven}, {0x0019, "BIG", "J", big}, {0x0019, "TEXT", "Ljava/lang/String;", text},
              {0x0002, "count", "I"}, {0x0002, "next", "LHello;"}};
  ClassRecord* clazz;
  ASSERT_EQ(parse("Hello", b.build(), &clazz), "");
  EXPECT_EQ(clazz->superclass.get(), findClassRecordByName("java/lang/Object", 16));
  EXPECT_EQ(clazz->accessFlags, 0x0021);
  auto* methods = fromVmWord<MethodTable>(clazz->methodTable);
  ASSERT_EQ(methods->count, 2u);
  // Both counts are 1 for different reasons: the constructor counts its receiver, while the static
  // main counts its String array.
  EXPECT_EQ(methods->methods[0].argumentWords, 1);
  EXPECT_EQ(methods->methods[1].argumentWords, 1);
  EXPECT_EQ(methods->methods[1].accessFlags & METHOD_RESULT_MASK, METHOD_RESULT_VOID);
  // B1 is the return instruction.
  EXPECT_EQ(fromVmWord<std::uint8_t>(methods->methods[0].code)[0], 0xB1);
  auto* fields = fromVmWord<FieldTable>(clazz->fieldTable);
  ASSERT_EQ(fields->count, 5u);
  EXPECT_EQ(fields->fields[1].accessFlags & FIELD_TWO_WORDS, FIELD_TWO_WORDS);
  EXPECT_EQ(fields->fields[4].accessFlags & FIELD_REFERENCE, FIELD_REFERENCE);
  // Static block: [references = 1][TEXT][SEVEN][BIG low][BIG high].
  auto* statics = fromVmWord<std::uint32_t>(clazz->staticStorage);
  EXPECT_EQ(statics[0], 1u);
  // TEXT is declared third but stored first, since references go ahead of numbers. The slot of a
  // static is the address of its word.
  EXPECT_EQ(fields->fields[2].slot, toVmWord(statics + 1));
  EXPECT_EQ(fields->fields[0].slot, toVmWord(statics + 2));
  EXPECT_EQ(statics[2], 7u);
  // The low half of the long comes first: 0x1122334455667788 is stored as 55667788, then 11223344.
  EXPECT_EQ(statics[3], 0x55667788u);
  EXPECT_EQ(statics[4], 0x11223344u);
  EXPECT_NE(statics[1], 0u);
}

TEST_F(ClassParserTest, HeaderChecks) {
  struct Case {
    std::uint16_t major;
    bool accepted;
  };
  // Versions 45 to 48 are accepted; 44 and 49 test the first value outside on each side.
  const Case cases[] = {{44, false}, {45, true}, {46, true}, {48, true}, {49, false}};
  for (const Case& c : cases) {
    // A name of its own gives each version a new record, so no case meets one that an earlier case
    // has filled.
    std::string name = "V" + std::to_string(c.major);
    ClassFileBuilder b(name, "java/lang/Object", c.major);
    EXPECT_EQ(parse(name.c_str(), b.build()), c.accepted ? "" : formatError("Bad version information")) << c.major;
  }
  Bytes bad = helloClass().build();
  // The last byte of CAFEBABE becomes BF.
  bad[3] = 0xBF;
  EXPECT_EQ(parse("Hello", bad), formatError("Bad magic value"));
}

TEST_F(ClassParserTest, SizeMustMatch) {
  // One byte too many and one too few get the same message: the parser must finish exactly at the
  // stream's end.
  Bytes longer = helloClass().build();
  longer.push_back(0);
  EXPECT_EQ(parse("Hello", longer), formatError("Class file size does not match"));
  Bytes shorter = helloClass().build();
  shorter.pop_back();
  EXPECT_EQ(parse("Hello", shorter), formatError("Class file size does not match"));
}

TEST_F(ClassParserTest, TrailingUtf8EntriesAreNotKept) {
  ClassFileBuilder b("Trail");
  b.integer(5);
  Bytes bytes = b.build();  // pool: 1 integer, then this/super class entries and their names
  ClassRecord* clazz;
  ASSERT_EQ(parse("Trail", bytes, &clazz), "");
  ConstantPool* pool = clazz->constantPool.get();
  // Index 0 of a constant pool is not used, so count - 1 is the last entry kept. It is a class
  // entry because the names behind it were dropped.
  EXPECT_EQ(pool->tag(pool->count - 1), CONSTANT_Class);
  EXPECT_EQ(pool->tag(1), CONSTANT_Integer);
}

// Each refusal with its message; the case's edit turns a sound class into a bad one.
struct Refusal {
  const char* message;
  std::function<void(ClassFileBuilder&)> edit;
};

// The parameter is an index into refusals().
class ClassParserRefusals : public ClassParserTest, public ::testing::WithParamInterface<int> {};

const std::vector<Refusal>& refusals() {
  // Built on the first call. The test registration below already needs the size while globals are
  // being set up, and a local static is ready by then.
  static const std::vector<Refusal> cases = {
      {"Bad field access flags", [](ClassFileBuilder& b) {
         // The class becomes an interface, whose fields must be public, static and final; 0x0009
         // lacks final. The methods are removed so that they cannot be refused first.
         b.flags = 0x0601;
         b.methods.clear();
         b.fields = {{0x0009, "X", "I"}};
       }},
      {"Bad constant tag", [](ClassFileBuilder& b) {
         // A float constant is given to an int field, whose ConstantValue must be an integer.
         std::uint16_t f = b.floating(0x3F800000);
         b.fields = {{0x0019, "X", "I", f}};
       }},
      {"Bad class access flags", [](ClassFileBuilder& b) { b.flags = 0x0411; }},
      {"Duplicate field found", [](ClassFileBuilder& b) { b.fields = {{0x0002, "x", "I"}, {0x0002, "x", "I"}}; }},
      {"Duplicate method found", [](ClassFileBuilder& b) { b.methods.push_back(b.methods[0]); }},
      {"Bad field signature", [](ClassFileBuilder& b) { b.fields = {{0x0002, "x", "Q"}}; }},
      {"Bad method signature", [](ClassFileBuilder& b) { b.methods[1].type = "([Ljava/lang/String;)"; }},
      {"Bad class, field or method name", [](ClassFileBuilder& b) { b.methods[1].name = "9main"; }},
      {"Missing code attribute", [](ClassFileBuilder& b) { b.methods[1].hasCode = false; }},
      {"Bad frame size", [](ClassFileBuilder& b) { b.methods[1].maxLocals = 0; }},
      {"Bad method access flags", [](ClassFileBuilder& b) { b.methods[1].flags = 0x0003; }},
      {"Bad exception handler found", [](ClassFileBuilder& b) { b.methods[0].handlers = {{0, 2, 0, 0}}; }},
      {"Duplicate StackMap attribute", [](ClassFileBuilder& b) {
         // Each attribute is sound by itself, with zero frames; having two is the error.
         b.methods[0].stackMaps = {{0, 0}, {0, 0}};
       }},
      {"Bad stack map", [](ClassFileBuilder& b) {
         // Read in pairs of bytes: one frame, pc 0, two locals, both int, and an empty stack.
         b.methods[0].stackMaps = {{0, 1, 0, 0, 0, 2, 1, 1, 0, 0}};  // two locals, max_locals 1
       }},
      {"Bad stack map", [](ClassFileBuilder& b) {
         // Type 4 is a long, so one entry in the list of locals already exceeds the method's
         // single slot.
         b.methods[0].stackMaps = {{0, 1, 0, 0, 0, 1, 4, 0, 0}};  // a long needs two local slots
       }},
      {"Bad NewObject", [](ClassFileBuilder& b) {
         // One frame with no locals and one stack entry of type 8, an object not yet initialised,
         // which must give the pc of its new instruction. The method has none at pc 9.
         b.methods[0].stackMaps = {{0, 1, 0, 0, 0, 0, 0, 1, 8, 0, 9}};
       }},
      {"Bad attribute size", [](ClassFileBuilder& b) { b.methods[0].stackMaps = {{0, 0, 0}}; }},
  };
  return cases;
}

TEST_P(ClassParserRefusals, RefusedWithItsMessage) {
  const Refusal& r = refusals()[static_cast<std::size_t>(GetParam())];
  ClassFileBuilder b = helloClass();
  r.edit(b);
  EXPECT_EQ(parse("Hello", b.build()), formatError(r.message));
}

// The range follows the table's size, so a case added to refusals() runs without a change here.
INSTANTIATE_TEST_SUITE_P(Messages, ClassParserRefusals, ::testing::Range(0, static_cast<int>(refusals().size())),
                         [](const auto& info) {
                           std::string n = refusals()[static_cast<std::size_t>(info.param)].message;
                           std::string out;
                           // Test names may hold only letters, digits and underscores. The index
                           // added at the end keeps equal messages apart: Bad_stack_map_13 and
                           // Bad_stack_map_14.
                           for (char c : n) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return out + "_" + std::to_string(info.param);
                         });

TEST_F(ClassParserTest, ThisClassMustBeTheRecordAskedFor) {
  ClassRecord* other = classRecordForName("Other", 5);
  // The file declares Hello while the record is Other. This raises a throwable the program can
  // catch, and the error has no message.
  std::uint32_t thrown = catchVmThrow([&] { parseClassFile(other, streamOf(helloClass().build()), false); });
  ASSERT_NE(thrown, 0u);
  char name[64];
  EXPECT_STREQ(getClassNameBuffer(fromVmWord<JavaObject>(thrown)->clazz.get(), name, sizeof name),
               "java/lang/NoClassDefFoundError");
  EXPECT_EQ(throwableMessage(fromVmWord<JavaObject>(thrown)), nullptr);
}

TEST_F(ClassParserTest, CodeLengthLimit) {
  struct Case {
    std::size_t length;
    bool loads;
  };
  // The longest code that loads has 32766 bytes; one more is refused.
  const Case cases[] = {{32766, true}, {32767, false}};
  for (const Case& c : cases) {
    ClassFileBuilder b = helloClass();
    // Filled with return instructions, so the length is all that differs between the two cases.
    b.methods[0].code.assign(c.length, 0xB1);
    ClassRecord* clazz = classRecordForName("Hello", 5);
    std::uint32_t thrown = 0;
    int code = runInExitFrame([&] { thrown = catchVmThrow([&] { parseClassFile(clazz, streamOf(b.build()), false); }); });
    // The exit code is 0 in both cases, because code that is too long raises a throwable and does
    // not end the run.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(thrown == 0, c.loads) << c.length;
    if (thrown) {
      char text[128];
      EXPECT_STREQ(getStringContentsSafely(throwableMessage(fromVmWord<JavaObject>(thrown)), text, sizeof text),
                   "Maximum byte code length (32kB) exceeded");
    }
  }
}

TEST_F(ClassParserTest, EqualStackMapFramesShareOneBlock) {
  ClassFileBuilder b = helloClass();
  // Three one-byte instructions, two nops and a return, so pc 0, 1 and 2 are all valid places for
  // a frame.
  b.methods[0].code = {0x00, 0x00, 0xB1};
  std::uint16_t self = b.classRef("Hello");
  // A stack map names a class by its pool index, high byte first.
  std::uint8_t hi = static_cast<std::uint8_t>(self >> 8), lo = static_cast<std::uint8_t>(self);
  // Three frames: pc 0 and 2 hold {Hello}, pc 1 holds {int}.
  b.methods[0].stackMaps = {{0, 3, 0, 0, 0, 1, 7, hi, lo, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 2, 0, 1, 7, hi, lo, 0, 0}};
  ClassRecord* clazz;
  ASSERT_EQ(parse("Hello", b.build(), &clazz), "");
  auto* map = fromVmWord<std::uint32_t>(fromVmWord<MethodTable>(clazz->methodTable)->methods[0].stackMaps);
  // The first word is the number of frames, the next three are the addresses of their blocks and
  // the last three their pcs, so map[4] to map[6] belong to map[1] to map[3].
  ASSERT_EQ(map[0], 3u);
  // Equal addresses prove that the frames at pc 0 and 2 use the same block, not two equal copies.
  EXPECT_EQ(map[1], map[3]);
  EXPECT_NE(map[1], map[2]);
  EXPECT_EQ(map[4], 0u);
  EXPECT_EQ(map[6], 2u);
  auto* frame = fromVmWord<std::uint16_t>(map[1]);
  EXPECT_EQ(frame[0], 1);
  // The block holds the number of locals, their types and the stack depth. The class appears by
  // its record's key, no longer by its pool index.
  EXPECT_EQ(frame[1], clazz->key);
  EXPECT_EQ(frame[2], 0);
}

}  // namespace
}  // namespace quor
