// The library's bytecode as the romizer leaves it in the image: every method decodes,
// quick forms name resolved records of the right kind, every ROM call site is used by
// exactly one instruction and names a resolved pool entry, branch targets of standard
// and fused branches fall on instruction starts, and the methods kept in writable data
// stay in their standard form for the run-time quickening.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "vm/rom/opcodes.h"
#include "vm/execution/inline_cache.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Decodes library methods instruction by instruction and checks what the romizer wrote into them.
// forEachMethod walks the class table and hands each method record to a callback. For methods in
// ROM that callback is scanMethod, which adds opcode counts, call-site uses and problem texts to
// one shared Scan, and the test judges the totals after the walk. Methods in writable data get a
// simpler walk of their own. Two-byte operands are read high byte first, as in class files.
std::uint16_t u2(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Collects results across all scanned methods. Problems are kept as text and not asserted on the
// spot, so one run reports them all.
struct Scan {
  std::map<std::uint8_t, int> counts;
  // The key is the call-site number taken from the instruction. A value of 2 means that two
  // instructions share a site.
  std::map<std::uint32_t, int> siteUses;
  std::vector<std::string> problems;
};

class RomQuickCode : public ::testing::Test {
 protected:
  void SetUp() override { test::startVmWithOneThread(); }

  // Follows each bucket's chain of classes and skips arrays and classes without a method table.
  // The callback receives a reference to the record in the table itself and not a copy, so its
  // address can be compared with other method pointers.
  template <typename F>
  void forEachMethod(F f) {
    NameTable* table = vmClassTable();
    for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
      for (auto* c = fromVmWord<ClassRecord>(table->buckets[b]); c; c = c->next.get()) {
        if (c->isArray() || !c->methodTable) continue;
        auto* methods = fromVmWord<MethodTable>(c->methodTable);
        for (std::uint32_t i = 0; i < methods->count; ++i) f(c, methods->methods[i]);
      }
    }
  }

  // The method name comes with a length, so the string is built from both and no terminator is
  // needed.
  std::string nameOf(ClassRecord* c, const MethodRecord& m) {
    char name[256];
    std::uint32_t length = 0;
    const char* method = keyToName(m.nameKey(), &length);
    return std::string(getClassNameBuffer(c, name, sizeof name)) + "." + std::string(method, length);
  }

  // Makes one pass from the first instruction to the last, noting instruction starts and branch
  // targets. Targets are compared with the starts only after the pass, because a forward branch
  // names a place not yet reached.
  void scanMethod(ClassRecord* c, const MethodRecord& m, Scan& scan) {
    const auto* code = fromVmWord<std::uint8_t>(m.code);
    ConstantPool* pool = c->constantPool.get();
    std::string where = nameOf(c, m);
    std::set<std::uint32_t> starts, targets;
    auto problem = [&](std::uint32_t pc, const std::string& what) {
      scan.problems.push_back(where + " +" + std::to_string(pc) + ": " + what);
    };
    auto resolvedTag = [&](std::uint32_t index, std::initializer_list<std::uint8_t> tags) {
      // Index 0 and indexes past the pool are turned away before the tag is read. The resolved
      // flag must be set, and it is masked off before the type is compared.
      if (index == 0 || index >= pool->count) return false;
      std::uint8_t tag = pool->tag(index);
      if (!(tag & CONSTANT_RESOLVED)) return false;
      for (std::uint8_t t : tags) {
        if ((tag & ~CONSTANT_RESOLVED) == t) return true;
      }
      return false;
    };
    std::uint32_t pc = 0;
    while (pc < m.codeLength) {
      std::uint32_t length = instructionLength(code, pc, m.codeLength);
      if (!length) {
        problem(pc, "does not decode");
        // Without a length the next instruction cannot be located, so the rest of this method is
        // given up and its branch targets are not compared.
        return;
      }
      starts.insert(pc);
      std::uint8_t op = code[pc];
      const OpcodeInfo& info = opcodeInfo(op);
      ++scan.counts[op];
      if (info.branchAt >= 0 && info.operands != Operands::Branch32) {
        // The offset is signed and counted from pc plus the opcode's own base. With pc 20, base 0
        // and bytes FF FB the offset is -5 and the target 15. A target before the method wraps to
        // a huge number, which is no instruction start and so gets reported.
        targets.insert(pc + info.branchBase + static_cast<std::int16_t>(u2(code + pc + info.branchAt)));
      }
      // Shorter instructions get 0, so nothing is read beyond the instruction, which matters at
      // the end of the code.
      std::uint16_t operand = length >= 3 ? u2(code + pc + 1) : 0;
      switch (op) {
        case OP_INVOKEVIRTUAL_QUICK: case OP_INVOKEINTERFACE_QUICK: case OP_ANEWARRAY_QUICK: {
          ++scan.siteUses[operand];
          // These three forms carry a call-site number in place of a pool index, so the pool entry
          // is reached through the site.
          std::uint32_t index = romCallSitePoolIndex(operand);
          bool ok = op == OP_ANEWARRAY_QUICK ? resolvedTag(index, {CONSTANT_Class})
                                             : resolvedTag(index, {CONSTANT_Methodref, CONSTANT_InterfaceMethodref});
          if (!romCallSiteCacheWord(operand) || !ok) problem(pc, "call site " + std::to_string(operand) + " is not a resolved entry");
          break;
        }
        case OP_GETSTATIC_QUICK: case OP_GETSTATIC_QUICK_REF: case OP_GETSTATIC2_QUICK:
        case OP_PUTSTATIC_QUICK: case OP_PUTSTATIC2_QUICK: {
          if (!resolvedTag(operand, {CONSTANT_Fieldref})) {
            problem(pc, "static quick form without a resolved field");
            break;
          }
          auto* f = fromVmWord<FieldRecord>(pool->entry(operand));
          bool two = f->accessFlags & FIELD_TWO_WORDS, ref = f->accessFlags & FIELD_REFERENCE;
          bool get = op == OP_GETSTATIC_QUICK || op == OP_GETSTATIC_QUICK_REF || op == OP_GETSTATIC2_QUICK;
          // Two words are tested before reference. There is no separate store form for references:
          // a static reference field is read with OP_GETSTATIC_QUICK_REF but written with
          // OP_PUTSTATIC_QUICK.
          std::uint8_t expected = get ? (two ? OP_GETSTATIC2_QUICK : ref ? OP_GETSTATIC_QUICK_REF : OP_GETSTATIC_QUICK)
                                      : (two ? OP_PUTSTATIC2_QUICK : OP_PUTSTATIC_QUICK);
          if (!(f->accessFlags & ACC_STATIC) || op != expected) {
            problem(pc, "static quick form of the wrong kind");
          }
          break;
        }
        case OP_INVOKESPECIAL_QUICK: case OP_INVOKESTATIC_QUICK: {
          if (!resolvedTag(operand, {CONSTANT_Methodref, CONSTANT_InterfaceMethodref})) {
            problem(pc, "call without a resolved method");
            break;
          }
          auto* target = fromVmWord<MethodRecord>(pool->entry(operand));
          // Both sides are truth values, so this catches a static method called with the instance
          // form as well as the reverse.
          if (static_cast<bool>(target->accessFlags & ACC_STATIC) != (op == OP_INVOKESTATIC_QUICK)) {
            problem(pc, "static and instance calls mixed up");
          }
          break;
        }
        case OP_NEW_QUICK: case OP_CHECKCAST_QUICK: case OP_INSTANCEOF_QUICK: case OP_MULTIANEWARRAY_QUICK:
          if (!resolvedTag(operand, {CONSTANT_Class})) problem(pc, "class quick form without a resolved class");
          break;
        case OP_GETFIELD_THIS: case OP_GETFIELD_THIS_REF: case OP_PUTFIELD_THIS_LOCAL:
          // These forms work on the receiver, which a static method does not have.
          if (m.accessFlags & ACC_STATIC) problem(pc, "receiver field form in a static method");
          break;
        default: break;
      }
      pc += length;
    }
    if (pc != m.codeLength) problem(pc, "runs past the end");
    for (std::uint32_t t : targets) {
      if (!starts.count(t)) problem(t, "branch target inside an instruction");
    }
  }
};

