// The bytecode verifier: one small method per failure code, methods that pass, and
// the class-level outcome.
#include "vm/classfile/verifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "vm/classfile/class_loader.h"
#include "vm/classfile/class_path.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/class_lookup.h"
#include "vm/classfile/mem_stream.h"
#include "vm/rom/name_table.h"
#include "vm/classfile/stack_map_convert.h"
#include "vm/tests/verifier_test_support.h"
#include "vm/tests/vm_test_support.h"
#include "vm/tests/zip_builder.h"

namespace quor {
namespace {

using test::MiniClass;
using Bytes = MiniClass::Bytes;

class VerifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    omMemStream_resetAll();
    test::capturedAlerts().clear();
    setVmAlertSink(test::captureAlert);
  }
  void TearDown() override { setVmAlertSink(nullptr); }

  // Puts the classes into "/app.jar" and loads the first one.
  ClassRecord* load(std::vector<std::pair<std::string, MiniClass>> classes) {
    std::vector<test::ZipEntry> entries;
    for (auto& [name, c] : classes) entries.push_back({name + ".class", c.build(), 8});
    jar_ = test::buildZip(entries);
    EXPECT_GT(omMemStream_register("/app.jar", jar_.data(), nullptr, static_cast<std::uint32_t>(jar_.size())), 0);
    initClassPath("/app.jar");
    const std::string& first = classes[0].first;
    ClassRecord* clazz = classRecordForName(first.c_str(), static_cast<std::uint32_t>(first.size()));
    std::uint32_t thrown = 0;
    int code = runInExitFrame([&] { thrown = catchVmThrow([&] { loadClassWithSuperclasses(clazz); }); });
    EXPECT_EQ(code, 0) << test::capturedAlerts();
    EXPECT_EQ(thrown, 0u);
    return clazz;
  }

  static MethodRecord* method(ClassRecord* clazz, const char* name) {
    auto* table = fromVmWord<MethodTable>(clazz->methodTable);
    std::uint16_t key = nameKeyOf(name, 0, static_cast<std::uint32_t>(std::strlen(name)));
    for (std::uint32_t i = 0; i < table->count; ++i) {
      if (table->methods[i].nameKey() == key) return &table->methods[i];
    }
    return nullptr;
  }

  int verify(ClassRecord* clazz, const char* name) {
    int result = -1;
    if (!method(clazz, name)) return -1;
    int code = runInExitFrame([&] { result = verifyMethodCode(method(clazz, name)); });
    EXPECT_EQ(code, 0) << test::capturedAlerts();
    return result;
  }

  test::Bytes jar_;
};

using Item = MiniClass::Item;
constexpr Item kInt = 1, kUninitializedThis = 6;

std::uint8_t hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t lo(std::uint16_t v) { return static_cast<std::uint8_t>(v); }

// A class t/C (subclass of t/Base, which has an int field "id") with one method "m".
struct Case {
  const char* what;
  int expected;
  std::function<void(MiniClass&, MiniClass::Method&)> make;
};

MiniClass baseClass() {
  MiniClass b("t/Base");
  b.fields = {{0x0001, "id", "I"}};
  MiniClass::Method init{0x0001, "<init>", "()V", 4, 4, {}, {}, {}, true};
  std::uint16_t super = b.methodRef("java/lang/Object", "<init>", "()V");
  init.code = {0x2A, 0xB7, hi(super), lo(super), 0xB1};
  b.methods.push_back(init);
  MiniClass::Method fin{0x0011, "fin", "()V", 4, 4, {0xB1}, {}, {}, true};
  b.methods.push_back(fin);
  return b;
}

