// The romizer's rewriting of library bytecode into the forms the interpreter runs
// directly: resolving instructions become their quick forms (field word indexes in
// place of pool indexes, virtual, interface and reference-array sites numbered into the
// ROM call-site table from 256 up), and frequent local-variable patterns become
// superinstructions. Only rewrites that keep every instruction boundary that matters
// are made: the code keeps its length, so branch offsets, handler ranges, stack maps
// and backtrace offsets stay those of the class file. ROM bytecode is never rewritten
// at run time, so what cannot be decided here stays in its standard form and the slow
// path resolves it on every execution.
#include <set>

#include "vm/rom/opcodes.h"
#include "vm/execution/inline_cache.h"
#include "vm/romizer/rom_builder.h"
#include "vm/rom/vm_records.h"

namespace quor::romizer {

namespace {

std::uint16_t u2(const std::vector<std::uint8_t>& code, std::size_t at) {
  return static_cast<std::uint16_t>((code[at] << 8) | code[at + 1]);
}
std::int32_t s4(const std::vector<std::uint8_t>& code, std::size_t at) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(code[at]) << 24) | (code[at + 1] << 16) |
                                   (code[at + 2] << 8) | code[at + 3]);
}

// Instruction starts, and the places control can arrive at other than by falling
// through (branch and switch targets, handler ranges and entry points).
struct CodeShape {
  std::vector<std::uint32_t> starts;
  std::set<std::uint32_t> entries;
  bool ok = true;
};

CodeShape shapeOf(const std::vector<std::uint8_t>& code, const std::vector<ExceptionEntry>& handlers) {
  CodeShape shape;
  std::uint32_t n = static_cast<std::uint32_t>(code.size());
  for (std::uint32_t pc = 0; pc < n;) {
    std::uint32_t length = instructionLength(code.data(), pc, n);
    if (!length) {
      shape.ok = false;
      return shape;
    }
    shape.starts.push_back(pc);
    const OpcodeInfo& info = opcodeInfo(code[pc]);
    if (info.operands == Operands::Branch16) {
      shape.entries.insert(pc + static_cast<std::int16_t>(u2(code, pc + 1)));
    } else if (info.operands == Operands::Branch32) {
      shape.entries.insert(pc + s4(code, pc + 1));
    } else if (info.operands == Operands::TableSwitch || info.operands == Operands::LookupSwitch) {
      std::uint32_t block = (pc + 4) & ~3u;
      shape.entries.insert(pc + s4(code, block));
      if (info.operands == Operands::TableSwitch) {
        std::int32_t count = s4(code, block + 8) - s4(code, block + 4) + 1;
        for (std::int32_t i = 0; i < count; ++i) shape.entries.insert(pc + s4(code, block + 12 + 4 * i));
      } else {
        std::int32_t pairs = s4(code, block + 4);
        for (std::int32_t i = 0; i < pairs; ++i) shape.entries.insert(pc + s4(code, block + 12 + 8 * i));
      }
    }
    pc += length;
  }
  for (const ExceptionEntry& h : handlers) {
    shape.entries.insert(h.startPc);
    shape.entries.insert(h.endPc);
    shape.entries.insert(h.handlerPc);
  }
  return shape;
}

// The slot n of a one-byte load or store form (base .. base+3), or -1.
int shortSlot(std::uint8_t op, std::uint8_t base) { return op >= base && op < base + 4 ? op - base : -1; }

}  // namespace

// The class declaring the member a reference names, searched as the resolver does; its
// index in that class's table in *index. -1 when there is none.
int RomBuilder::memberOwner(int classId, std::uint32_t ntk, bool field, int* index) const {
  for (int c = classId; c >= 0; c = classes_[c].superclass) {
    const HostClass& hc = classes_[c];
    std::size_t count = field ? hc.fields.size() : hc.methods.size();
    for (std::size_t j = 0; j < count; ++j) {
      if ((field ? hc.fields[j].nameTypeKey : hc.methods[j].nameTypeKey) == ntk) {
        *index = static_cast<int>(j);
        return c;
      }
    }
  }
  for (int c = classId; c >= 0; c = classes_[c].superclass) {
    for (int iface : classes_[c].interfaces) {
      int found = memberOwner(iface, ntk, field, index);
      if (found >= 0) return found;
    }
  }
  return -1;
}