TEST_F(RomQuickCode, QuickFormsNameResolvedRecordsAndEverySiteIsUsedOnce) {
  Scan scan;
  forEachMethod([&](ClassRecord* c, const MethodRecord& m) {
    if (!m.code || (m.accessFlags & (ACC_NATIVE | ACC_ABSTRACT)) || !isRomBytecodeAddress(fromVmWord<void>(m.code))) return;
    scanMethod(c, m, scan);
  });
  for (const std::string& p : scan.problems) ADD_FAILURE() << p;
  const RomImage* image = romImage();
  ASSERT_NE(image, nullptr);
  EXPECT_GT(image->callSiteCount, 0u);
  // The number of distinct sites equals the image's count and each is used once below. Together
  // this rules out unused sites as well as shared ones.
  EXPECT_EQ(scan.siteUses.size(), image->callSiteCount);
  for (const auto& [site, uses] : scan.siteUses) {
    EXPECT_EQ(uses, 1) << "site " << site;
    EXPECT_GE(site, kRomCallSiteBase);
  }
  // The library's field accesses and calls all resolve at build time.
  for (std::uint8_t op : {OP_GETFIELD, OP_PUTFIELD, OP_GETSTATIC, OP_PUTSTATIC, OP_INVOKEVIRTUAL, OP_INVOKESTATIC,
                          OP_INVOKEINTERFACE, OP_NEW, OP_ANEWARRAY, OP_CHECKCAST, OP_INSTANCEOF}) {
    EXPECT_EQ(scan.counts[op], 0) << opcodeInfo(op).name << " left in ROM code";
  }
  // The three forms are summed, because which of them occur depends on the kinds of static fields
  // the library reads.
  EXPECT_GT(scan.counts[OP_GETSTATIC_QUICK] + scan.counts[OP_GETSTATIC_QUICK_REF] + scan.counts[OP_GETSTATIC2_QUICK], 0);
  for (std::uint8_t op : {OP_GETFIELD_QUICK, OP_PUTFIELD_QUICK, OP_INVOKEVIRTUAL_QUICK,
                          OP_INVOKESPECIAL_QUICK, OP_INVOKESTATIC_QUICK, OP_NEW_QUICK, OP_IFEQ_LOCAL, OP_IADD_CONST}) {
    // Ensures that the romizer really produced these forms. Without it the scan could pass on code
    // that had never been rewritten.
    EXPECT_GT(scan.counts[op], 0) << opcodeInfo(op).name << " never written";
  }
  // The run-time cache starts empty.
  for (std::uint32_t j = 0; j < image->callSiteCount; ++j) {
    EXPECT_EQ(*romCallSiteCacheWord(kRomCallSiteBase + j), 0u);
  }
}

