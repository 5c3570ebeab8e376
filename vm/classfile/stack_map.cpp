// Frame reference bitmaps (see stack_map.h).
#include "vm/classfile/stack_map.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vm/execution/inline_cache.h"
#include "vm/rom/name_keys.h"
#include "vm/rom/name_table.h"
#include "vm/rom/opcodes.h"
#include "vm/classfile/stack_map_convert.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

constexpr std::uint8_t OP_BREAKPOINT = 202;
constexpr std::uint8_t OP_WIDE = 196;

enum Failure : int {
  OK = 0,
  UNEXPECTED_BYTECODE,
  UNRESOLVED_FIELD,
  UNRESOLVED_METHOD,
  ILLEGAL_STACK,
  STRANGE_IP,
};

const char* failureText(int f) {
  switch (f) {
    case UNRESOLVED_FIELD: return "Expected a resolved field";
    case UNRESOLVED_METHOD: return "Expected a resolved method";
    case ILLEGAL_STACK: return "Illegal stack size";
    case STRANGE_IP: return "Strange value of thisIP";
    default: return "Unexpected bytecode";
  }
}

BreakpointOriginalOpcode breakpointOriginal = nullptr;

struct State {
  std::uint8_t bits[kStackMapBitmapBytes];
  std::uint32_t s;  // next free slot: locals + depth

  bool get(std::uint32_t k) const { return k < kStackMapMaxSlots && (bits[k / 8] >> (k % 8)) & 1; }
  void put(std::uint32_t k, bool ref) {
    if (k >= kStackMapMaxSlots) return;
    auto mask = static_cast<std::uint8_t>(1u << (k % 8));
    if (ref) bits[k / 8] |= mask;
    else bits[k / 8] &= static_cast<std::uint8_t>(~mask);
  }
};

