// Class initialisation steps (fast path, <clinit> frames, a throwing <clinit>) and
// constant-pool resolution with the access rules.
#include <gtest/gtest.h>

#include <cstring>

#include "vm/execution/class_init.h"
#include "vm/execution/resolution.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

class ClassInitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    setVmAlertSink(test::captureAlert);
    test::capturedAlerts().clear();
    // A bottom frame that catches everything, where dispatch lands.
    base_ = test::fakeMethod("java/lang/Object", 1, 0, 4, 16);
    auto* table = reinterpret_cast<HandlerTable*>(allocPermanent(3));
    table->count = 1;
    table->entries[0] = {0, 16, 8, 0};
    base_->handlers = toVmWord(table);
    pushMethodFrame(base_);
    vmRegisters.ip += 2;
  }
  void TearDown() override { setVmAlertSink(nullptr); }

  bool inInitFrame() { return vmRegisters.fp->method.get() == runCustomCodeMethod(); }
  // Runs the pushed frames as the interpreter would until control is back in the base frame;
  // a <clinit> frame "returns" at once.
  void runFrames() {
    for (int guard = 0; guard < 100 && vmRegisters.fp->method.get() != base_; ++guard) {
      if (inInitFrame()) {
        auto step = reinterpret_cast<CustomCodeCallback>(static_cast<std::uintptr_t>(vmRegisters.fp->operands()[0]));
        step(nullptr);
      } else {
        ++clinitRuns_;
        popMethodFrame();
      }
    }
  }
  MethodRecord* base_;
  int clinitRuns_ = 0;
};

TEST_F(ClassInitTest, FastPathNeedsNoFrame) {
  ClassRecord* plain = classRecordForName("app/Plain", 9);
  plain->superclass.set(getClass("java/lang/Object"));
  plain->status = CLASS_VERIFIED;
  FrameHeader* before = vmRegisters.fp;
  ensureClassInitialized(plain);
  EXPECT_EQ(plain->status, CLASS_READY);
  EXPECT_EQ(vmRegisters.fp, before);
}

TEST_F(ClassInitTest, StaticInitialiserRunsOnceInAPseudoFrame) {
  ClassRecord* system = getClass("java/lang/System");
  ASSERT_EQ(system->status, CLASS_VERIFIED);
  ensureClassInitialized(system);
  ASSERT_TRUE(inInitFrame());
  EXPECT_EQ(vmRegisters.fp->operands()[1], toVmWord(system));
  EXPECT_EQ(vmRegisters.fp->operands()[2], 1u);
  runFrames();
  EXPECT_EQ(clinitRuns_, 1);
  EXPECT_EQ(system->status, CLASS_READY);
  EXPECT_EQ(system->initThread, 0u);
  FrameHeader* before = vmRegisters.fp;
  ensureClassInitialized(system);
  EXPECT_EQ(vmRegisters.fp, before);
}

TEST_F(ClassInitTest, ThrowingStaticInitialiserGivesErrorThenNoClassDefFoundError) {
  ClassRecord* system = getClass("java/lang/System");
  ensureClassInitialized(system);
  runClassInitSteps(nullptr);  // pushes the <clinit> frame
  ASSERT_FALSE(inInitFrame());
  std::uint32_t thrown = catchVmThrow([] { throwWithMessage("java/lang/NullPointerException", "no out"); });
  dispatchException(&thrown);
  ASSERT_EQ(vmRegisters.fp->method.get(), base_);
  auto* error = fromVmWord<JavaObject>(*vmRegisters.sp);
  EXPECT_EQ(test::classNameOf(*vmRegisters.sp), "java/lang/Error");
  char text[128];
  EXPECT_STREQ(getStringContentsSafely(throwableMessage(error), text, sizeof text),
               "Static initializer: java/lang/NullPointerException: no out");
  EXPECT_EQ(system->status, CLASS_ERROR);
  std::uint32_t again = catchVmThrow([&] { ensureClassInitialized(system); });
  EXPECT_EQ(test::classNameOf(again), "java/lang/NoClassDefFoundError");
  resetRomClassStates();
  EXPECT_EQ(system->status, CLASS_VERIFIED);
}

TEST_F(ClassInitTest, LongInitialiserMessageIsCut) {
  ClassRecord* system = getClass("java/lang/System");
  ensureClassInitialized(system);
  runClassInitSteps(nullptr);
  std::string longMessage(2000, 'x');
  std::uint32_t thrown = catchVmThrow([&] { throwWithMessage("java/lang/NullPointerException", longMessage.c_str()); });
  dispatchException(&thrown);
  JavaString* message = throwableMessage(fromVmWord<JavaObject>(*vmRegisters.sp));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->count, 511);
}

TEST_F(ClassInitTest, ErrorsFromTheInitialiserPassUnchanged) {
  ClassRecord* system = getClass("java/lang/System");
  ensureClassInitialized(system);
  runClassInitSteps(nullptr);
  std::uint32_t thrown = catchVmThrow([] { throwByClassName("java/lang/OutOfMemoryError"); });
  std::uint32_t original = thrown;
  dispatchException(&thrown);
  EXPECT_EQ(*vmRegisters.sp, original);
}