const Case kCases[] = {
    {"a plain static method", 0, [](MiniClass&, MiniClass::Method& m) { m.code = {0x04, 0x3B, 0xB1}; }},
    {"a loop over a counter", 0,
     [](MiniClass&, MiniClass::Method& m) {
       // 0 iconst_0; 1 istore_0; 2 iinc 0 1; 5 iload_0; 6 bipush 9; 8 if_icmplt 2; 11 return
       m.code = {0x03, 0x3B, 0x84, 0, 1, 0x1A, 0x10, 9, 0xA1, 0xFF, 0xFA, 0xB1};
       m.frames = {{2, {kInt}, {}}};
     }},
    {"a constructor storing its own field before super()", 0,
     [](MiniClass& c, MiniClass::Method& m) {
       c.fields = {{0x0000, "mine", "I"}};
       m.flags = 0x0001, m.name = "<init>";
       std::uint16_t f = c.fieldRef("t/C", "mine", "I"), s = c.methodRef("t/Base", "<init>", "()V");
       m.code = {0x2A, 0x04, 0xB5, hi(f), lo(f), 0x2A, 0xB7, hi(s), lo(s), 0xB1};
     }},
    {"a long kept in locals 0 and 1", 0,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x0A, 0x3F, 0x1E, 0x0A, 0x61, 0x58, 0xB1}; }},
    {"a method ending with goto", 0,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0xA7, 0, 0}, m.frames = {{0, {}, {}}}; }},
    {"wide iinc", 0, [](MiniClass&, MiniClass::Method& m) { m.code = {0x03, 0x3B, 0xC4, 0x84, 0, 0, 0, 1, 0xB1}; }},
    {"stack words shuffled", 0,
     [](MiniClass&, MiniClass::Method& m) {
       // iconst_0 fconst_0 swap dup_x1 pop2 pop lconst_0 dup2 pop2 pop2 return
       m.code = {0x03, 0x0B, 0x5F, 0x5A, 0x58, 0x57, 0x09, 0x5C, 0x58, 0x58, 0xB1};
     }},
    {"stack overflow", VE_STACK_OVERFLOW,
     [](MiniClass&, MiniClass::Method& m) { m.maxStack = 1, m.code = {0x03, 0x03, 0x58, 0xB1}; }},
    {"stack underflow", VE_STACK_UNDERFLOW, [](MiniClass&, MiniClass::Method& m) { m.code = {0x57, 0xB1}; }},
    {"pop of half a long", VE_STACK_BAD_WORD, [](MiniClass&, MiniClass::Method& m) { m.code = {0x09, 0x57, 0xB1}; }},
    {"float into int arithmetic", VE_STACK_BAD_TYPE,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x0B, 0x74, 0x57, 0xB1}; }},
    {"local beyond the frame", VE_LOCALS_INDEX,
     [](MiniClass&, MiniClass::Method& m) { m.maxLocals = 1, m.code = {0x15, 5, 0x57, 0xB1}; }},
    {"float local read as int", VE_LOCALS_BAD_TYPE,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x0B, 0x43, 0x1A, 0x57, 0xB1}; }},
    {"backward branch without a map", VE_TARGET_MAP,
     [](MiniClass&, MiniClass::Method& m) { m.withMap = false, m.code = {0x00, 0xA7, 0xFF, 0xFF}; }},
    {"uninitialised object on a backward branch", VE_BACK_BRANCH_UNINIT,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.classRef("java/lang/Object");
       m.code = {0xBB, hi(k), lo(k), 0x00, 0xA7, 0xFF, 0xFF};
       m.frames = {{3, {}, {MiniClass::uninitialized(0)}}};
     }},
    {"no map after return", VE_SEQUENTIAL_MAP, [](MiniClass&, MiniClass::Method& m) { m.code = {0xB1, 0xB1}; }},
    {"new of an array class", VE_EXPECT_CLASS,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.classRef("[I");
       m.code = {0xBB, hi(k), lo(k), 0x57, 0xB1};
     }},
    {"catch type not a Throwable", VE_EXPECT_THROWABLE,
     [](MiniClass& c, MiniClass::Method& m) {
       m.code = {0x00, 0xB1, 0x57, 0xB1};
       m.handlers = {{0, 1, 2, c.classRef("java/lang/String")}};
       m.frames = {{2, {}, {c.object("java/lang/String")}}};
     }},
    {"lookupswitch values not rising", VE_LOOKUPSWITCH_ORDER,
     [](MiniClass&, MiniClass::Method& m) {
       // 0 iconst_0; 1 lookupswitch (pad to 4) default 24, 2 pairs (5 -> 24, 3 -> 24); 28 return
       m.code = {0x03, 0xAB, 0, 0, 0, 0, 0, 27, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 27, 0, 0, 0, 3, 0, 0, 0, 27, 0xB1};
       m.frames = {{28, {}, {}}};
     }},
    {"ldc of a class entry", VE_BAD_LDC,
     [](MiniClass& c, MiniClass::Method& m) { m.code = {0x12, static_cast<std::uint8_t>(c.classRef("t/C")), 0x57, 0xB1}; }},
    {"baload on int[]", VE_BALOAD,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x04, 0xBC, 10, 0x03, 0x33, 0x57, 0xB1}; }},
    {"iaload on byte[]", VE_STACK_BAD_TYPE,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x04, 0xBC, 8, 0x03, 0x2E, 0x57, 0xB1}; }},
    {"baload on boolean[] and null", 0,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x04, 0xBC, 4, 0x03, 0x33, 0x01, 0x03, 0x33, 0x58, 0xB1}; }},
    {"aaload on int[]", VE_AALOAD,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x04, 0xBC, 10, 0x03, 0x32, 0x57, 0xB1}; }},
    {"bastore on int[]", VE_BASTORE,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x04, 0xBC, 10, 0x03, 0x03, 0x54, 0xB1}; }},
    {"aastore into int[]", VE_AASTORE,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x04, 0xBC, 10, 0x03, 0x01, 0x53, 0xB1}; }},
    {"invoke through a field reference", VE_METHOD_REF,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t f = c.fieldRef("t/Base", "id", "I");
       m.code = {0xB8, hi(f), lo(f), 0xB1};
     }},
    {"too few arguments", VE_ARGS_NOT_ENOUGH,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.methodRef("t/C", "n", "(I)V");
       m.code = {0xB8, hi(k), lo(k), 0xB1};
     }},
    {"float for an int argument", VE_ARGS_BAD_TYPE,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.methodRef("t/C", "n", "(I)V");
       m.code = {0x0B, 0xB8, hi(k), lo(k), 0xB1};
     }},
    {"invokestatic of <init>", VE_BAD_INIT_CALL,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.methodRef("java/lang/Object", "<init>", "()V");
       m.code = {0xB8, hi(k), lo(k), 0xB1};
     }},
    {"<init> on an object no new made", VE_INIT_BAD_NEW,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.methodRef("java/lang/Object", "<init>", "()V");
       m.code = {0xB1, 0xB7, hi(k), lo(k), 0xB1};
       m.frames = {{1, {}, {MiniClass::uninitialized(0)}}};
     }},
    {"<init> on an initialised object", VE_INIT_INITIALIZED,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.methodRef("java/lang/Object", "<init>", "()V");
       m.flags = 0x0001, m.code = {0x2A, 0xB7, hi(k), lo(k), 0xB1};
     }},
    {"jsr", VE_BAD_INSTRUCTION, [](MiniClass&, MiniClass::Method& m) { m.code = {0xA8, 0, 3, 0xB1}; }},
    {"ret", VE_BAD_INSTRUCTION, [](MiniClass&, MiniClass::Method& m) { m.code = {0x03, 0x3B, 0xA9, 0, 0xB1}; }},
    {"the breakpoint opcode", VE_BAD_INSTRUCTION, [](MiniClass&, MiniClass::Method& m) { m.code = {0xCA, 0xB1}; }},
    {"tableswitch whose table ends at the code end", VE_BAD_INSTRUCTION,
     [](MiniClass&, MiniClass::Method& m) {
       m.code = {0x03, 0xAA, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
     }},
    {"arraylength of a non-array", VE_ARRAYLENGTH,
     [](MiniClass&, MiniClass::Method& m) { m.flags = 0x0001, m.code = {0x2A, 0xBE, 0x57, 0xB1}; }},
    {"multianewarray deeper than its class", VE_MULTIANEWARRAY,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.classRef("[I");
       m.code = {0x04, 0x04, 0xC5, hi(k), lo(k), 2, 0x57, 0xB1};
     }},
    {"value return from a void method", VE_RETURN_VOID_VALUE,
     [](MiniClass&, MiniClass::Method& m) { m.code = {0x03, 0xAC}; }},
    {"int returned for a float", VE_RETURN_TYPE,
     [](MiniClass&, MiniClass::Method& m) { m.type = "()F", m.code = {0x03, 0xAC}; }},
    {"void return from an int method", VE_RETURN_NOT_VOID,
     [](MiniClass&, MiniClass::Method& m) { m.type = "()I", m.code = {0xB1}; }},
    {"constructor returning before super()", VE_RETURN_UNINIT_THIS,
     [](MiniClass&, MiniClass::Method& m) { m.flags = 0x0001, m.name = "<init>", m.code = {0xB1}; }},
    {"map inside an instruction", VE_MAP_ORDER,
     [](MiniClass&, MiniClass::Method& m) {
       m.code = {0x10, 5, 0x57, 0xB1};
       m.frames = {{1, {}, {}}};
     }},
    {"last instruction iadd", VE_FALL_OFF_END, [](MiniClass&, MiniClass::Method& m) { m.code = {0x03, 0x03, 0x60}; }},
    {"invokeinterface with a nonzero fourth byte", VE_INVOKEINTERFACE_ZERO,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.interfaceMethodRef("java/lang/Runnable", "run", "()V");
       m.code = {0x01, 0xB9, hi(k), lo(k), 1, 1, 0xB1};
     }},
    {"invokeinterface with a wrong count", VE_INVOKEINTERFACE_COUNT,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.interfaceMethodRef("java/lang/Runnable", "run", "()V");
       m.code = {0x01, 0xB9, hi(k), lo(k), 2, 0, 0xB1};
     }},
    {"invokespecial of a non-superclass", VE_INVOKESPECIAL,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t s = c.string("x"), k = c.methodRef("java/lang/String", "length", "()I");
       m.code = {0x12, static_cast<std::uint8_t>(s), 0xB7, hi(k), lo(k), 0x57, 0xB1};
     }},
    {"super() inside a try block", VE_CONSTRUCTOR,
     [](MiniClass& c, MiniClass::Method& m) {
       m.flags = 0x0001, m.name = "<init>";
       std::uint16_t k = c.methodRef("t/Base", "<init>", "()V");
       m.code = {0x2A, 0xB7, hi(k), lo(k), 0xB1, 0x57, 0xB1};
       m.handlers = {{1, 4, 5, 0}};
       m.frames = {{5, {kUninitializedThis}, {c.object("java/lang/Throwable")}}};
     }},
    {"super() skipping the superclass for Object's constructor", VE_CONSTRUCTOR,
     [](MiniClass& c, MiniClass::Method& m) {
       m.flags = 0x0001, m.name = "<init>";
       std::uint16_t k = c.methodRef("java/lang/Object", "<init>", "()V");
       m.code = {0x2A, 0xB7, hi(k), lo(k), 0xB1};
     }},
    {"getstatic through a method reference", VE_FIELD_REF,
     [](MiniClass& c, MiniClass::Method& m) {
       std::uint16_t k = c.methodRef("t/C", "n", "(I)V");
       m.code = {0xB2, hi(k), lo(k), 0x57, 0xB1};
     }},
    {"override of a final method", VE_FINAL_OVERRIDE,
     [](MiniClass&, MiniClass::Method& m) { m.flags = 0x0001, m.name = "fin", m.code = {0xB1}; }},
    {"sipush cut by the code end", VE_PAST_END, [](MiniClass&, MiniClass::Method& m) { m.code = {0x11, 0}; }},
    {"map naming an object no new made", VE_MAP_NEW,
     [](MiniClass&, MiniClass::Method& m) {
       m.code = {0xB1, 0xB1};
       m.frames = {{1, {MiniClass::uninitialized(0)}, {}}};
     }},
    {"handler starting inside an instruction", VE_HANDLER_INSIDE,
     [](MiniClass& c, MiniClass::Method& m) {
       m.code = {0x11, 0, 1, 0x57, 0xB1, 0x57, 0xB1};
       m.handlers = {{1, 4, 5, 0}};
       m.frames = {{5, {}, {c.object("java/lang/Throwable")}}};
     }},
    {"inherited field stored before super()", VE_PUTFIELD_UNINIT,
     [](MiniClass& c, MiniClass::Method& m) {
       m.flags = 0x0001, m.name = "<init>";
       std::uint16_t f = c.fieldRef("t/Base", "id", "I"), s = c.methodRef("t/Base", "<init>", "()V");
       m.code = {0x2A, 0x04, 0xB5, hi(f), lo(f), 0x2A, 0xB7, hi(s), lo(s), 0xB1};
     }},
    {"ldc beyond the pool", VE_POOL_INDEX, [](MiniClass&, MiniClass::Method& m) { m.code = {0x12, 250, 0x57, 0xB1}; }},
};