std::uint16_t u2(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::int16_t s2(const std::uint8_t* p) { return static_cast<std::int16_t>(u2(p)); }
std::int32_t s4(const std::uint8_t* p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Pushed kinds of a result or field type.
enum Kind { K_NONE, K_VALUE, K_TWO, K_REF };

Kind kindOfTypeKey(std::uint32_t key) {
  if (key == 'V') return K_NONE;
  if (key == 'J' || key == 'D') return K_TWO;
  if (key < 256) return K_VALUE;
  return K_REF;
}

Kind kindOfMethodResult(std::uint32_t flags) {
  switch (flags & METHOD_RESULT_MASK) {
    case METHOD_RESULT_LONG: return K_TWO;
    case METHOD_RESULT_REF: return K_REF;
    case METHOD_RESULT_VOID: return K_NONE;
    default: return K_VALUE;
  }
}

// Argument words and result of a method type key (receiver not counted).
bool signatureShape(std::uint32_t typeKey, std::uint32_t* argWords, Kind* result) {
  std::uint32_t length = 0;
  const char* bytes = keyToName(typeKey, &length);
  if (!bytes) return false;
  std::uint16_t keys[257];
  std::int32_t n = expandMethodSignature(reinterpret_cast<const std::uint8_t*>(bytes), length, keys, 257);
  if (n < 1) return false;
  std::uint32_t words = 0;
  for (std::int32_t i = 0; i + 1 < n; ++i) words += typeKeyWords(keys[i]);
  *argWords = words;
  *result = kindOfTypeKey(keys[n - 1]);
  return true;
}

bool shuffle(std::uint8_t op, State& st, std::uint32_t locals);

class Simulator {
 public:
  explicit Simulator(MethodRecord* m)
      : method_(m),
        code_(fromVmWord<std::uint8_t>(m->code)),
        pool_(m->clazz ? m->clazz->constantPool.get() : nullptr),
        locals_(m->frameSize) {}

  std::uint32_t locals() const { return locals_; }
  const std::uint8_t* code() const { return code_; }

  // The opcode at pc, seen through a breakpoint.
  int opcodeAt(std::uint32_t pc, std::uint8_t* op) const {
    *op = code_[pc];
    if (*op == OP_BREAKPOINT) {
      if (!breakpointOriginal) return UNEXPECTED_BYTECODE;
      *op = breakpointOriginal(method_, pc);
      if (*op == OP_BREAKPOINT) return UNEXPECTED_BYTECODE;
    }
    return OK;
  }

  bool isInvoke(std::uint8_t op) const { return (op >= 182 && op <= 185) || (op >= 214 && op <= 217); }

  // Applies the instruction at pc to st; *length gets its length.
  int step(std::uint32_t pc, State& st, std::uint32_t* length) const {
    std::uint8_t op;
    if (int f = opcodeAt(pc, &op)) return f;
    const std::uint8_t* p = code_ + pc;
    std::uint32_t len = 1;
    auto push = [&](bool ref) { st.put(st.s++, ref); };
    auto pop = [&](std::uint32_t n) -> bool {
      if (st.s < n + locals_) return false;
      st.s -= n;
      return true;
    };
    bool ok = true;
    switch (op) {
      case 0: case 116: case 117: case 118: case 119: case 134: case 138: case 139: case 143:
      case 145: case 146: case 147:
        break;
      case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11: case 12: case 13:
      case 26: case 27: case 28: case 29: case 34: case 35: case 36: case 37: case 133: case 135:
      case 140: case 141:
        push(false);
        break;
      case 9: case 10: case 14: case 15: case 30: case 31: case 32: case 33: case 38: case 39: case 40:
      case 41:
        push(false);
        push(false);
        break;
      case 16: case 21: case 23: len = 2; push(false); break;
      case 17: case 208: case 226: case 234: len = 3; push(false); break;
      case 18: case 19: {
        std::uint32_t index = op == 18 ? p[1] : u2(p + 1);
        len = op == 18 ? 2 : 3;
        bool string = pool_ && index < pool_->count && (pool_->tag(index) & 0x7F) == CONSTANT_String;
        push(string);
        break;
      }
      case 20: case 210: len = 3; push(false); push(false); break;
      case 22: case 24: len = 2; push(false); push(false); break;
      case 25: len = 2; push(true); break;
      case 42: case 43: case 44: case 45: push(true); break;
      case 46: case 48: case 51: case 52: case 53: ok = pop(2); push(false); break;
      case 47: case 49: ok = pop(2); push(false); push(false); break;
      case 54: case 56: len = 2; st.put(p[1], false); ok = pop(1); break;
      case 59: case 60: case 61: case 62: st.put(op - 59u, false); ok = pop(1); break;
      case 67: case 68: case 69: case 70: st.put(op - 67u, false); ok = pop(1); break;
      case 55: case 57: len = 2; st.put(p[1], false); st.put(p[1] + 1u, false); ok = pop(2); break;
      case 63: case 64: case 65: case 66: st.put(op - 63u, false); st.put(op - 62u, false); ok = pop(2); break;
      case 71: case 72: case 73: case 74: st.put(op - 71u, false); st.put(op - 70u, false); ok = pop(2); break;
      case 58: len = 2; st.put(p[1], true); ok = pop(1); break;
      case 75: case 76: case 77: case 78: st.put(op - 75u, true); ok = pop(1); break;
      case 79: case 81: case 83: case 84: case 85: case 86: case 148: case 151: case 152: ok = pop(3); break;
      case 80: case 82: ok = pop(4); break;
      case 88: case 97: case 99: case 101: case 103: case 105: case 107: case 109: case 111: case 113:
      case 115: case 127: case 129: case 131:
        ok = pop(2);
        break;
      case 89: case 90: case 91: case 92: case 93: case 94: case 95: ok = shuffle(op, st, locals_); break;
      case 132: case 192: case 204: case 221: len = 3; break;
      case 153: case 154: case 155: case 156: case 157: case 158: case 198: case 199: case 211:
        len = 3;
        ok = pop(1);
        break;
      case 159: case 160: case 161: case 162: case 163: case 164: case 165: case 166: case 206: case 212:
        len = 3;
        ok = pop(2);
        break;
      case 178: case 180: {
        len = 3;
        if (op == 180) ok = pop(1);
        Kind k;
        if (int f = fieldKind(u2(p + 1), &k)) return f;
        if (k == K_TWO) {
          push(false);
          push(false);
        } else {
          push(k == K_REF);
        }
        break;
      }
      case 179: case 181: {
        len = 3;
        if (op == 181) ok = pop(1);
        Kind k;
        if (int f = fieldKind(u2(p + 1), &k)) return f;
        ok = ok && pop(k == K_TWO ? 2 : 1);
        break;
      }
      case 182: case 183: case 184: case 185: case 215: case 216: case 214: case 217: {
        len = (op == 185 || op == 217) ? 5 : 3;
        std::uint32_t args = 0;
        Kind result = K_NONE;
        if (int f = invokeShape(op, pc, &args, &result)) return f;
        ok = pop(args);
        if (result == K_TWO) {
          push(false);
          push(false);
        } else if (result != K_NONE) {
          push(result == K_REF);
        }
        break;
      }
      case 187: case 209: case 218: case 227: case 235: len = 3; push(true); break;
      case 188: len = 2; ok = pop(1); push(true); break;
      case 189: case 219: len = 3; ok = pop(1); push(true); break;
      case 190: ok = pop(1); push(false); break;
      case 193: case 203: case 222: len = 3; ok = pop(1); push(false); break;
      case OP_EXTENDED: {  // superinstructions: read locals, pop operands, push or store a value
        len = extendedLength(p[1]);
        if (len == 0) return UNEXPECTED_BYTECODE;
        ok = pop(extendedPops(p[1]));
        for (std::uint32_t i = 0; i < extendedPushes(p[1]); ++i) push(false);
        ExtendedStore store = extendedStore(p);
        for (std::uint32_t i = 0; i < store.words; ++i) st.put(store.slot + i, false);
        break;
      }
      case OP_WIDE: {
        std::uint8_t sub = p[1];
        std::uint32_t k = u2(p + 2);
        len = 4;
        switch (sub) {
          case 21: case 23: push(false); break;
          case 22: case 24: push(false); push(false); break;
          case 25: push(true); break;
          case 54: case 56: st.put(k, false); ok = pop(1); break;
          case 55: case 57: st.put(k, false); st.put(k + 1, false); ok = pop(2); break;
          case 58: st.put(k, true); ok = pop(1); break;
          case 132: len = 6; break;
          default: return UNEXPECTED_BYTECODE;
        }
        break;
      }
      case 197: case 220: len = 4; ok = pop(p[3]); push(true); break;
      case 205: len = 3; ok = pop(1); push(false); push(false); break;
      case 207: len = 3; ok = pop(3); break;
      case 224: len = 2; ok = pop(1); push(false); break;
      case 225: case 230: case 231: case 232: case 233: case 237: len = 2; break;
      case 228: case 229: len = 2; st.put(p[1] / 4u, false); break;
      case 236: case 238: case 239: case 240: case 241: case 242: case 243: len = 4; break;
      case 244: case 245: case 246: case 247: case 248: case 249: case 250: case 251: case 252: case 253:
      case 254: case 255:
        len = 5;
        break;
      case 167: case 168: case 169: case 170: case 171: case 172: case 173: case 174: case 175: case 176:
      case 177: case 186: case 191: case 200: case 201: case 223:
        return UNEXPECTED_BYTECODE;
      default:
        ok = pop(1);
        break;
    }
    if (!ok || st.s < locals_ || st.s > kStackMapMaxSlots) return ILLEGAL_STACK;
    *length = len;
    return OK;
  }

 private:
  int fieldKind(std::uint32_t index, Kind* k) const {
    if (!pool_ || index == 0 || index >= pool_->count) return UNRESOLVED_FIELD;
    if (pool_->tag(index) & CONSTANT_RESOLVED) {
      auto* field = fromVmWord<FieldRecord>(pool_->entry(index));
      if (!field) return UNRESOLVED_FIELD;
      *k = (field->accessFlags & FIELD_REFERENCE) ? K_REF : (field->accessFlags & FIELD_TWO_WORDS) ? K_TWO : K_VALUE;
      return OK;
    }
    // Not yet resolved (code no frame has reached yet): the descriptor tells the kind.
    if ((pool_->tag(index) & 0x7F) != CONSTANT_Fieldref) return UNRESOLVED_FIELD;
    std::uint32_t nat = pool_->entry(index) >> 16;
    if (nat == 0 || nat >= pool_->count) return UNRESOLVED_FIELD;
    *k = kindOfTypeKey(pool_->entry(nat) >> 16);
    return OK;
  }

  int invokeShape(std::uint8_t op, std::uint32_t pc, std::uint32_t* args, Kind* result) const {
    MethodRecord* target = nullptr;
    std::uint32_t index = u2(code_ + pc + 1);
    if (op == 214 || op == 217) {
      // A call-site cache: its method, else the pool entry the site stands for.
      std::uint32_t site = index;
      index = 0;
      if (site >= kRomCallSiteBase) {
        if (std::uint32_t* cached = romCallSiteCacheWord(site); cached && *cached) {
          target = fromVmWord<MethodRecord>(*cached);
        } else {
          index = romCallSitePoolIndex(site);
        }
      } else if (InlineCacheEntry* e = getInlineCacheEntry(site); e && e->site == code_ + pc) {
        target = static_cast<MethodRecord*>(e->cached);
        if (!target) index = e->savedOperand;
      }
      if (!target && index == 0) return UNRESOLVED_METHOD;
    }
    if (!target) {
      if (!pool_ || index == 0 || index >= pool_->count) return UNRESOLVED_METHOD;
      std::uint8_t tag = pool_->tag(index);
      if (tag & CONSTANT_RESOLVED) {
        target = fromVmWord<MethodRecord>(pool_->entry(index));
        if (!target) return UNRESOLVED_METHOD;
      } else {
        std::uint8_t kind = tag & 0x7F;
        if (kind != CONSTANT_Methodref && kind != CONSTANT_InterfaceMethodref) return UNRESOLVED_METHOD;
        std::uint32_t nat = pool_->entry(index) >> 16;
        if (nat == 0 || nat >= pool_->count) return UNRESOLVED_METHOD;
        if (!signatureShape(pool_->entry(nat) >> 16, args, result)) return UNRESOLVED_METHOD;
        if (op != 184 && op != 216) *args += 1;
        return OK;
      }
    }
    *args = target->argumentWords;
    *result = kindOfMethodResult(target->accessFlags);
    return OK;
  }

  MethodRecord* method_;
  const std::uint8_t* code_;
  ConstantPool* pool_;
  std::uint32_t locals_;
};

bool shuffle(std::uint8_t op, State& st, std::uint32_t locals) {
  static const struct { std::uint32_t take; const char* out; } forms[] = {
      {1, "aa"}, {2, "bab"}, {3, "cabc"}, {2, "abab"}, {3, "bcabc"}, {4, "cdabcd"}, {2, "ba"},
  };
  const auto& f = forms[op - 89];
  if (st.s < locals + f.take) return false;
  bool taken[4];
  std::uint32_t base = st.s - f.take;
  for (std::uint32_t i = 0; i < f.take; ++i) taken[i] = st.get(base + i);  // 'a' is the deepest
  std::uint32_t n = static_cast<std::uint32_t>(std::strlen(f.out));
  for (std::uint32_t i = 0; i < n; ++i) st.put(base + i, taken[f.out[i] - 'a']);
  st.s = base + n;
  return true;
}

// ---- stored and derived tables --------------------------------------------------

struct Entry {
  std::uint32_t offset;
  std::uint32_t depth;
  std::uint8_t bits[kStackMapBitmapBytes];
};

struct Derived {
  bool ok = false;
  std::vector<Entry> entries;  // ascending offsets
};

std::unordered_map<const MethodRecord*, std::unique_ptr<Derived>>& derivedTables() {
  static std::unordered_map<const MethodRecord*, std::unique_ptr<Derived>> tables;
  return tables;
}

void entryState(MethodRecord* m, State& st) {
  std::memset(st.bits, 0, sizeof st.bits);
  std::uint32_t slot = 0;
  if (!(m->accessFlags & ACC_STATIC)) st.put(slot++, true);
  std::uint32_t length = 0;
  const char* bytes = keyToName(m->typeKey(), &length);
  std::uint16_t keys[257];
  std::int32_t n = bytes ? expandMethodSignature(reinterpret_cast<const std::uint8_t*>(bytes), length, keys, 257) : -1;
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    if (typeKeyIsReference(keys[i])) st.put(slot, true);
    slot += typeKeyWords(keys[i]);
  }
  st.s = m->frameSize;
}

// Stored entry i of a table into st.
void loadStoredEntry(MethodRecord* m, const std::uint8_t* table, std::uint32_t i, State& st, std::uint32_t* offset) {
  std::memset(st.bits, 0, sizeof st.bits);
  const std::uint8_t* e = table + 2 + 4 * i;
  std::uint32_t depth;
  if (le16(table) & kShortStackMapFlag) {
    std::uint16_t word = le16(e);
    *offset = word & 0x0FFF;
    depth = word >> 12;
    st.bits[0] = e[2];
    st.bits[1] = e[3];
  } else {
    *offset = le16(e);
    std::uint32_t length = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(keyToName(le16(e + 2), &length));
    depth = bytes && length >= 2 ? static_cast<std::uint32_t>((bytes[0] << 8) | bytes[1]) : 0;
    if (bytes && length > 2) std::memcpy(st.bits, bytes + 2, std::min<std::uint32_t>(length - 2, kStackMapBitmapBytes));
  }
  st.s = m->frameSize + depth;
}

std::uint32_t storedCount(const std::uint8_t* table) { return le16(table) & 0x7FFF; }

bool hasStoredTable(const MethodRecord* m) {
  // A class not yet verified still holds the verifier's form, not this one.
  return m->stackMaps && (!m->clazz || m->clazz->status >= CLASS_VERIFIED || (m->clazz->accessFlags & CLASS_ROM));
}

// Reference-type data flow over every path of the method: a slot is a reference at a
// join only when it is one on every incoming path (the verifier makes any other slot
// unusable there), so the result never calls a non-reference a reference.
class Flow {
 public:
  explicit Flow(MethodRecord* m) : m_(m), sim_(m) {}

  bool run(Derived& out) {
    std::uint32_t length = m_->codeLength;
    if (!m_->code || length == 0) return false;
    states_.clear();
    states_.resize(length);
    leaders_.assign(length, false);
    if (!findLeaders()) return false;
    State entry;
    entryState(m_, entry);
    if (!merge(0, entry)) return false;
    while (!work_.empty()) {
      std::uint32_t pc = work_.front();
      work_.pop_front();
      queued_[pc] = false;
      if (!walk(pc)) return false;
    }
    for (std::uint32_t pc = 0; pc < length; ++pc) {
      if (!states_[pc]) continue;
      Entry e;
      e.offset = pc;
      e.depth = states_[pc]->s - sim_.locals();
      std::memcpy(e.bits, states_[pc]->bits, sizeof e.bits);
      out.entries.push_back(e);
    }
    return true;
  }

 private:
  // Targets of jumps and handlers: the only places reached other than by falling through.
  bool findLeaders() {
    std::uint32_t length = m_->codeLength;
    leaders_[0] = true;
    for (std::uint32_t pc = 0; pc < length;) {
      std::uint32_t next = 0;
      std::vector<std::int64_t> targets;
      if (!successors(pc, &next, &targets)) return false;
      for (std::int64_t t : targets) {
        if (t < 0 || t >= length) return false;
        leaders_[static_cast<std::size_t>(t)] = true;
      }
      if (next <= pc) return false;
      pc = next;
    }
    if (m_->handlers) {
      auto* h = fromVmWord<HandlerTable>(m_->handlers);
      for (std::uint32_t i = 0; i < h->count; ++i) {
        if (h->entries[i].handlerPc >= length) return false;
        leaders_[h->entries[i].handlerPc] = true;
      }
    }
    queued_.assign(length, false);
    return true;
  }

  // Length and jump targets of the instruction at pc (no stack effect).
  bool successors(std::uint32_t pc, std::uint32_t* next, std::vector<std::int64_t>* targets) {
    const std::uint8_t* code = sim_.code();
    std::uint8_t op;
    if (sim_.opcodeAt(pc, &op)) return false;
    std::int64_t at = pc;
    switch (op) {
      case 153: case 154: case 155: case 156: case 157: case 158: case 159: case 160: case 161: case 162:
      case 163: case 164: case 165: case 166: case 167: case 198: case 199:
        targets->push_back(at + s2(code + pc + 1));
        *next = pc + 3;
        return true;
      case 200:
        targets->push_back(at + s4(code + pc + 1));
        *next = pc + 5;
        return true;
      case 238: case 239: case 240: case 241: case 242: case 243:
        targets->push_back(at + 1 + s2(code + pc + 2));
        *next = pc + 4;
        return true;
      case 244: case 245: case 246: case 247: case 248: case 249: case 250: case 251: case 252: case 253:
      case 254: case 255:
        targets->push_back(at + 2 + s2(code + pc + 3));
        *next = pc + 5;
        return true;
      case 170: case 171: {
        std::uint32_t q = (pc + 4) & ~3u;
        if (q + 12 > m_->codeLength) return false;
        targets->push_back(at + s4(code + q));
        if (op == 170) {
          std::int64_t low = s4(code + q + 4), high = s4(code + q + 8);
          if (high < low || high - low > 65535) return false;
          std::uint32_t n = static_cast<std::uint32_t>(high - low + 1);
          if (q + 12 + 4 * n > m_->codeLength) return false;
          for (std::uint32_t i = 0; i < n; ++i) targets->push_back(at + s4(code + q + 12 + 4 * i));
          *next = q + 12 + 4 * n;
        } else {
          std::int64_t pairs = s4(code + q + 4);
          if (pairs < 0 || pairs > 65535 || q + 8 + 8 * pairs > m_->codeLength) return false;
          for (std::int64_t i = 0; i < pairs; ++i) targets->push_back(at + s4(code + q + 8 + 8 * i + 4));
          *next = static_cast<std::uint32_t>(q + 8 + 8 * pairs);
        }
        return true;
      }
      case 168: case 169: case 201: case 186: case 223:
        return false;
      case OP_EXTENDED:
        if (pc + 1 >= m_->codeLength || extendedLength(code[pc + 1]) == 0) return false;
        if (extendedBranches(code[pc + 1])) {
          std::uint32_t operand = extendedBranchOperand(code[pc + 1]);
          targets->push_back(at + operand - 1 + s2(code + pc + operand));
        }
        *next = pc + extendedLength(code[pc + 1]);
        return true;
      case 172: case 173: case 174: case 175: case 176: case 177: case 191:
        *next = pc + 1;
        return true;
      default: {
        std::uint32_t len = 0;
        if (op == OP_WIDE) {
          *next = pc + (code[pc + 1] == 132 ? 6 : 4);
          return true;
        }
        if (lengthOf(op, pc, &len)) {
          *next = pc + len;
          return true;
        }
        return false;
      }
    }
  }

  bool lengthOf(std::uint8_t op, std::uint32_t, std::uint32_t* len) {
    static const std::uint8_t lengths[256] = {
        // 0-15
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        // 16-31
        2, 3, 2, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1,
        // 32-47
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        // 48-63
        1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1,
        // 64-79
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        // 80-95
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        // 96-111
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        // 112-127
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        // 128-143
        1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        // 144-159
        1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3,
        // 160-175
        3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 1, 1, 1, 1,
        // 176-191
        1, 1, 3, 3, 3, 3, 3, 3, 3, 5, 0, 3, 2, 3, 1, 1,
        // 192-207
        3, 3, 1, 1, 0, 4, 3, 3, 5, 0, 0, 3, 3, 3, 3, 3,
        // 208-223
        3, 3, 3, 3, 3, 0, 3, 3, 3, 5, 3, 3, 4, 3, 3, 0,
        // 224-239
        2, 2, 3, 3, 2, 2, 2, 2, 2, 2, 3, 3, 4, 2, 4, 4,
        // 240-255
        4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    };
    *len = lengths[op];
    return *len != 0;
  }

  bool merge(std::uint32_t pc, const State& in) {
    if (pc >= states_.size()) return false;
    if (!states_[pc]) {
      states_[pc] = std::make_unique<State>(in);
    } else {
      State& have = *states_[pc];
      if (have.s != in.s) return false;
      bool changed = false;
      for (std::uint32_t i = 0; i < kStackMapBitmapBytes; ++i) {
        auto both = static_cast<std::uint8_t>(have.bits[i] & in.bits[i]);
        if (both != have.bits[i]) {
          have.bits[i] = both;
          changed = true;
        }
      }
      if (!changed) return true;
    }
    if (!queued_[pc]) {
      queued_[pc] = true;
      work_.push_back(pc);
    }
    return true;
  }

  bool mergeHandlers(std::uint32_t pc, const State& st) {
    if (!m_->handlers) return true;
    auto* h = fromVmWord<HandlerTable>(m_->handlers);
    for (std::uint32_t i = 0; i < h->count; ++i) {
      const HandlerEntry& e = h->entries[i];
      if (pc < e.startPc || pc >= e.endPc) continue;
      State caught = st;
      for (std::uint32_t k = sim_.locals(); k < kStackMapMaxSlots; ++k) caught.put(k, false);
      caught.s = sim_.locals();
      caught.put(caught.s++, true);
      if (!merge(e.handlerPc, caught)) return false;
    }
    return true;
  }

  // Follows straight-line code from the leader at start until control leaves it.
  bool walk(std::uint32_t start) {
    State st = *states_[start];
    std::uint32_t pc = start;
    for (;;) {
      if (pc >= m_->codeLength) return false;
      if (pc != start && leaders_[pc]) return merge(pc, st);
      if (!mergeHandlers(pc, st)) return false;
      std::uint8_t op;
      if (sim_.opcodeAt(pc, &op)) return false;
      std::uint32_t next = 0;
      std::vector<std::int64_t> targets;
      if (!successors(pc, &next, &targets)) return false;
      bool fallsThrough = true;
      switch (op) {
        case 167: case 200: fallsThrough = false; break;
        case 170: case 171:
          if (st.s < sim_.locals() + 1) return false;
          --st.s;
          fallsThrough = false;
          break;
        case 172: case 173: case 174: case 175: case 176: case 177: case 191: return true;
        default: {
          std::uint32_t len = 0;
          if (op >= 89 && op <= 95) {
            if (!shuffle(op, st, sim_.locals())) return false;
            len = 1;
          } else if (sim_.step(pc, st, &len)) {
            return false;
          }
          if (len != next - pc) return false;
        }
      }
      for (std::int64_t t : targets) {
        if (!merge(static_cast<std::uint32_t>(t), st)) return false;
      }
      if (!fallsThrough) return true;
      pc = next;
    }
  }

  MethodRecord* m_;
  Simulator sim_;
  std::vector<std::unique_ptr<State>> states_;
  std::vector<bool> leaders_;
  std::vector<bool> queued_;
  std::deque<std::uint32_t> work_;
};

const Derived& derivedFor(MethodRecord* m) {
  auto& tables = derivedTables();
  auto it = tables.find(m);
  if (it != tables.end()) return *it->second;
  auto d = std::make_unique<Derived>();
  Flow flow(m);
  d->ok = flow.run(*d);
  if (!d->ok) d->entries.clear();
  return *(tables[m] = std::move(d));
}

// The entry at or before offset (before it, with skipCurrent, when one sits at it).
int loadEntry(MethodRecord* m, std::uint32_t offset, bool skipCurrent, State& st, std::uint32_t* at) {
  if (hasStoredTable(m)) {
    const auto* table = fromVmWord<std::uint8_t>(m->stackMaps);
    std::uint32_t n = storedCount(table);
    std::int32_t chosen = -1;
    bool shortForm = le16(table) & kShortStackMapFlag;
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t o = le16(table + 2 + 4 * i) & (shortForm ? 0x0FFFu : 0xFFFFu);
      if (o > offset || (skipCurrent && o == offset)) break;
      chosen = static_cast<std::int32_t>(i);
    }
    if (chosen >= 0) {
      loadStoredEntry(m, table, static_cast<std::uint32_t>(chosen), st, at);
      return OK;
    }
    entryState(m, st);
    *at = 0;
    return OK;
  }
  const Derived& d = derivedFor(m);
  if (!d.ok) return UNEXPECTED_BYTECODE;
  const Entry* chosen = nullptr;
  for (const Entry& e : d.entries) {
    if (e.offset > offset || (skipCurrent && e.offset == offset)) break;
    chosen = &e;
  }
  if (!chosen) {
    entryState(m, st);
    *at = 0;
    return OK;
  }
  std::memcpy(st.bits, chosen->bits, sizeof st.bits);
  st.s = m->frameSize + chosen->depth;
  *at = chosen->offset;
  return OK;
}