// Protected access from another package, with a subclass made at run time.
TEST(MemberAccess, ProtectedRules) {
  test::startVmWithOneThread();
  ClassRecord* declaring = getClass("java/io/OutputStream");
  ClassRecord* from = getClass("com/sun/cldc/io/ConsoleOutputStream");
  ClassRecord* sibling = getClass("java/io/PrintStream");
  ClassRecord* sub = classRecordForName("app/SubConsole", 14);
  sub->superclass.set(from);
  ClassRecord* object = getClass("java/lang/Object");
  struct Case {
    ClassRecord* from;
    std::uint32_t flags;
    ClassRecord* referenced;
    bool accessible;
  };
  const Case cases[] = {
      {from, ACC_PROTECTED, from, true},        {from, ACC_PROTECTED, declaring, true},
      {from, ACC_PROTECTED, object, true},      {from, ACC_PROTECTED, sub, true},
      {from, ACC_PROTECTED, sibling, false},    {from, 0, from, false},
      {from, ACC_PRIVATE, from, false},         {from, ACC_PUBLIC, sibling, true},
      {sibling, 0, sibling, true},              {nullptr, ACC_PRIVATE, from, true},
      {object, ACC_PROTECTED, object, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isMemberAccessible(c.from, c.flags, declaring, c.referenced), c.accessible)
        << (c.from ? test::classNameOf(toVmWord(c.referenced)) : "none") << " flags " << c.flags;
  }
  EXPECT_TRUE(isClassAccessible(from, declaring));
  EXPECT_TRUE(isClassAccessible(nullptr, sub));
}

// A loaded-class pool built by hand: {Class, NameAndType, Fieldref, Methodref, String}.
class ResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    setVmAlertSink(test::captureAlert);
    test::capturedAlerts().clear();
    pool_ = reinterpret_cast<ConstantPool*>(allocPermanent(ConstantPool::wordsFor(8)));
    pool_->count = 8;
  }
  void TearDown() override { setVmAlertSink(nullptr); }
  void entry(std::uint32_t i, std::uint8_t tag, std::uint32_t value) {
    pool_->entry(i) = value;
    pool_->tags()[i] = tag;
  }
  void memberRef(std::uint32_t i, std::uint8_t tag, const char* clazz, const char* name, const char* type) {
    entry(i + 1, CONSTANT_Class, toVmWord(getClass(clazz)));
    entry(i + 2, CONSTANT_NameAndType, nameAndTypeKeyOf(name, type));
    entry(i, tag, (i + 1) | ((i + 2) << 16));
  }
  ConstantPool* pool_;
};

TEST_F(ResolutionTest, FieldResolvesOnceAndKeepsIt) {
  ClassRecord* from = getClass("java/lang/StringBuffer");
  memberRef(1, CONSTANT_Fieldref, "java/lang/StringBuffer", "count", "I");
  FieldRecord* field = resolveFieldEntry(pool_, 1, false, 180, from);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->slot, 1u);
  EXPECT_TRUE(pool_->tag(1) & CONSTANT_RESOLVED);
  EXPECT_EQ(resolveFieldEntry(pool_, 1, false, 180, nullptr), field);
}

TEST_F(ResolutionTest, KindAndFinalChecksEndTheVmAsLinkageErrors) {
  struct Case {
    const char* clazz;
    const char* name;
    const char* type;
    bool expectStatic;
    std::uint8_t opcode;
    const char* from;
    const char* alert;
  };
  const Case cases[] = {
      {"java/lang/StringBuffer", "count", "I", true, 178, "java/lang/StringBuffer",
       "ALERT: java/lang/IncompatibleClassChangeError: Incompatible class change: java/lang/StringBuffer.count.\n"},
      {"java/lang/Integer", "value", "I", false, OP_PUTFIELD, "java/lang/Long",
       "ALERT: java/lang/IllegalAccessError: Cannot modify final field java/lang/Integer.value from class java/lang/Long.\n"},
  };
  for (const Case& c : cases) {
    test::capturedAlerts().clear();
    memberRef(1, CONSTANT_Fieldref, c.clazz, c.name, c.type);
    int code = runInExitFrame([&] { resolveFieldEntry(pool_, 1, c.expectStatic, c.opcode, getClass(c.from)); });
    EXPECT_EQ(code, kFatalExitCode);
    EXPECT_EQ(test::capturedAlerts(), c.alert);
  }
  // The declaring class itself may write its final field.
  memberRef(1, CONSTANT_Fieldref, "java/lang/Integer", "value", "I");
  EXPECT_NE(resolveFieldEntry(pool_, 1, false, OP_PUTFIELD, getClass("java/lang/Integer")), nullptr);
}