void PrintTo(const Case& row, std::ostream* os) { *os << row.what; }

class VerifierCaseTest : public VerifierTest, public ::testing::WithParamInterface<Case> {};

TEST_P(VerifierCaseTest, GivesItsCode) {
  const Case& row = GetParam();
  MiniClass c("t/C", "t/Base");
  MiniClass::Method m{0x0009, "m", "()V", 4, 4, {}, {}, {}, true};
  row.make(c, m);
  c.methods.push_back(m);
  MiniClass::Method n{0x0009, "n", "(I)V", 4, 4, {}, {}, {}, true};
  n.code = {0xB1};
  c.methods.push_back(n);
  ClassRecord* clazz = load({{"t/C", c}, {"t/Base", baseClass()}});
  ASSERT_EQ(clazz->status, CLASS_LINKED);
  EXPECT_EQ(verify(clazz, m.name.c_str()), row.expected) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Codes, VerifierCaseTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// ---- the class-level outcome ----

MiniClass classWithBackwardBranchAndNoMap() {
  MiniClass c("t/C", "t/Base");
  MiniClass::Method good{0x0009, "good", "()V", 4, 4, {0xB1}, {}, {}, true};
  MiniClass::Method loop{0x0009, "loop", "()V", 4, 4, {0x00, 0xA7, 0xFF, 0xFF}, {}, {}, false};
  c.methods = {good, loop};
  return c;
}

TEST_F(VerifierTest, AFailingMethodMakesTheClassAnErrorWithAVerifyErrorNamingIt) {
  ClassRecord* clazz = load({{"t/C", classWithBackwardBranchAndNoMap()}, {"t/Base", baseClass()}});
  test::capturedAlerts().clear();
  // A linkage error never reaches Java code: it ends the run with its alert.
  int code = runInExitFrame([&] { catchVmThrow([&] { verifyLoadedClass(clazz, false); }); });
  EXPECT_NE(code, 0);
  EXPECT_EQ(test::capturedAlerts(), "ALERT: java/lang/VerifyError: t/C.\n");
  EXPECT_EQ(clazz->status, CLASS_ERROR);
  EXPECT_EQ(method(clazz, "good")->stackMaps, 0u);
}

TEST_F(VerifierTest, ThePrecheckSwitchSkipsTheMethodChecks) {
  ClassRecord* clazz = load({{"t/C", classWithBackwardBranchAndNoMap()}, {"t/Base", baseClass()}});
  std::uint32_t thrown = 1;
  runInExitFrame([&] { thrown = catchVmThrow([&] { verifyLoadedClass(clazz, true); }); });
  EXPECT_EQ(thrown, 0u);
  EXPECT_EQ(clazz->status, CLASS_VERIFIED);
}

TEST_F(VerifierTest, AnInterfaceTypedMapSlotTakesAnyReferenceAndHoldsObject) {
  MiniClass c("t/C", "t/Base");
  // 0 ldc "x"; 2 astore_0; 3 goto 6; 6 aload_0; 7 invokevirtual Object.hashCode; 10 pop; 11 return
  std::uint16_t s = c.string("x"), h = c.methodRef("java/lang/Object", "hashCode", "()I");
  MiniClass::Method m{0x0009, "m", "()V", 4, 4,
                      {0x12, static_cast<std::uint8_t>(s), 0x4B, 0xA7, 0, 3, 0x2A, 0xB6, hi(h), lo(h), 0x57, 0xB1},
                      {}, {}, true};
  m.frames = {{6, {c.object("java/lang/Runnable")}, {}}};
  c.methods = {m};
  ClassRecord* clazz = load({{"t/C", c}, {"t/Base", baseClass()}});
  EXPECT_EQ(verify(clazz, "m"), 0);
  std::uint16_t out = 0;
  std::uint16_t runnable = classRecordForName("java/lang/Runnable", 18)->key;
  std::uint16_t string = classRecordForName("java/lang/String", 16)->key;
  runInExitFrame([&] { EXPECT_TRUE(isAssignableType(string, runnable, &out)); });
  EXPECT_EQ(out, classRecordForName("java/lang/Object", 16)->key);
}

// A protected field of a superclass in another package is reached only through
// the subclass itself.
TEST_F(VerifierTest, AProtectedInheritedFieldNeedsTheCurrentClassAsReceiver) {
  MiniClass base = baseClass();
  base.fields.push_back({0x0004, "p", "I"});
  MiniClass d("u/D", "t/Base");
  std::uint16_t f = d.fieldRef("t/Base", "p", "I");
  MiniClass::Method viaBase{0x0009, "viaBase", "(Lt/Base;)I", 4, 4, {0x2A, 0xB4, hi(f), lo(f), 0xAC}, {}, {}, true};
  MiniClass::Method viaSelf{0x0009, "viaSelf", "(Lu/D;)I", 4, 4, {0x2A, 0xB4, hi(f), lo(f), 0xAC}, {}, {}, true};
  d.methods = {viaBase, viaSelf};
  ClassRecord* clazz = load({{"u/D", d}, {"t/Base", base}});
  EXPECT_EQ(verify(clazz, "viaBase"), VE_STACK_BAD_TYPE);
  EXPECT_EQ(verify(clazz, "viaSelf"), 0);
}

// ---- classes compiled by ecj ----

namespace fs = std::filesystem;

const char* const kEcjSource = R"(
public class Sample implements Runnable {
  private int count;
  private long total;
  private double ratio = 1.5;
  private String[] names = { "a", "b" };
  private static Object lock = new Object();
  public Sample() { this(3); }
  public Sample(int n) { super(); count = n; }
  public void run() {
    synchronized (lock) { count++; }
  }
  int sum(int[] values) {
    int s = 0;
    for (int i = 0; i < values.length; i++) s += values[i];
    return s;
  }
  long mix(long a, double b, byte[] bytes, char c) {
    long r = a * 3 + (long) b;
    if (bytes != null && bytes.length > 0) r ^= bytes[0];
    total += r + c;
    return r > 0 ? r : -r;
  }
  String pick(int k) {
    switch (k) {
      case 0: return names[0];
      case 1: return names[1];
      case 7: return "seven";
      default: return null;
    }
  }
  int lookup(int k) {
    switch (k) {
      case 10: return 1;
      case 2000: return 2;
      case -5: return 3;
    }
    return 0;
  }
  static int guarded(String s) {
    try {
      return Integer.parseInt(s);
    } catch (NumberFormatException e) {
      return -1;
    } finally {
      lock = null;
    }
  }
  Object make(boolean deep) {
    Object o;
    if (deep) o = new int[2][3]; else o = new StringBuffer("x").append(count).toString();
    if (o instanceof String) return ((String) o).substring(0);
    Runnable r = this;
    r.run();
    return new Sample(count > 1 ? count - 1 : 0);
  }
  float half(float f) { return f / 2 + (float) ratio; }
  Sample(String s, Object o) { this(s.length() + (o == null ? 0 : 1)); }
  Object nested() { return new Sample(String.valueOf(count), new Object()); }
  static int retries(Runnable r, long limit, double eps) {
    int failures = 0;
    long n = 0;
    while (n < limit && eps < 1.0) {
      try {
        r.run();
        n++;
      } catch (RuntimeException e) {
        failures++;
        if (failures > 3) break;
      }
    }
    char[] cs = new char[4];
    cs[0] = 'x';
    short[] ss = { 1, 2 };
    boolean[] bs = new boolean[1];
    bs[0] = cs[0] == 'x' && ss[1] == 2;
    return bs[0] ? failures : -failures;
  }
}
)";