int tryCompute(MethodRecord* m, const std::uint8_t* ip, std::uint8_t* bitmap, bool topNative, std::uint32_t* depth) {
  const auto* code = fromVmWord<std::uint8_t>(m->code);
  if (!code || ip < code || ip > code + m->codeLength) return STRANGE_IP;
  auto target = static_cast<std::uint32_t>(ip - code);
  State st;
  std::uint32_t pc = 0;
  if (int f = loadEntry(m, target, topNative, st, &pc)) return f;
  Simulator sim(m);
  State before = st;
  bool lastWasInvoke = false;
  while (pc < target) {
    if (topNative) before = st;
    std::uint8_t op;
    if (int f = sim.opcodeAt(pc, &op)) return f;
    std::uint32_t len = 0;
    if (op >= 89 && op <= 95) {
      if (!shuffle(op, st, sim.locals())) return ILLEGAL_STACK;
      len = 1;
    } else if (int f = sim.step(pc, st, &len)) {
      return f;
    }
    lastWasInvoke = sim.isInvoke(op);
    pc += len;
    if (pc > target) return STRANGE_IP;
  }
  if (topNative && lastWasInvoke) st = before;
  std::uint32_t clearFrom = st.s;
  for (std::uint32_t k = clearFrom; k < kStackMapMaxSlots; ++k) st.put(k, false);
  std::memcpy(bitmap, st.bits, kStackMapBitmapBytes);
  *depth = st.s - sim.locals();
  return OK;
}

}  // namespace