TEST_F(ResolutionTest, InheritedConstructorIsNoMethod) {
  memberRef(1, CONSTANT_Methodref, "java/lang/RuntimeException", "<init>", "()V");
  EXPECT_NE(resolveMethodEntry(pool_, 1, false, nullptr), nullptr);
  memberRef(4, CONSTANT_Methodref, "java/util/VectorEnumerator", "hashCode", "()I");
  MethodRecord* inherited = resolveMethodEntry(pool_, 4, false, nullptr);
  ASSERT_NE(inherited, nullptr);
  EXPECT_EQ(inherited->clazz.get(), getClass("java/lang/Object"));
  memberRef(4, CONSTANT_Methodref, "java/util/NoSuchElementException", "<init>", "(I)V");
  EXPECT_EQ(resolveMethodEntry(pool_, 4, false, nullptr), nullptr);
}

TEST_F(ResolutionTest, MissingMembersEndTheVmWithTheirSignature) {
  memberRef(1, CONSTANT_Fieldref, "java/lang/String", "missing", "[I");
  EXPECT_EQ(resolveFieldEntry(pool_, 1, false, 180, nullptr), nullptr);
  EXPECT_EQ(runInExitFrame([&] { throwNoSuchMemberError(pool_, 1); }), kFatalExitCode);
  memberRef(4, CONSTANT_Methodref, "java/lang/String", "gone", "(ILjava/lang/String;)V");
  EXPECT_EQ(resolveMethodEntry(pool_, 4, false, nullptr), nullptr);
  EXPECT_EQ(runInExitFrame([&] { throwNoSuchMemberError(pool_, 4); }), kFatalExitCode);
  EXPECT_EQ(test::capturedAlerts(),
            "ALERT: java/lang/NoSuchFieldError: No such field missing.[I.\n"
            "ALERT: java/lang/NoSuchMethodError: No such method gone.(ILjava/lang/String;)V.\n");
}

TEST_F(ResolutionTest, BadReferencesEndTheVm) {
  memberRef(1, CONSTANT_InterfaceMethodref, "java/lang/Object", "hashCode", "()I");
  EXPECT_EQ(runInExitFrame([&] { resolveMethodEntry(pool_, 1, false, nullptr); }), kFatalExitCode);
  EXPECT_EQ(test::capturedAlerts(), "ALERT: java/lang/IncompatibleClassChangeError: Bad field or method reference.\n");
  entry(5, CONSTANT_String, 0);
  std::uint32_t thrown = catchVmThrow([&] { resolveClassEntry(pool_, 5, nullptr); });
  JavaString* message = throwableMessage(fromVmWord<JavaObject>(thrown));
  char text[64];
  EXPECT_EQ(test::classNameOf(thrown), "java/lang/VirtualMachineError");
  EXPECT_STREQ(getStringContentsSafely(message, text, sizeof text), "Illegal CONSTANT_Class reference");
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Classes made at run time: p1/A <- p2/B <- p1/C, each declaring m()V.
class OverrideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    key_ = nameAndTypeKeyOf("m", "()V");
    a_ = makeClass("p1/A", getClass("java/lang/Object"));
    b_ = makeClass("p2/B", a_);
    c_ = makeClass("p1/C", b_);
  }
  ClassRecord* makeClass(const char* name, ClassRecord* super) {
    ClassRecord* c = classRecordForName(name, static_cast<std::uint32_t>(std::strlen(name)));
    c->superclass.set(super);
    c->status = CLASS_READY;
    auto* table = reinterpret_cast<MethodTable*>(allocPermanent(1 + sizeof(MethodRecord) / 4));
    table->count = 1;
    table->methods[0].nameTypeKey = key_;
    table->methods[0].clazz.set(c);
    c->methodTable = toVmWord(table);
    return c;
  }
  MethodRecord* m(ClassRecord* c) { return &fromVmWord<MethodTable>(c->methodTable)->methods[0]; }
  std::uint32_t key_;
  ClassRecord *a_, *b_, *c_;
};

TEST_F(OverrideTest, PackagePrivateMethodsAreOverriddenOnlyInTheirPackage) {
  struct Case {
    ClassRecord* receiver;
    std::uint32_t resolvedFlags;
    ClassRecord* expectedOwner;
  };
  const Case cases[] = {
      {c_, 0, c_},              // same package as A: C overrides
      {b_, 0, a_},              // B is in another package and A's method is package-private
      {b_, ACC_PUBLIC, b_},     // a public method is overridden anywhere
      {c_, ACC_PROTECTED, c_},
  };
  for (const Case& k : cases) {
    m(a_)->accessFlags = k.resolvedFlags;
    m(b_)->accessFlags = k.resolvedFlags;
    m(c_)->accessFlags = k.resolvedFlags;
    MethodRecord* found = lookupOverridingMethod(k.receiver, m(a_));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->clazz.get(), k.expectedOwner) << test::classNameOf(toVmWord(k.receiver)) << " " << k.resolvedFlags;
  }
  // A private method is never overridden.
  m(a_)->accessFlags = ACC_PRIVATE;
  EXPECT_EQ(lookupOverridingMethod(c_, m(a_)), m(a_));
  // B made public re-opens the method to C of A's package.
  m(a_)->accessFlags = 0;
  m(b_)->accessFlags = ACC_PUBLIC;
  m(c_)->accessFlags = 0;
  EXPECT_EQ(lookupOverridingMethod(c_, m(a_)), m(c_));
}

}  // namespace
}  // namespace quor