fs::path libraryJar() {
  return fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "javalib" / "classes.jar";
}

TEST_F(VerifierTest, ClassesCompiledByEcjVerify) {
  if (!fs::exists(libraryJar()) || std::system("ecj -version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ecj or the library classes are not available";
  }
  fs::path dir = fs::temp_directory_path() / ("verify_ecj_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "Sample.java") << kEcjSource;
  std::string command = "ecj -nowarn -source 1.3 -target cldc1.1 -bootclasspath " + libraryJar().string() + " -d " +
                        dir.string() + " " + (dir / "Sample.java").string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir / "Sample.class", std::ios::binary);
  test::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
  fs::remove_all(dir);
  jar_ = test::buildZip({{"Sample.class", bytes, 8}});
  ASSERT_GT(omMemStream_register("/app.jar", jar_.data(), nullptr, static_cast<std::uint32_t>(jar_.size())), 0);
  initClassPath("/app.jar");
  ClassRecord* clazz = classRecordForName("Sample", 6);
  runInExitFrame([&] { EXPECT_EQ(catchVmThrow([&] { loadClassWithSuperclasses(clazz); }), 0u); });
  auto* table = fromVmWord<MethodTable>(clazz->methodTable);
  for (std::uint32_t i = 0; i < table->count; ++i) {
    MethodRecord* m = &table->methods[i];
    std::uint32_t length = 0;
    const char* name = keyToName(m->nameKey(), &length);
    int result = -1;
    runInExitFrame([&] { result = verifyMethodCode(m); });
    EXPECT_EQ(result, 0) << std::string(name, length);
  }
  MethodRecord* sum = method(clazz, "sum");
  std::uint32_t loadedMaps = sum->stackMaps;
  ASSERT_NE(loadedMaps, 0u);
  runInExitFrame([&] { EXPECT_EQ(catchVmThrow([&] { verifyLoadedClass(clazz, false); }), 0u); });
  EXPECT_EQ(clazz->status, CLASS_VERIFIED);
  ASSERT_NE(sum->stackMaps, 0u);
  EXPECT_NE(sum->stackMaps, loadedMaps) << "the collector's form replaces the verifier's";
  EXPECT_TRUE(*fromVmWord<std::uint16_t>(sum->stackMaps) & kShortStackMapFlag);
}

}  // namespace
}  // namespace quor