void setBreakpointOriginalOpcode(BreakpointOriginalOpcode lookup) { breakpointOriginal = lookup; }
void resetDerivedStackMaps() { derivedTables().clear(); }

std::uint32_t computeFrameStackMap(MethodRecord* method, const std::uint8_t* ip, std::uint8_t* bitmap,
                                   bool topNative) {
  std::uint32_t depth = 0;
  if (int f = tryCompute(method, ip, bitmap, topNative, &depth)) vmFatalError(failureText(f));
  return depth;
}

bool computeFrameStackMapIfKnown(MethodRecord* method, const std::uint8_t* ip, std::uint8_t* bitmap, bool topNative,
                                 std::uint32_t* depth) {
  return tryCompute(method, ip, bitmap, topNative, depth) == OK;
}

std::uint32_t getStackMapEntry(MethodRecord* method, std::uint32_t* offset, std::uint8_t* bitmap, bool topNative) {
  State st;
  std::uint32_t at = 0;
  if (int f = loadEntry(method, *offset, topNative, st, &at)) vmFatalError(failureText(f));
  std::memcpy(bitmap, st.bits, kStackMapBitmapBytes);
  *offset = at;
  return st.s - method->frameSize;
}

void entryStateFromSignature(MethodRecord* method, std::uint8_t* bitmap) {
  State st;
  entryState(method, st);
  std::memcpy(bitmap, st.bits, kStackMapBitmapBytes);
}

bool frameStackMapsAvailable(MethodRecord* method) {
  if (hasStoredTable(method)) return true;
  return derivedFor(method).ok;
}

}  // namespace quor