TEST_F(RomQuickCode, WritableMethodsKeepTheirStandardForm) {
  int writable = 0;
  forEachMethod([&](ClassRecord* c, const MethodRecord& m) {
    if (!m.code || (m.accessFlags & (ACC_NATIVE | ACC_ABSTRACT)) || isRomBytecodeAddress(fromVmWord<void>(m.code))) return;
    // This method's code is not ordinary bytecode, so the standard-form check does not apply to
    // it.
    if (&m == runCustomCodeMethod()) return;
    ++writable;
    const auto* code = fromVmWord<std::uint8_t>(m.code);
    for (std::uint32_t pc = 0; pc < m.codeLength;) {
      std::uint32_t length = instructionLength(code, pc, m.codeLength);
      // A failed ASSERT leaves just the lambda, so the walk goes on with the next method. It also
      // keeps a length of 0 from looping forever.
      ASSERT_GT(length, 0u) << nameOf(c, m);
      // Standard instructions are numbered below the breakpoint opcode, so a quick form in
      // writable code fails here.
      EXPECT_LT(code[pc], OP_BREAKPOINT) << nameOf(c, m) << " +" << pc;
      pc += length;
    }
  });
  // The exact count notices a method that moves between ROM and writable data, so it has to change
  // when the library keeps another method writable.
  EXPECT_EQ(writable, 3);
}

}  // namespace
}  // namespace quor
