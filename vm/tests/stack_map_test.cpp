// Frame reference bitmaps: the effect of representative opcodes from a stored entry
// in both table forms, the entry state from the signature, the nearest-entry rule and
// the in-native view of an invoke, maps derived for methods without a table, and the
// fatal errors.
#include "vm/classfile/stack_map.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "vm/execution/inline_cache.h"
#include "vm/rom/name_table.h"
#include "vm/rom/opcodes.h"
#include "vm/classfile/stack_map_convert.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// A frame state: reference bits of the slots (locals, then the stack) and the depth.
struct Shape {
  std::vector<int> refs;  // one entry per slot: 1 reference, 0 not
  // Counts stack words alone, so refs holds the locals plus depth entries. A long or double takes
  // two words: {1, 1, 0, 0} with depth 2 is two reference locals under one long.
  std::uint32_t depth;
};

// Slot k becomes bit k % 8 of byte k / 8, lowest bit first, so {1, 0, 1} gives 0x05 in byte 0. The
// index is not checked: refs must fit in kStackMapBitmapBytes * 8 slots.
std::vector<std::uint8_t> bitmapOf(const std::vector<int>& refs) {
  std::vector<std::uint8_t> bits(kStackMapBitmapBytes, 0);
  for (std::size_t k = 0; k < refs.size(); ++k) {
    if (refs[k]) bits[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
  }
  return bits;
}

// Inverse of bitmapOf for the first slots bits. Bits past that count are ignored, so two bitmaps
// that differ only there compare equal.
std::vector<int> refsOf(const std::uint8_t* bits, std::uint32_t slots) {
  std::vector<int> refs;
  for (std::uint32_t k = 0; k < slots; ++k) refs.push_back((bits[k / 8] >> (k % 8)) & 1);
  return refs;
}

// Builds a class record and constant pool by hand, so that bytecode in the tests can name fields,
// a method and constants by fixed indexes. A test makes a method with method(), may give it a
// table with storeTable(), and reads the state at a code offset with compute().
class StackMapTest : public ::testing::Test {
 protected:
  // The VM has to be started first, because the records below come from its permanent memory and
  // the string from its intern table. allocPermanent takes its size in 4-byte words, hence the
  // divisions by 4.
  void SetUp() override {
    test::startVmWithOneThread();
    resetDerivedStackMaps();
    setVmAlertSink(test::captureAlert);
    test::capturedAlerts().clear();
    // A verified class of its own, so its pool can hold resolved members.
    clazz_ = reinterpret_cast<ClassRecord*>(allocPermanent(sizeof(ClassRecord) / 4));
    *clazz_ = *getClass("java/lang/Object");
    // The record is a copy of java/lang/Object, so changing its status, flags and pool leaves the
    // real class as it was.
    clazz_->status = CLASS_VERIFIED;
    clazz_->accessFlags = ACC_PUBLIC;
    pool_ = reinterpret_cast<ConstantPool*>(allocPermanent(ConstantPool::wordsFor(kPoolSize)));
    pool_->count = kPoolSize;
    refField_ = newField(FIELD_REFERENCE);
    longField_ = newField(FIELD_TWO_WORDS);
    // A resolved entry holds the VM word of the record itself, and the tag carries
    // CONSTANT_RESOLVED to say so. Unresolved entries hold indexes instead, as the descriptor test
    // shows.
    setEntry(kRefField, CONSTANT_Fieldref | CONSTANT_RESOLVED, toVmWord(refField_));
    setEntry(kLongField, CONSTANT_Fieldref | CONSTANT_RESOLVED, toVmWord(longField_));
    // A method taking (receiver, int) and returning a reference.
    target_ = reinterpret_cast<MethodRecord*>(allocPermanent(sizeof(MethodRecord) / 4));
    // The receiver is included in the two words, so an invoke of this method pops two slots and
    // pushes one reference: stack {1, 0} becomes {1}.
    target_->argumentWords = 2;
    target_->accessFlags = METHOD_RESULT_REF;
    setEntry(kMethod, CONSTANT_Methodref | CONSTANT_RESOLVED, toVmWord(target_));
    setEntry(kString, CONSTANT_String | CONSTANT_RESOLVED, toVmWord(internString("s", 1, true)));
    // The double and long cases name this int entry as their constant too. They check the kinds of
    // the slots and never a computed value.
    setEntry(kInt, CONSTANT_Integer, 7);
    clazz_->constantPool.set(pool_);
  }
  // Removes the capturing sink, so that alerts raised after this test no longer go into its list.
  void TearDown() override { setVmAlertSink(nullptr); }

  // One more than the highest index used below. setEntry does not check its index, so a new
  // constant needs a larger size here.
  static constexpr std::uint32_t kPoolSize = 6;
  // Bytes, because they go straight into the code as the low half of a two-byte index, as in {180,
  // 0, kRefField}, or as the one-byte index of ldc.
  static constexpr std::uint8_t kRefField = 1, kLongField = 2, kMethod = 3, kString = 4, kInt = 5;

  // Sets nothing but the flags, which are what tells a one-word reference field from a two-word
  // one in the getfield and putfield cases.
  FieldRecord* newField(std::uint32_t flags) {
    auto* f = reinterpret_cast<FieldRecord*>(allocPermanent(sizeof(FieldRecord) / 4));
    f->accessFlags = flags;
    return f;
  }
  // Values and tags lie in separate arrays, so both must be written when an entry changes its
  // kind. Tests may call it again to replace an entry made by SetUp.
  void setEntry(std::uint32_t index, std::uint8_t tag, std::uint32_t value) {
    pool_->entry(index) = value;
    pool_->tags()[index] = tag;
  }

  // A static method of the test class with this code and frame shape, no table.
  MethodRecord* method(const std::vector<std::uint8_t>& code, std::uint16_t locals, std::uint16_t stack,
                       const char* descriptor = "()V", bool isStatic = true) {
    // The code area is exactly as long as the given bytes, so an offset equal to code.size()
    // points just past the last instruction.
    MethodRecord* m = test::fakeMethod("java/lang/Object", locals, 0, stack, static_cast<std::uint32_t>(code.size()));
    std::memcpy(fromVmWord<std::uint8_t>(m->code), code.data(), code.size());
    // Replaces the class that fakeMethod assigned, so that pool indexes in the code are looked up
    // in pool_.
    m->clazz.set(clazz_);
    // With no table the state at offset 0 comes from this descriptor, so it must agree with the
    // number of locals: "(ILjava/lang/String;J)V" on an instance method needs five.
    m->nameTypeKey = nameAndTypeKeyOf("m", descriptor);
    m->accessFlags = isStatic ? ACC_STATIC : 0;
    return m;
  }

  // Stores a table of entries {offset, state} in the short or the long form.
  static void storeTable(MethodRecord* m, const std::vector<std::pair<std::uint32_t, Shape>>& entries, bool shortForm) {
    // Two bytes of header and four per entry, rounded up to whole words: one entry takes 6 bytes
    // and gets 2 words, two entries take 10 bytes and get 3.
    auto* t = reinterpret_cast<std::uint8_t*>(allocPermanent((2 + 4 * static_cast<std::uint32_t>(entries.size()) + 3) / 4));
    // Table fields are stored low byte first, unlike the operands in the bytecode, which are high
    // byte first.
    auto put16 = [](std::uint8_t* p, std::uint32_t v) {
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
    };
    // The flag shares the header with the entry count and holds for the whole table, so the two
    // forms cannot be mixed in one table.
    put16(t, static_cast<std::uint32_t>(entries.size()) | (shortForm ? kShortStackMapFlag : 0));
    std::uint8_t* p = t + 2;
    for (const auto& [offset, shape] : entries) {
      std::vector<std::uint8_t> bits = bitmapOf(shape.refs);
      if (shortForm) {
        // The offset has the low 12 bits and the depth the top 4, so offset 5 with depth 1 is
        // stored as 0x1005. This form therefore needs offsets below 4096, depths up to 15 and at
        // most 16 slots, since two bitmap bytes follow.
        put16(p, offset | (shape.depth << 12));
        p[2] = bits[0];
        p[3] = bits[1];
      } else {
        // The long form keeps its state as a name: two depth bytes, high byte first, then the
        // bitmap. State {0, 0, 1} with depth 1 becomes the bytes 0, 1, 4. Zero bytes at the end of
        // the bitmap are dropped, so a reader must take absent bytes as zero; the depth bytes stay
        // even when they are zero.
        std::vector<char> name = {static_cast<char>(shape.depth >> 8), static_cast<char>(shape.depth)};
        for (std::size_t i = 0; i < (shape.refs.size() + 7) / 8; ++i) name.push_back(static_cast<char>(bits[i]));
        while (name.size() > 2 && name.back() == 0) name.pop_back();
        // Here the offset has all 16 bits to itself, and the second half of the entry is the key
        // of the name in the name table.
        put16(p, offset);
        put16(p + 2, nameKeyOf(name.data(), 0, static_cast<std::uint32_t>(name.size())));
      }
      // Entries are four bytes in both forms, so the step does not depend on shortForm.
      p += 4;
    }
    m->stackMaps = toVmWord(t);
  }

  static Shape compute(MethodRecord* m, std::uint32_t offset, bool topNative = false) {
    std::uint8_t bits[kStackMapBitmapBytes];
    // Filled with ones so that a slot the computation forgets to write reads as a reference and
    // fails any comparison that expects a value there.
    std::memset(bits, 0xFF, sizeof bits);
    // The address passed is that of the next instruction to run, so the result is the state before
    // the instruction at offset, or after the last one if offset is the code size.
    std::uint32_t depth = computeFrameStackMap(m, fromVmWord<std::uint8_t>(m->code) + offset, bits, topNative);
    // The computed depth decides how many stack slots are read after the frameSize locals, so a
    // wrong depth also changes the length of refs.
    return Shape{refsOf(bits, m->frameSize + depth), depth};
  }

  // SetUp makes these anew for each test. The records lie in the VM's permanent memory, so the
  // fixture has nothing to free.
  ClassRecord* clazz_ = nullptr;
  ConstantPool* pool_ = nullptr;
  FieldRecord* refField_ = nullptr;
  FieldRecord* longField_ = nullptr;
  MethodRecord* target_ = nullptr;
};

// One row of the effect table: the state before goes into a stored entry at offset 0, and the
// state after is expected at the end of the code.
struct EffectCase {
  const char* what;
  std::vector<std::uint8_t> code;  // simulated to its end
  Shape before;                    // two locals, then the stack
  Shape after;
};

// The state is asked for at the code's end, so the whole sequence is simulated from the entry at
// offset 0. Branches in these cases are passed as straight code, and just their effect on the
// stack counts.
TEST_F(StackMapTest, OpcodeEffectsFromAStoredEntryInBothForms) {
  // In refs the first two numbers are the locals and the last is the top of the stack. For dup_x1
  // the stack {1, 0} is a reference under a value; the copied value goes below both, giving {0, 1,
  // 0}. Some extended opcodes add 4 * operation + local to a base: 4 * 6 + 0 is dmul stored from
  // local 0 on. A two-word store must clear the bits of both locals, or a stale reference bit
  // would remain.
  const std::vector<EffectCase> cases = {
      {"aconst_null pushes a value", {1}, {{1, 0}, 0}, {{1, 0, 0}, 1}},
      {"aload_1 pushes a reference", {43}, {{0, 1}, 0}, {{0, 1, 1}, 1}},
      {"lconst_1 pushes two values", {10}, {{1, 1}, 0}, {{1, 1, 0, 0}, 2}},
      {"new pushes a reference", {187, 0, 1}, {{0, 0}, 0}, {{0, 0, 1}, 1}},
      {"ldc of a string pushes a reference", {18, kString}, {{0, 0}, 0}, {{0, 0, 1}, 1}},
      {"ldc of an int pushes a value", {18, kInt}, {{0, 0}, 0}, {{0, 0, 0}, 1}},
      {"astore_1 makes local 1 a reference", {76}, {{0, 0, 1}, 1}, {{0, 1}, 0}},
      {"istore_0 over a reference local", {59}, {{1, 1, 0}, 1}, {{0, 1}, 0}},
      {"lstore_0 clears both locals", {63}, {{1, 1, 0, 0}, 2}, {{0, 0}, 0}},
      {"aaload keeps the array slot's bit", {50}, {{0, 0, 1, 0}, 2}, {{0, 0, 1}, 1}},
      {"arraylength leaves a value", {190}, {{0, 0, 1}, 1}, {{0, 0, 0}, 1}},
      {"dup_x1 on the bits", {90}, {{0, 0, 1, 0}, 2}, {{0, 0, 0, 1, 0}, 3}},
      {"dup2_x2 on the bits", {94}, {{0, 0, 1, 0, 0, 1}, 4}, {{0, 0, 0, 1, 1, 0, 0, 1}, 6}},
      {"swap on the bits", {95}, {{0, 0, 1, 0}, 2}, {{0, 0, 0, 1}, 2}},
      {"getfield of a reference field", {180, 0, kRefField}, {{0, 0, 1}, 1}, {{0, 0, 1}, 1}},
      {"getfield of a long field", {180, 0, kLongField}, {{0, 0, 1}, 1}, {{0, 0, 0, 0}, 2}},
      {"putfield of a long field", {181, 0, kLongField}, {{0, 0, 1, 0, 0}, 3}, {{0, 0}, 0}},
      {"invoke pops its arguments, pushes its result", {182, 0, kMethod}, {{0, 0, 1, 0}, 2}, {{0, 0, 1}, 1}},
      {"wide aload pushes a reference", {196, 25, 0, 1}, {{0, 1}, 0}, {{0, 1, 1}, 1}},
      {"wide astore makes the local a reference", {196, 58, 0, 0}, {{0, 0, 1}, 1}, {{1, 0}, 0}},
      {"multianewarray pops its dimensions", {197, 0, 1, 2}, {{0, 0, 0, 0}, 2}, {{0, 0, 1}, 1}},
      {"ifnull pops its reference", {198, 0, 3}, {{0, 0, 1}, 1}, {{0, 0}, 0}},
      {"getfield_quick_ref keeps a reference", {204, 0, 0}, {{0, 0, 1}, 1}, {{0, 0, 1}, 1}},
      {"getfield2_quick pushes two values", {205, 0, 0}, {{0, 0, 1}, 1}, {{0, 0, 0, 0}, 2}},
      {"local_zero makes the local a value", {228, 4}, {{1, 1}, 0}, {{1, 0}, 0}},
      {"getfield_this_ref pushes a reference", {235, 0, 1}, {{1, 0}, 0}, {{1, 0, 1}, 1}},
      {"aaload_local replaces the array by an element", {225, 4}, {{0, 0, 1}, 1}, {{0, 0, 1}, 1}},
      // Extended forms that store their result make the local a value.
      {"fadd into local 1", {OP_EXTENDED, EXT_FADD_FSTORE + 1}, {{0, 1, 0, 0}, 2}, {{0, 0}, 0}},
      {"dmul into locals 0 and 1", {OP_EXTENDED, EXT_FADD_FSTORE + 4 * 6 + 0}, {{1, 1, 0, 0, 0, 0}, 4}, {{0, 0}, 0}},
      {"ixor into local 1", {OP_EXTENDED, EXT_IADD_ISTORE + 8, 1}, {{1, 1, 0, 0}, 2}, {{1, 0}, 0}},
      {"fload_1 fmul keeps one value", {OP_EXTENDED, EXT_FLOAD_FADD + 4 * 2 + 1}, {{0, 1, 0}, 1}, {{0, 1, 0}, 1}},
      {"ldc2_w dsub keeps two values", {OP_EXTENDED, EXT_DADD_POOL + 1, 0, kInt}, {{1, 0, 0, 0}, 2}, {{1, 0, 0, 0}, 2}},
      {"fload fload fdiv pushes a value", {OP_EXTENDED, EXT_FADD_LOCALS + 3, 0x01}, {{1, 1}, 0}, {{1, 1, 0}, 1}},
      {"i2c castore pops three", {OP_EXTENDED, EXT_I2C_CASTORE}, {{0, 0, 1, 0, 0}, 3}, {{0, 0}, 0}},
      {"sipush iand keeps one value", {OP_EXTENDED, EXT_IADD_SHORT + 8, 0, 255}, {{0, 0, 0}, 1}, {{0, 0, 0}, 1}},
      {"iload ldc if_icmplt pops nothing", {OP_EXTENDED, EXT_IF_ICMP_POOL, 2 << 5 | 1, kInt, 0, 3}, {{1, 0}, 0}, {{1, 0}, 0}},
      // The double chains: what they pop and push, the local they write.
      {"ddiv dadd dstore_0 pops three doubles", {OP_EXTENDED, EXT_DOPS_DSTORE, 0xc0}, {{1, 1, 0, 0, 0, 0, 0, 0}, 6},
       {{0, 0}, 0}},
      {"dconst dload dsub dmul dstore_0 pops one double", {OP_EXTENDED, EXT_DCONST_OPS_DSTORE, 0x61, 0, 0},
       {{1, 1, 0, 0}, 2}, {{0, 0}, 0}},
      {"iload i2d iload i2d dmul pushes a double", {OP_EXTENDED, EXT_I2D_LOCALS_OP, 0, 0, 2}, {{0, 1}, 0},
       {{0, 1, 0, 0}, 2}},
      {"iload i2d dstore_0 makes both locals values", {OP_EXTENDED, EXT_I2D_DSTORE, 0, 0}, {{1, 1}, 0}, {{0, 0}, 0}},
      {"dload ldc2_w dmul dload dadd pushes a double", {OP_EXTENDED, EXT_DLOCAL_POOL_LOCAL, 0, 0, kInt, 0x80},
       {{1, 0}, 0}, {{1, 0, 0, 0}, 2}},
      {"the same with its root pushes a double", {OP_EXTENDED, EXT_DLOCAL_POOL_LOCAL_SQRT, 0, 0, kInt, 0x80},
       {{1, 0}, 0}, {{1, 0, 0, 0}, 2}},
      {"the logistic step into locals 0 and 1", {OP_EXTENDED, EXT_DLOCAL_POOL_CONST_DSTORE, 0, 0, kInt, 0x99, 0, 0},
       {{1, 1}, 0}, {{0, 0}, 0}},
      // The float chains likewise.
      {"fdiv fadd fstore_1 pops three floats", {OP_EXTENDED, EXT_FOPS_FSTORE, 0xc1}, {{0, 1, 0, 0, 0}, 3}, {{0, 0}, 0}},
      {"iload i2f iload i2f fmul pushes a float", {OP_EXTENDED, EXT_I2F_LOCALS_OP, 0, 0, 2}, {{0, 1}, 0}, {{0, 1, 0}, 1}},
      {"the float logistic step into local 1", {OP_EXTENDED, EXT_FLOCAL_POOL_CONST_FSTORE, 0, 0, 0x99, 0, 1},
       {{1, 1}, 0}, {{1, 0}, 0}},
      {"long plus int local into locals 0 and 1", {OP_EXTENDED, EXT_LADD_INT_LSTORE, 0, 1, 0}, {{1, 1, 0, 0}, 2}, {{0, 0}, 0}},
      {"long xor shifted local keeps two values", {OP_EXTENDED, EXT_LXOR_SHIFTED_LOCAL, 0, 3}, {{1, 0, 0, 0}, 2},
       {{1, 0, 0, 0}, 2}},
      {"masked byte load pushes a value", {OP_EXTENDED, EXT_BALOAD_MASKED, 0x01, 0, 255}, {{1, 0}, 0}, {{1, 0, 0}, 1}},
      {"element copy between locals leaves the stack", {OP_EXTENDED, EXT_AASTORE_INDEXED, 0x01, 0x01, 0x82},
       {{1, 0, 1}, 1}, {{1, 0, 1}, 1}},
      {"scaled loop test pops nothing", {OP_EXTENDED, EXT_IF_ICMP_SCALED_POOL, 2 << 5 | 1, kInt, 1, 0, 3}, {{1, 0}, 0},
       {{1, 0}, 0}},
      {"scaled short loop test pops nothing", {OP_EXTENDED, EXT_IF_ICMP_SCALED_SHORT, 2 << 5 | 1, 0, 9, 1, 0, 3},
       {{1, 0}, 0}, {{1, 0}, 0}},
      {"bit test pops nothing", {OP_EXTENDED, EXT_IF_MASKED, 1 << 5 | 1, 0, 1, 0, 3}, {{1, 0}, 0}, {{1, 0}, 0}},
      // The long statements write a long local and leave the stack as it was.
      {"long generator step into locals 0 and 1", {OP_EXTENDED, EXT_LLOCAL_POOL_POOL_LSTORE, 1, 0, kInt, 0, kInt, 0x20, 0},
       {{1, 1}, 0}, {{0, 0}, 0}},
      {"long remainder added into locals 0 and 1 keeps the stack",
       {OP_EXTENDED, EXT_LLOCALS_POOL_LSTORE, 1, 1, 0, kInt, 0x07, 0}, {{1, 1, 1, 0}, 2}, {{0, 0, 1, 0}, 2}},
      {"shifted long local xored into locals 0 and 1", {OP_EXTENDED, EXT_LLOCAL_SHIFTED_LSTORE, 0x11, 0x03, 0x50},
       {{1, 1}, 0}, {{0, 0}, 0}},
      {"long shift into locals 0 and 1", {OP_EXTENDED, EXT_LSHIFT_LSTORE, 0x10, 0x91}, {{1, 1}, 0}, {{0, 0}, 0}},
      {"two long locals combined into locals 0 and 1", {OP_EXTENDED, EXT_LLOCALS_LSTORE, 0x00, 0x00}, {{1, 1}, 0},
       {{0, 0}, 0}},
      {"long local and constant into locals 0 and 1", {OP_EXTENDED, EXT_LLOCAL_POOL_LSTORE, 0x00, 0, kInt, 0},
       {{1, 1}, 0}, {{0, 0}, 0}},
      // A float result writes its one word only.
      {"float term into local 1", {OP_EXTENDED, EXT_I2F_TERM_FSTORE, 0, 0, 0, 1, 0x04}, {{1, 1}, 0}, {{1, 0}, 0}},
      {"double term into locals 0 and 1", {OP_EXTENDED, EXT_I2D_TERM_DSTORE, 0, 0, 0, 0, 0x04}, {{1, 1}, 0},
       {{0, 0}, 0}},
  };
  // Both encodings of the same entry must lead to the same state, so a failure in one form alone
  // points at how that form is read.
  for (bool shortForm : {true, false}) {
    for (const EffectCase& c : cases) {
      // Two locals and eight stack words leave room for the largest case, dup2_x2, which ends with
      // six words on the stack.
      MethodRecord* m = method(c.code, 2, 8);
      storeTable(m, {{0, c.before}}, shortForm);
      Shape got = compute(m, static_cast<std::uint32_t>(c.code.size()));
      EXPECT_EQ(got.depth, c.after.depth) << c.what << (shortForm ? " (short)" : " (long)");
      EXPECT_EQ(got.refs, c.after.refs) << c.what << (shortForm ? " (short)" : " (long)");
    }
  }
}

// Without resolved records the kinds must come from the descriptor text, reached from the member
// entry through its name-and-type entry.
TEST_F(StackMapTest, AnUnresolvedMemberIsTypedByItsDescriptor) {
  // Fieldref {class 0, name-and-type 5} and Methodref, both unresolved.
  setEntry(kLongField, CONSTANT_Fieldref, 5u << 16);
  // The name-and-type index is in the high half of the word and the class index, here 0, in the
  // low half.
  setEntry(kMethod, CONSTANT_Methodref, 5u << 16);
  // Index 5 is kInt in the other tests; here it is overwritten to serve as the name-and-type of
  // both members. It describes a field first and is changed to a method afterwards, so the
  // getstatic check has to come before that change.
  setEntry(5, CONSTANT_NameAndType, nameAndTypeKeyOf("f", "Ljava/lang/String;"));
  MethodRecord* m = method({178, 0, kLongField}, 0, 4);
  // The entry is empty, with no locals and no stack, so the one reference found at offset 3 can
  // come from the getstatic alone.
  storeTable(m, {{0, {{}, 0}}}, true);
  EXPECT_EQ(compute(m, 3).refs, std::vector<int>({1}));
  setEntry(5, CONSTANT_NameAndType, nameAndTypeKeyOf("g", "(JLjava/lang/Object;)D"));
  MethodRecord* call = method({184, 0, kMethod}, 0, 4);
  // A static call has no receiver: J takes two words and the Object one, so all three words are
  // popped, and the D result pushes two values.
  storeTable(call, {{0, {{0, 0, 1}, 3}}}, true);
  Shape after = compute(call, 3);
  EXPECT_EQ(after.depth, 2u);
  EXPECT_EQ(after.refs, std::vector<int>({0, 0}));
}

// The receiver takes slot 0 and shifts the arguments up by one: int in slot 1, String in slot 2
// and the long in slots 3 and 4, which gives {1, 0, 1, 0, 0}.
TEST_F(StackMapTest, EntryStateOfAnInstanceMethodMarksReceiverAndReferenceArguments) {
  MethodRecord* m = method({0, 177}, 5, 2, "(ILjava/lang/String;J)V", false);
  std::uint8_t bits[kStackMapBitmapBytes];
  // The buffer is not cleared beforehand, so the call itself has to write the zero bits as well as
  // the ones.
  entryStateFromSignature(m, bits);
  EXPECT_EQ(refsOf(bits, 5), std::vector<int>({1, 0, 1, 0, 0}));
  // Without a table the whole code starts from that state.
  Shape atStart = compute(m, 0);
  EXPECT_EQ(atStart.depth, 0u);
  EXPECT_EQ(atStart.refs, std::vector<int>({1, 0, 1, 0, 0}));
}

TEST_F(StackMapTest, TheNearestEntryRulesAndTheNativeCallViewOfAnInvoke) {
  // 0: aload_0; 1: iload_1; 2: invokevirtual (receiver, int) -> ref; 5: astore_1; 6: return
  MethodRecord* m = method({42, 27, 182, 0, kMethod, 76, 177}, 2, 4);
  // The entry at 5 disagrees with the simulation on purpose. Simulating from 0 would give {1, 0,
  // 1} there, so {0, 0, 0} proves that the entry was taken. At 6 the zero for local 0 shows that
  // the simulation began at 5 and not at 0.
  storeTable(m, {{0, {{1, 0}, 0}}, {5, {{0, 0, 0}, 1}}}, true);
  // At an entry the bitmap is the entry's own, even where simulation would differ.
  EXPECT_EQ(compute(m, 5).refs, std::vector<int>({0, 0, 0}));
  // One instruction later it shows that instruction's effect.
  EXPECT_EQ(compute(m, 6).refs, std::vector<int>({0, 1}));
  // In the native call the invoke's arguments are still on the stack.
  Shape inCall = compute(m, 5, true);
  // With topNative set, offset 5 means that the invoke at 2 is still running. The state is the one
  // before it: aload_0 and iload_1 have pushed {1, 0}, and no result is there yet.
  EXPECT_EQ(inCall.depth, 2u);
  EXPECT_EQ(inCall.refs, std::vector<int>({1, 0, 1, 0}));
  // The offset goes in as the position asked for and comes back as that of the entry chosen. The
  // native view passes over an entry lying exactly at the position, so 5 yields the entry at 0
  // with its depth of 0.
  std::uint32_t offset = 5;
  std::uint8_t bits[kStackMapBitmapBytes];
  EXPECT_EQ(getStackMapEntry(m, &offset, bits, true), 0u);
  EXPECT_EQ(offset, 0u);
}

// A quick invoke has a cache index where the pool index was, so the argument count and result kind
// have to be found through the cache entry.
TEST_F(StackMapTest, QuickInvocationsTakeTheirMethodFromTheCallSiteCache) {
  initInlineCaches();
  // 0: invokevirtual_quick through a ring entry holding the (receiver, int) -> ref method.
  MethodRecord* m = method({182, 0, kMethod, 0}, 0, 4);
  std::uint8_t* site = fromVmWord<std::uint8_t>(m->code);
  // The entry must exist before the code is patched, since its index becomes the operand, high
  // byte first.
  std::uint32_t index = allocInlineCacheEntry(target_, site);
  site[0] = 214;
  site[1] = static_cast<std::uint8_t>(index >> 8);
  site[2] = static_cast<std::uint8_t>(index);
  // The call pops the two upper words whatever their bits are. The lowest reference stays and the
  // result is pushed above it, so {1, 0, 1} becomes {1, 1}.
  storeTable(m, {{0, {{1, 0, 1}, 3}}}, true);
  Shape after = compute(m, 3);
  EXPECT_EQ(after.depth, 2u);
  EXPECT_EQ(after.refs, std::vector<int>({1, 1}));
  // A site the ring no longer knows cannot be typed: the collector keeps such a frame.
  site[1] = 0;
  // Index 127 has not been allocated in this test, so no method can be found for the site.
  site[2] = 127;
  std::uint8_t bits[kStackMapBitmapBytes];
  std::uint32_t depth = 0;
  // This variant reports failure by returning false, so it can be called here without an exit
  // frame.
  EXPECT_FALSE(computeFrameStackMapIfKnown(m, site + 3, bits, false, &depth));
  flushInlineCaches();
}

// A derived map has to hold for every path into an instruction: a slot counts as a reference where
// paths meet if it is one on all of them.
TEST_F(StackMapTest, MapsAreDerivedAcrossBranchesAndHandlersForMethodsWithoutATable) {
  // 0: aload_0; 1: ifnull +6 (to 7); 4: aload_0; 5: astore_1; 6: nop; 7: aload_0; 8: areturn
  // At 7 local 1 is a reference on one path only, so it is not one there.
  MethodRecord* m = method({42, 198, 0, 6, 42, 76, 0, 42, 176}, 2, 2, "(Ljava/lang/Object;)Ljava/lang/Object;");
  EXPECT_TRUE(frameStackMapsAvailable(m));
  // Offset 6 is reached from astore_1 alone, so local 1 is a reference. At 7 that state meets the
  // one from the branch, {1, 1} with {1, 0}, and the bit is lost.
  EXPECT_EQ(compute(m, 6).refs, std::vector<int>({1, 1}));
  EXPECT_EQ(compute(m, 7).refs, std::vector<int>({1, 0}));
  EXPECT_EQ(compute(m, 8).refs, std::vector<int>({1, 0, 1}));
  // A loop back to a goto target and a handler entry holding the exception.
  // 0: iconst_0; 1: istore_1; 2: aload_0; 3: astore_1; 4: goto -2 (to 2)
  MethodRecord* loop = method({3, 60, 42, 76, 167, 0xFF, 0xFE}, 2, 1, "(Ljava/lang/Object;)V");
  // The first arrival at 2 has the int 0 in local 1, and the jump back brings a reference. The
  // result must be {1, 0} although the state at the end of the loop has both bits set.
  EXPECT_EQ(compute(loop, 2).refs, std::vector<int>({1, 0}));
  auto* handlers = reinterpret_cast<HandlerTable*>(allocPermanent(1 + 2));
  handlers->count = 1;
  // The covered range starts at 2, after astore_1, so local 1 is a reference at each covered
  // instruction. A range starting at 0 would include points where it is not yet set.
  handlers->entries[0] = HandlerEntry{2, 4, 4, 0};
  // 0: aload_0; 1: astore_1; 2: aload_1; 3: athrow; 4 (handler): astore_1; 5: return
  MethodRecord* guarded = method({42, 76, 43, 191, 76, 177}, 2, 1, "(Ljava/lang/Object;)V");
  // Has to be set before the state is computed: athrow does not fall through, so offset 4 can be
  // reached through the handler alone.
  guarded->handlers = toVmWord(handlers);
  Shape atHandler = compute(guarded, 4);
  // A handler starts with nothing but the exception on the stack, whatever the depth was at the
  // throw.
  EXPECT_EQ(atHandler.depth, 1u);
  EXPECT_EQ(atHandler.refs, std::vector<int>({1, 1, 1}));
  // Subroutines are not followed: such frames are left to the collector's care.
  EXPECT_FALSE(frameStackMapsAvailable(method({168, 0, 3, 177}, 1, 1)));
}

// The cases are a goto in the stretch to be simulated, wide before an opcode that has no wide
// form, a pop from an empty stack, and an offset inside an instruction: sipush is three bytes
// long, so offset 1 is never reached exactly.
TEST_F(StackMapTest, FaultsInTheCodeEndTheVm) {
  struct Case {
    std::vector<std::uint8_t> code;
    std::uint32_t at;
    Shape entry;
    const char* alert;
  } cases[] = {
      {{167, 0, 3, 0}, 3, {{0}, 0}, "ALERT: Unexpected bytecode\n"},
      {{196, 1, 0, 0}, 4, {{0}, 0}, "ALERT: Unexpected bytecode\n"},
      {{87}, 1, {{0}, 0}, "ALERT: Illegal stack size\n"},
      {{17, 0, 1}, 1, {{0}, 0}, "ALERT: Strange value of thisIP\n"},
  };
  for (const Case& c : cases) {
    // The alert text is compared as a whole, so text from the preceding case has to be gone.
    test::capturedAlerts().clear();
    MethodRecord* m = method(c.code, 1, 2);
    // The stored entry at 0 makes the state come from simulating the code from there, and not from
    // a derived map.
    storeTable(m, {{0, c.entry}}, true);
    // The exit frame turns the fatal end of the VM into a return value, so the loop can go on with
    // the next case.
    EXPECT_EQ(runInExitFrame([&] { compute(m, c.at); }), 127) << c.alert;
    EXPECT_EQ(test::capturedAlerts(), c.alert);
  }
}

}  // namespace
}  // namespace quor