void RomBuilder::quickenCode() {
  callSites_.clear();
  for (HostClass& c : classes_) {
    if (!c.file) continue;
    for (HostMethod& m : c.methods) {
      // The writable methods count as RAM code: the slow path quickens them at run time.
      if (m.code.empty() || m.writableCode || !m.info->hasCode || m.code.size() != m.info->code.size()) continue;
      quickenMethod(c, m);
    }
  }
  if (callSites_.size() > kCallSiteIndexLimit - kRomCallSiteBase) throw RomError("too many ROM call sites");
}

void RomBuilder::quickenMethod(HostClass& c, HostMethod& m) {
  std::vector<std::uint8_t>& code = m.code;
  const ClassFile& cf = *c.file;
  CodeShape shape = shapeOf(code, m.info->handlers);
  if (!shape.ok) return;
  int object = wellKnown("java/lang/Object");
  int self = static_cast<int>(&c - classes_.data());

  auto member = [&](std::uint16_t index, bool field, int* owner, int* slot) -> bool {
    if (index == 0 || index >= cf.pool.size()) return false;
    const PoolEntry& e = cf.pool[index];
    if (e.tag != (field ? CONSTANT_Fieldref : CONSTANT_Methodref) &&
        !(e.tag == CONSTANT_InterfaceMethodref && !field)) {
      return false;
    }
    const PoolEntry& nt = cf.pool.at(e.index2);
    std::uint32_t ntk = nameTypeKey(cf.utf8At(nt.index1), cf.utf8At(nt.index2));
    int from = classForName(cf.classNameAt(e.index1));
    if (classes_[from].isArray) from = object;
    *owner = memberOwner(from, ntk, field, slot);
    if (*owner < 0 && !field) *owner = memberOwner(object, ntk, false, slot);
    return *owner >= 0;
  };
  auto site = [&](std::uint16_t poolIndex) -> std::uint32_t {
    callSites_.push_back(poolIndex);
    return kRomCallSiteBase + static_cast<std::uint32_t>(callSites_.size() - 1);
  };
  auto setOperand = [&](std::uint32_t pc, std::uint32_t value) {
    code[pc + 1] = static_cast<std::uint8_t>(value >> 8);
    code[pc + 2] = static_cast<std::uint8_t>(value);
  };

  // Quick forms.
  for (std::uint32_t pc : shape.starts) {
    std::uint8_t op = code[pc];
    std::uint16_t index = op == OP_WIDE ? 0 : (opcodeInfo(op).length >= 3 ? u2(code, pc + 1) : 0);
    int owner = -1, slot = -1;
    switch (op) {
      case OP_GETFIELD: case OP_PUTFIELD: case OP_GETSTATIC: case OP_PUTSTATIC: {
        if (!member(index, true, &owner, &slot)) break;
        const HostField& f = classes_[owner].fields[slot];
        bool isStatic = op == OP_GETSTATIC || op == OP_PUTSTATIC;
        if (static_cast<bool>(f.flags & ACC_STATIC) != isStatic) break;  // the slow path reports it
        bool two = f.flags & FIELD_TWO_WORDS, ref = f.flags & FIELD_REFERENCE;
        if (op == OP_GETFIELD) {
          code[pc] = two ? OP_GETFIELD2_QUICK : ref ? OP_GETFIELD_QUICK_REF : OP_GETFIELD_QUICK;
          setOperand(pc, f.slot);
        } else if (op == OP_PUTFIELD) {
          code[pc] = two ? OP_PUTFIELD2_QUICK : OP_PUTFIELD_QUICK;
          setOperand(pc, f.slot);
        } else if (op == OP_GETSTATIC) {
          code[pc] = two ? OP_GETSTATIC2_QUICK : ref ? OP_GETSTATIC_QUICK_REF : OP_GETSTATIC_QUICK;
        } else {
          code[pc] = two ? OP_PUTSTATIC2_QUICK : OP_PUTSTATIC_QUICK;
        }
        break;
      }
      case OP_INVOKEVIRTUAL: {
        if (!member(index, false, &owner, &slot)) break;
        const HostMethod& target = classes_[owner].methods[slot];
        if (target.flags & ACC_STATIC) break;
        if ((target.flags & (ACC_PRIVATE | ACC_FINAL)) || (classes_[owner].access & ACC_FINAL)) {
          code[pc] = OP_INVOKESPECIAL_QUICK;
        } else {
          code[pc] = OP_INVOKEVIRTUAL_QUICK;
          setOperand(pc, site(index));
        }
        break;
      }
      case OP_INVOKESPECIAL: {
        if (!member(index, false, &owner, &slot)) break;
        const HostMethod& target = classes_[owner].methods[slot];
        if (target.flags & ACC_STATIC) break;
        // A super call finds its method from the superclass of the calling class; the
        // quick form calls the referenced method, so the two must agree.
        bool plain = (target.flags & ACC_PRIVATE) || target.info->name == "<init>" || owner == self;
        if (!plain) {
          int superSlot = -1;
          int superOwner = c.superclass >= 0 ? memberOwner(c.superclass, target.nameTypeKey, false, &superSlot) : -1;
          if (superOwner != owner || superSlot != slot) break;
        }
        code[pc] = OP_INVOKESPECIAL_QUICK;
        break;
      }
      case OP_INVOKESTATIC:
        if (member(index, false, &owner, &slot) && (classes_[owner].methods[slot].flags & ACC_STATIC)) {
          code[pc] = OP_INVOKESTATIC_QUICK;
        }
        break;
      case OP_INVOKEINTERFACE:
        if (member(index, false, &owner, &slot) && !(classes_[owner].methods[slot].flags & ACC_STATIC)) {
          code[pc] = OP_INVOKEINTERFACE_QUICK;
          setOperand(pc, site(index));
        }
        break;
      case OP_NEW: {
        if (cf.pool.at(index).tag != CONSTANT_Class) break;
        const HostClass& target = classes_[classForName(cf.classNameAt(index))];
        if (!target.isArray && !(target.access & (ACC_INTERFACE | ACC_ABSTRACT))) code[pc] = OP_NEW_QUICK;
        break;
      }
      case OP_ANEWARRAY:
        code[pc] = OP_ANEWARRAY_QUICK;
        setOperand(pc, site(index));
        break;
      case OP_MULTIANEWARRAY: code[pc] = OP_MULTIANEWARRAY_QUICK; break;
      case OP_CHECKCAST: code[pc] = OP_CHECKCAST_QUICK; break;
      case OP_INSTANCEOF: code[pc] = OP_INSTANCEOF_QUICK; break;
      default: break;
    }
  }

  // Superinstructions over runs of instructions that nothing branches into.
  bool instance = !(m.flags & ACC_STATIC);
  for (std::size_t k = 0; k < shape.starts.size(); ++k) {
    std::uint32_t pc = shape.starts[k];
    auto inner = [&](std::size_t count) {  // the next count instructions start no entry point
      if (k + count >= shape.starts.size()) return false;
      for (std::size_t i = 1; i <= count; ++i) {
        if (shape.entries.count(shape.starts[k + i])) return false;
      }
      return true;
    };
    std::uint8_t a = code[pc];
    std::uint8_t b = k + 1 < shape.starts.size() ? code[shape.starts[k + 1]] : 0;
    std::uint8_t c3 = k + 2 < shape.starts.size() ? code[shape.starts[k + 2]] : 0;
    int ia = shortSlot(a, OP_ILOAD_0), aa = shortSlot(a, OP_ALOAD_0);
    int ib = shortSlot(b, OP_ILOAD_0);
    std::size_t fused = 0;
    if (aa >= 0 && ib >= 0 && (c3 == OP_IALOAD || c3 == OP_AALOAD) && inner(2)) {
      code[pc] = c3 == OP_IALOAD ? OP_IALOAD_LOCALS : OP_AALOAD_LOCALS;
      code[pc + 1] = static_cast<std::uint8_t>(4 * aa);
      code[pc + 2] = static_cast<std::uint8_t>(4 * ib);
      fused = 2;
    } else if (ia >= 0 && ib >= 0 && c3 >= OP_IF_ICMPEQ && c3 <= OP_IF_ICMPLE && inner(2)) {
      code[pc] = static_cast<std::uint8_t>(OP_IF_ICMPEQ_LOCALS + (c3 - OP_IF_ICMPEQ));
      code[pc + 1] = static_cast<std::uint8_t>(4 * ia);
      code[pc + 2] = static_cast<std::uint8_t>(4 * ib);
      fused = 2;
    } else if (ia >= 0 && b >= OP_ICONST_M1 && b <= OP_ICONST_5 && c3 >= OP_IF_ICMPEQ && c3 <= OP_IF_ICMPLE && inner(2)) {
      code[pc] = static_cast<std::uint8_t>(OP_IF_ICMPEQ_CONST + (c3 - OP_IF_ICMPEQ));
      code[pc + 1] = static_cast<std::uint8_t>(4 * ia);
      code[pc + 2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(b - OP_ICONST_0));
      fused = 2;
    } else if (instance && a == OP_ALOAD_0 && (ib >= 0 || shortSlot(b, OP_ALOAD_0) >= 0) && c3 == OP_PUTFIELD_QUICK &&
               code[shape.starts[k + 2] + 1] == 0 && inner(2)) {
      // aload_0; load L; putfield_quick w (one word): putfield_this_local and a nop.
      std::uint8_t w = code[shape.starts[k + 2] + 2];
      int l = ib >= 0 ? ib : shortSlot(b, OP_ALOAD_0);
      code[pc] = OP_PUTFIELD_THIS_LOCAL;
      code[pc + 1] = static_cast<std::uint8_t>(4 * l);
      code[pc + 2] = 0;
      code[pc + 3] = w;
      code[pc + 4] = OP_NOP;
      fused = 2;
    } else if (!inner(1)) {
      continue;
    } else if (ia >= 0 && (b == OP_IALOAD || b == OP_AALOAD)) {
      code[pc] = b == OP_IALOAD ? OP_IALOAD_LOCAL : OP_AALOAD_LOCAL;
      code[pc + 1] = static_cast<std::uint8_t>(4 * ia);
      fused = 1;
    } else if ((a == OP_ICONST_0 && shortSlot(b, OP_ISTORE_0) >= 0) || (a == OP_ACONST_NULL && shortSlot(b, OP_ASTORE_0) >= 0) ||
               (a == OP_ICONST_1 && shortSlot(b, OP_ISTORE_0) >= 0)) {
      int l = a == OP_ACONST_NULL ? shortSlot(b, OP_ASTORE_0) : shortSlot(b, OP_ISTORE_0);
      code[pc] = a == OP_ICONST_1 ? OP_LOCAL_ONE : OP_LOCAL_ZERO;
      code[pc + 1] = static_cast<std::uint8_t>(4 * l);
      fused = 1;
    } else if (ia >= 0 && (b == OP_IADD || b == OP_ISUB)) {
      code[pc] = b == OP_IADD ? OP_IADD_LOCAL : OP_ISUB_LOCAL;
      code[pc + 1] = static_cast<std::uint8_t>(4 * ia);
      fused = 1;
    } else if (a >= OP_ICONST_M1 && a <= OP_ICONST_5 && (b == OP_IADD || b == OP_ISUB)) {
      code[pc] = b == OP_IADD ? OP_IADD_CONST : OP_ISUB_CONST;
      code[pc + 1] = static_cast<std::uint8_t>(static_cast<std::int8_t>(a - OP_ICONST_0));
      fused = 1;
    } else if ((ia >= 0 && b >= OP_IFEQ && b <= OP_IFLE) || (aa >= 0 && (b == OP_IFNULL || b == OP_IFNONNULL))) {
      int l = ia >= 0 ? ia : aa;
      std::uint8_t form = ia >= 0 ? static_cast<std::uint8_t>(OP_IFEQ_LOCAL + (b - OP_IFEQ))
                                  : static_cast<std::uint8_t>(b == OP_IFNULL ? OP_IFEQ_LOCAL : OP_IFNE_LOCAL);
      code[pc] = form;
      code[pc + 1] = static_cast<std::uint8_t>(4 * l);
      fused = 1;  // the offset bytes stay where they were, counted from the byte before them
    }
    k += fused;
  }
}

}  // namespace quor::romizer
