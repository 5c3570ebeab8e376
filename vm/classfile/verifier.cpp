// The single-pass verifier. A failure anywhere inside the pass throws a VerifyStop
// with its code, caught by verifyMethodCode; VM throwables raised by class loading
// (assignability tests load classes) pass through untouched.
#include "vm/classfile/verifier.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "vm/classfile/class_loader.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/rom/name_keys.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/classfile/stack_map_convert.h"

namespace quor {
namespace {

// Checks bytecode by running it on types instead of values, once from the first instruction to the
// last. verifyLoadedClass hands each method with code to verifyMethodCode, which fills the
// file-wide State s; methodPass then walks the code, and step applies each instruction's effect to
// the typed locals and stack. Where control can arrive from elsewhere, matchMap compares that
// state with the stored stack map or replaces it by the map. The helpers all work on s, so they
// need verifyMethodCode to have set it up. The maps must still be in their loaded form, so their
// conversion for the collector comes last.
struct VerifyStop {
  int code;
};
[[noreturn]] void fail(int code) { throw VerifyStop{code}; }

ClassRecord* wellKnownClass(std::uint32_t WellKnownClasses::*field) {
  return fromVmWord<ClassRecord>(wellKnownClasses()->*field);
}
std::uint16_t objectKey() { return wellKnownClass(&WellKnownClasses::object)->key; }
std::uint16_t throwableKey() { return wellKnownClass(&WellKnownClasses::throwable)->key; }
std::uint16_t stringKey() { return wellKnownClass(&WellKnownClasses::string)->key; }

bool isUninitialized(std::uint16_t t) { return t & kUninitializedBit; }
// Values below 256 are the VT_ codes and the primitive type characters, so a class key can serve
// directly as a verifier type.
bool isClassKey(std::uint16_t t) { return t >= 256 && !isUninitialized(t); }
bool isArrayKey(std::uint16_t t) { return isClassKey(t) && t >= 0x2000; }

// A class record the assignability tests can look at: loaded and linked.
ClassRecord* loadedClass(std::uint16_t key) {
  ClassRecord* c = classByKey(key);
  if (c && !c->isArray() && c->status == CLASS_RAW) loadClassWithSuperclasses(c);
  return c;
}

// Verifier types of a field type key (one or two slots).
int typesOfKey(std::uint16_t key, std::uint16_t* out) {
  // A long or double yields two types, first half then second half, and void yields none. An
  // object or array key is its own type.
  switch (key) {
    case 'I': case 'Z': case 'B': case 'C': case 'S': out[0] = VT_INT; return 1;
    case 'F': out[0] = VT_FLOAT; return 1;
    case 'J': out[0] = VT_LONG, out[1] = VT_LONG_2; return 2;
    case 'D': out[0] = VT_DOUBLE, out[1] = VT_DOUBLE_2; return 2;
    case 'V': return 0;
    default: out[0] = key; return 1;
  }
}

// The element type of an array key, or 0 when it is no reference array.
std::uint16_t elementOf(std::uint16_t arrayKey) {
  // Deep array keys do not carry their depth and base, so the element comes from the class record.
  // Shallow keys do: 8265 is 8192 + 'I', depth 1 with base 73, which is below 256 and gives 0,
  // while 8192 plus a class key gives back that class key.
  if (arrayKey >= kDeepArrayKey) {
    ArrayClassRecord* a = asArrayClass(classByKey(arrayKey));
    return fromVmWord<ClassRecord>(a->element)->key;
  }
  std::uint32_t depth = arrayDepthOfKey(arrayKey), base = arrayKey & kKeyBaseMask;
  if (depth == 1 && base < 256) return 0;
  if (depth == 1) return static_cast<std::uint16_t>(base);
  return static_cast<std::uint16_t>(arrayTypeKey(depth - 1, base));
}

std::uint16_t arrayOf(std::uint16_t key) {
  // The key is computed as long as one more dimension still fits a shallow key; beyond that the
  // array class itself has to be found or made.
  if (key < 0x2000 || (key < kDeepArrayKey && arrayDepthOfKey(key) < kMaxShallowArrayDepth)) {
    return static_cast<std::uint16_t>(arrayTypeKey(arrayDepthOfKey(key) + 1, key & kKeyBaseMask));
  }
  return getArrayClassOf(classByKey(key))->key;
}

// The level is counted before its element is looked at, so a primitive array at the bottom counts
// too: int[][] gives 1 for the outer array, 2 for int[], then stops on element 0.
std::uint32_t dimensionsOf(std::uint16_t key) {
  std::uint32_t n = 0;
  while (isArrayKey(key)) {
    ++n;
    std::uint16_t e = elementOf(key);
    if (!e) break;
    key = e;
  }
  return n;
}

// ---- the per-method state ----

struct State {
  MethodRecord* method;
  ClassRecord* clazz;
  ConstantPool* pool;
  const std::uint8_t* code;
  std::uint32_t codeLength, maxStack, frameSize;
  // One type per slot. A long or double fills two slots, its first half in the lower one and its
  // second half directly above.
  std::vector<std::uint16_t> locals, stack;
  // Number of live entries in stack; whatever lies at or above this index is left over from
  // earlier pops.
  std::uint32_t depth;
  // thisUninit stays true in a constructor until it has called a constructor of its own class or
  // its direct superclass; isInit tells whether the method is a constructor at all.
  bool thisUninit, isInit;
  std::uint16_t returnTypes[2];
  int returnWords;
  // Marks the offsets at which step met a new instruction; checkNewEntries reads it once the pass
  // is over.
  std::vector<bool> newAt;
  const std::uint32_t* maps;  // count, blocks, pcs
  std::uint32_t mapCount;
  HandlerTable* handlers;
};
State s;

// A read past the end gives 0, so an instruction cut off by the end of the code can still be
// stepped over; its length then carries pc beyond codeLength, which methodPass tests after its
// loop.
std::uint8_t u1(std::uint32_t pc) { return pc < s.codeLength ? s.code[pc] : 0; }
std::uint16_t u2(std::uint32_t pc) { return static_cast<std::uint16_t>(u1(pc) << 8 | u1(pc + 1)); }
std::int32_t s4(std::uint32_t pc) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(u2(pc)) << 16 | u2(pc + 2));
}

void push(std::uint16_t t) {
  if (s.depth >= s.maxStack) fail(VE_STACK_OVERFLOW);
  s.stack[s.depth++] = t;
}
// The first type goes in first, so the second half of a long ends up on top; popTypes runs
// backwards for the same reason.
void pushTypes(const std::uint16_t* t, int n) {
  for (int i = 0; i < n; ++i) push(t[i]);
}
// Returns the type that was really on the stack, not the expected one. Callers that pass
// VT_ANY_REF depend on this to learn the actual class or array.
std::uint16_t pop(std::uint16_t expected) {
  if (s.depth == 0) fail(VE_STACK_UNDERFLOW);
  std::uint16_t t = s.stack[--s.depth];
  if (!isAssignableType(t, expected)) fail(VE_STACK_BAD_TYPE);
  return t;
}
void popTypes(const std::uint16_t* t, int n) {
  for (int i = n - 1; i >= 0; --i) pop(t[i]);
}
void popPair(std::uint16_t first) { pop(first == VT_LONG ? VT_LONG_2 : VT_DOUBLE_2), pop(first); }
// For instructions that move exactly one slot: either half of a long or double is refused, since
// moving it alone would split the pair.
std::uint16_t popSingle() {
  if (s.depth == 0) fail(VE_STACK_UNDERFLOW);
  std::uint16_t t = s.stack[--s.depth];
  if (t == VT_TOP || t == VT_DOUBLE || t == VT_LONG || t == VT_DOUBLE_2 || t == VT_LONG_2) fail(VE_STACK_BAD_WORD);
  return t;
}
// Takes the upper slot of a two-slot group, which may be a second half. The depth must be at least
// 2 because callers go on to pop the lower slot with popNotSecond.
std::uint16_t popAny() {
  if (s.depth < 2) fail(VE_STACK_UNDERFLOW);
  return s.stack[--s.depth];
}
// Takes the lower slot of a two-slot group. A second half here means the group cuts through a
// pair: with a long and then an int on the stack, dup2 pops the int, meets VT_LONG_2 and fails.
std::uint16_t popNotSecond() {
  if (s.depth == 0) fail(VE_STACK_UNDERFLOW);
  std::uint16_t t = s.stack[--s.depth];
  if (t == VT_LONG_2 || t == VT_DOUBLE_2) fail(VE_STACK_BAD_TYPE);
  return t;
}

// Returns the slot's actual type, so that loading a reference keeps its precise class.
std::uint16_t readLocal(std::uint32_t i, std::uint16_t expected) {
  if (i >= s.frameSize) fail(VE_LOCALS_INDEX);
  if (!isAssignableType(s.locals[i], expected)) fail(VE_LOCALS_BAD_TYPE);
  return s.locals[i];
}
void readPair(std::uint32_t i, std::uint16_t first) {
  readLocal(i, first);
  readLocal(i + 1, first == VT_LONG ? VT_LONG_2 : VT_DOUBLE_2);
}
// Overwriting half of a pair leaves the other half unusable.
void breakPairsAround(std::uint32_t first, std::uint32_t last) {
  // Must run before the new types are stored, as it goes by the old ones. If slots 2 and 3 hold a
  // long, an int written to slot 3 turns slot 2 into VT_TOP, and one written to slot 2 does the
  // same to slot 3.
  std::uint16_t t = s.locals[first];
  if (t == VT_LONG_2 || t == VT_DOUBLE_2) {
    if (first == 0) fail(VE_LOCALS_PAIR_AT_0);
    s.locals[first - 1] = VT_TOP;
  }
  t = s.locals[last];
  if (t == VT_LONG || t == VT_DOUBLE) {
    if (last + 1 >= s.frameSize) fail(VE_LOCALS_INDEX);
    s.locals[last + 1] = VT_TOP;
  }
}
void writeLocal(std::uint32_t i, std::uint16_t t) {
  if (i >= s.frameSize) fail(VE_LOCALS_INDEX);
  breakPairsAround(i, i);
  s.locals[i] = t;
}
void writePair(std::uint32_t i, std::uint16_t first) {
  if (i + 1 >= s.frameSize) fail(VE_LOCALS_INDEX);
  breakPairsAround(i, i + 1);
  s.locals[i + 1] = first == VT_LONG ? VT_LONG_2 : VT_DOUBLE_2;
  s.locals[i] = first;
}

// ---- stack maps ----

const std::uint16_t* mapBlock(std::uint32_t k) { return fromVmWord<std::uint16_t>(s.maps[1 + k]); }
// With 3 maps, word 0 is the count, words 1 to 3 refer to the type blocks and words 4 to 6 are the
// offsets, so mapPc(0) reads word 1 + 3 + 0 = 4.
std::uint32_t mapPc(std::uint32_t k) { return s.maps[1 + s.mapCount + k]; }

// The binary search needs ascending offsets. That order is not tested up front: methodPass
// consumes the maps one after another as pc grows and fails on one that is out of order or
// repeated.
const std::uint16_t* findMap(std::uint32_t pc) {
  std::uint32_t lo = 0, hi = s.mapCount;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (mapPc(mid) == pc) return mapBlock(mid);
    if (mapPc(mid) < pc) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

// kCompare demands that the current state fits the map, kLoad replaces the state by the map, and
// kRequired makes a missing map a failure. Branches and handlers use compare and required, falling
// into a map uses compare and load, and code after a goto or return uses load and required.
constexpr int kCompare = 1, kLoad = 2, kRequired = 4;

// A block holds the local count, the local types, the stack count and the stack types. When a load
// fails midway the state is partly overwritten, so a caller must treat false as the end of the
// pass.
bool matchMap(const std::uint16_t* map, int mode) {
  if (!map) return !(mode & kRequired);
  std::uint32_t localCount = map[0];
  const std::uint16_t* localTypes = map + 1;
  std::uint32_t stackCount = map[1 + localCount];
  const std::uint16_t* stackTypes = map + 2 + localCount;
  bool hasThis = false;
  for (std::uint32_t i = 0; i < localCount; ++i) hasThis |= localTypes[i] == VT_UNINIT_THIS;
  for (std::uint32_t i = 0; i < stackCount; ++i) hasThis |= stackTypes[i] == VT_UNINIT_THIS;
  // While a constructor has not initialised this, a map that no longer mentions it would let the
  // code go on as if it had.
  if ((mode & kCompare) && s.isInit && s.thisUninit && !hasThis) return false;
  if ((mode & kCompare) && stackCount != s.depth) return false;
  auto slots = [&](std::vector<std::uint16_t>& state, const std::uint16_t* types, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
      // The map's type is what gets loaded, except that assigning a different class or array to an
      // interface makes isAssignableType put Object's key into out instead.
      std::uint16_t out = types[i];
      if ((mode & kCompare) && !isAssignableType(state[i], types[i], &out)) return false;
      if (mode & kLoad) state[i] = out;
    }
    return true;
  };
  if (!slots(s.locals, localTypes, localCount)) return false;
  if (mode & kLoad) {
    // Locals the map does not list become unusable: a map with 2 locals in a frame of 5 sets slots
    // 2 to 4 to VT_TOP.
    for (std::uint32_t i = localCount; i < s.frameSize; ++i) s.locals[i] = VT_TOP;
    s.depth = stackCount;
  }
  if (!slots(s.stack, stackTypes, stackCount)) return false;
  if ((mode & kLoad) && s.isInit) s.thisUninit = hasThis;
  return true;
}

// Runs after the instruction has popped its operands, since the map at the target describes the
// stack without them.
void checkBranch(std::uint32_t pc, std::int32_t target) {
  if (target < 0 || !matchMap(findMap(static_cast<std::uint32_t>(target)), kCompare | kRequired)) {
    fail(VE_TARGET_MAP);
  }
  // An uninitialised object is known only by the offset of its new instruction. If one survived a
  // jump backwards, the same new could run again and two different objects would share one type,
  // so that initialising one would seem to initialise both.
  if (static_cast<std::uint32_t>(target) < pc) {
    for (std::uint32_t i = 0; i < s.frameSize; ++i) {
      if (isUninitialized(s.locals[i])) fail(VE_BACK_BRANCH_UNINIT);
    }
    for (std::uint32_t i = 0; i < s.depth; ++i) {
      if (isUninitialized(s.stack[i])) fail(VE_BACK_BRANCH_UNINIT);
    }
  }
}

// ---- the constant pool ----

std::uint8_t tagAt(std::uint32_t index) {
  // Entry 0 is never a valid operand. The resolved bit is masked off so that callers see the same
  // tag before and after resolution.
  if (index == 0 || index >= s.pool->count) fail(VE_POOL_INDEX);
  return s.pool->tag(index) & ~CONSTANT_RESOLVED;
}
ClassRecord* classAt(std::uint32_t index) {
  if (tagAt(index) != CONSTANT_Class) fail(VE_EXPECT_CLASS);
  return fromVmWord<ClassRecord>(s.pool->entry(index));
}

// The low 16 bits of nameTypeKey are the name key and the high 16 bits the type key, for fields as
// well as methods.
struct MemberRef {
  ClassRecord* clazz;
  std::uint32_t nameTypeKey;
};
MemberRef memberAt(std::uint32_t index, bool field, int wrongTag) {
  std::uint8_t tag = tagAt(index);
  bool ok = field ? tag == CONSTANT_Fieldref : (tag == CONSTANT_Methodref || tag == CONSTANT_InterfaceMethodref);
  if (!ok) fail(wrongTag);
  std::uint32_t word = s.pool->entry(index);
  // A resolved entry refers to the field or method record, which supplies its own class and key.
  // An unresolved one packs two pool indexes: the word 0x00070003 names the class in entry 3 and
  // the name and type in entry 7.
  if (s.pool->tag(index) & CONSTANT_RESOLVED) {
    if (field) {
      FieldRecord* f = fromVmWord<FieldRecord>(word);
      return {f->clazz.get(), f->nameTypeKey};
    }
    MethodRecord* m = fromVmWord<MethodRecord>(word);
    return {m->clazz.get(), m->nameTypeKey};
  }
  return {fromVmWord<ClassRecord>(s.pool->entry(word & 0xFFFF)), s.pool->entry(word >> 16)};
}

bool samePackage(const ClassRecord* a, const ClassRecord* b) { return a->packageName.word == b->packageName.word; }

// Protected members of a superclass in another package may only be reached through
// the current class (or its subclasses), so the receiver is checked against it.
std::uint16_t receiverType(ClassRecord* referenced, std::uint32_t flags, ClassRecord* declaring) {
  // The stricter type applies only when all four conditions hold; without a known declaring class
  // the referenced class is enough.
  if ((flags & ACC_PROTECTED) && declaring && declaring != s.clazz && !samePackage(declaring, s.clazz) &&
      isSuperclassOrSelf(s.clazz, declaring)) {
    return s.clazz->key;
  }
  return referenced->key;
}
bool currentIsSubclassOf(ClassRecord* referenced) {
  // A raw class has to be loaded before the comparison, which follows superclass links.
  if (referenced->status == CLASS_RAW) loadClassWithSuperclasses(referenced);
  return isSuperclassOrSelf(s.clazz, referenced);
}

// keys needs room for 257 entries. The parameters come first and the return type last, so (IJ)V
// gives n = 3 with keys I, J, V; callers therefore loop over n - 1 parameters.
int signatureKeys(std::uint32_t typeKey, std::uint16_t* keys) {
  std::uint32_t length = 0;
  const char* compressed = keyToName(typeKey, &length);
  std::int32_t n =
      compressed ? expandMethodSignature(reinterpret_cast<const std::uint8_t*>(compressed), length, keys, 257) : -1;
  if (n < 1) fail(VE_METHOD_REF);
  return n;
}

bool insideAnyHandler(std::uint32_t pc) {
  if (!s.handlers) return false;
  for (std::uint32_t i = 0; i < s.handlers->count; ++i) {
    const HandlerEntry& h = s.handlers->entries[i];
    if (pc >= h.startPc && pc < h.endPc) return true;
  }
  return false;
}

// ---- instructions ----

void fieldInstruction(std::uint8_t op, std::uint32_t pc) {
  MemberRef ref = memberAt(u2(pc + 1), true, VE_FIELD_REF);
  std::uint16_t types[2];
  int n = typesOfKey(static_cast<std::uint16_t>(ref.nameTypeKey >> 16), types);
  auto popObject = [&] {
    ClassRecord* declaring = nullptr;
    std::uint32_t flags = 0;
    // The field is looked up only if the current class descends from the referenced one. Otherwise
    // declaring stays null and receiverType asks for the referenced class.
    if (ref.clazz == s.clazz || currentIsSubclassOf(ref.clazz)) {
      if (FieldRecord* f = lookupFieldByKey(ref.clazz, ref.nameTypeKey)) declaring = f->clazz.get(), flags = f->accessFlags;
    }
    pop(receiverType(ref.clazz, flags, declaring));
  };
  switch (op) {
    case 178: pushTypes(types, n); break;  // getstatic
    case 179: popTypes(types, n); break;   // putstatic
    case 180: popObject(), pushTypes(types, n); break;  // getfield
    default: {                                           // putfield
      // The value lies above the object, so it has to come off first.
      popTypes(types, n);
      // A constructor may store into fields its own class declares before it has called another
      // constructor. The slot is dropped by hand because popObject expects an initialised class
      // type and would refuse VT_UNINIT_THIS.
      if (s.depth && s.stack[s.depth - 1] == VT_UNINIT_THIS) {
        if (ref.clazz->status == CLASS_RAW) loadClassWithSuperclasses(ref.clazz);
        FieldRecord* f = lookupFieldByKey(ref.clazz, ref.nameTypeKey);
        if (!f || f->clazz.get() != s.clazz) fail(VE_PUTFIELD_UNINIT);
        --s.depth;
      } else {
        popObject();
      }
    }
  }
}

void invokeInstruction(std::uint8_t op, std::uint32_t pc) {
  MemberRef ref = memberAt(u2(pc + 1), false, VE_METHOD_REF);
  std::uint16_t keys[257];
  int n = signatureKeys(ref.nameTypeKey >> 16, keys);
  // Counts stack slots, not parameters: (IJ)V has 1 + 2 = 3. The count operand of invokeinterface
  // includes the receiver, so it must be 4 there.
  std::uint32_t argWords = 0;
  for (int i = 0; i + 1 < n; ++i) argWords += typeKeyWords(keys[i]);
  if (op == 185) {  // invokeinterface
    if (u1(pc + 3) != argWords + 1) fail(VE_INVOKEINTERFACE_COUNT);
    if (u1(pc + 4) != 0) fail(VE_INVOKEINTERFACE_ZERO);
  }
  // This one test covers all the arguments, which is why the loop below can lower the depth
  // without checking it.
  if (s.depth < argWords) fail(VE_ARGS_NOT_ENOUGH);
  // Goes from the last parameter to the first, and from the second half of a pair to the first,
  // since the last one pushed is on top. Index n - 1 is the return type and is left out.
  for (int i = n - 2; i >= 0; --i) {
    std::uint16_t types[2];
    int words = typesOfKey(keys[i], types);
    for (int w = words - 1; w >= 0; --w) {
      if (!isAssignableType(s.stack[--s.depth], types[w])) fail(VE_ARGS_BAD_TYPE);
    }
  }
  std::uint32_t nameLength = 0;
  const char* name = keyToName(ref.nameTypeKey & 0xFFFF, &nameLength);
  // A name starting with '<' is allowed only for <init> called by invokespecial, so <clinit>
  // cannot be called at all.
  bool isInitCall = name && nameLength > 0 && name[0] == '<';
  if (isInitCall && !(op == 183 && nameLength == 6 && std::string_view(name, 6) == "<init>")) {
    fail(VE_BAD_INIT_CALL);
  }
  if (op != 184) {
    if (isInitCall) {
      if (s.depth == 0) fail(VE_ARGS_NOT_ENOUGH);
      std::uint16_t receiver = s.stack[--s.depth];
      std::uint16_t initialized;
      if (isUninitialized(receiver)) {
        // The receiver's type carries the offset of the new that made it. Reading that instruction
        // again gives the class, and the constructor must belong to exactly this class, not to a
        // superclass.
        std::uint32_t newPc = pcOfUninitialized(receiver);
        if (newPc + 3 > s.codeLength || s.code[newPc] != 187) fail(VE_INIT_BAD_NEW);
        ClassRecord* made = classAt(u2(newPc + 1));
        if (made != ref.clazz) fail(VE_CONSTRUCTOR);
        initialized = made->key;
      } else if (receiver == VT_UNINIT_THIS) {
        // A constructor initialises this through its own class or its direct superclass:
        // calling a further ancestor's <init> would skip the superclass's constructor.
        bool selfOrSuper = ref.clazz == s.clazz || ref.clazz == s.clazz->superclass.get();
        // A call covered by an exception range is refused, so no handler in this method can catch
        // an exception from that constructor and go on with a half-built this.
        if (!selfOrSuper || !s.thisUninit || insideAnyHandler(pc)) fail(VE_CONSTRUCTOR);
        s.thisUninit = false;
        initialized = s.clazz->key;
      } else {
        fail(VE_INIT_INITIALIZED);
      }
      // Copies made by dup or kept in locals are the same object, so each slot with this type
      // changes at once. Otherwise the usual new, dup, invokespecial sequence would leave an
      // uninitialised copy behind.
      for (std::uint32_t i = 0; i < s.depth; ++i) {
        if (s.stack[i] == receiver) s.stack[i] = initialized;
      }
      for (std::uint32_t i = 0; i < s.frameSize; ++i) {
        if (s.locals[i] == receiver) s.locals[i] = initialized;
      }
    } else {
      // Apart from constructors, invokespecial may only name the current class or one of its
      // ancestors.
      if (op == 183 && !currentIsSubclassOf(ref.clazz)) fail(VE_INVOKESPECIAL);
      std::uint16_t expected = ref.clazz->key;
      if (op != 185 && currentIsSubclassOf(ref.clazz)) {
        if (MethodRecord* m = lookupMethodByKey(ref.clazz, ref.nameTypeKey, s.clazz)) {
          expected = receiverType(ref.clazz, m->accessFlags, m->clazz.get());
        }
      }
      if (s.depth == 0) fail(VE_ARGS_NOT_ENOUGH);
      if (!isAssignableType(s.stack[--s.depth], expected)) fail(VE_ARGS_BAD_TYPE);
    }
  }
  std::uint16_t types[2];
  pushTypes(types, typesOfKey(keys[n - 1], types));
}

void returnValue(std::uint16_t first) {
  if (s.returnWords == 0) fail(VE_RETURN_VOID_VALUE);
  if (first == VT_LONG || first == VT_DOUBLE) {
    popPair(first);
  } else {
    // Popping as Object turns away uninitialised objects, which VT_ANY_REF would let through. The
    // actual type then replaces the placeholder for the comparison with the declared return type.
    std::uint16_t t = pop(first == VT_ANY_REF ? objectKey() : first);
    if (first == VT_ANY_REF) first = t;
  }
  if (!isAssignableType(first, s.returnTypes[0])) fail(VE_RETURN_TYPE);
}

// Indexed by the type operand of newarray. Each value is 8192 plus the element's type character:
// entry 10, for int, is 8192 + 73 = 8265.
constexpr std::uint16_t kPrimitiveArrays[12] = {0, 0, 0, 0, 8282, 8259, 8262, 8260, 8258, 8275, 8265, 8266};

// Applies the instruction at pc; -> its length. fallsThrough gets whether the next
// instruction can be reached from it.
std::uint32_t step(std::uint32_t pc, bool* fallsThrough) {
  *fallsThrough = true;
  std::uint8_t op = s.code[pc];
  // Pops one value and pushes one, handling both halves of a long or double; 0 on either side
  // means nothing is popped or pushed.
  auto one = [&](std::uint16_t popped, std::uint16_t pushed) {
    if (popped == VT_LONG || popped == VT_DOUBLE) popPair(popped);
    else if (popped) pop(popped);
    if (pushed == VT_LONG || pushed == VT_DOUBLE) push(pushed), push(pushed == VT_LONG ? VT_LONG_2 : VT_DOUBLE_2);
    else if (pushed) push(pushed);
  };
  // byte[] and boolean[] share baload and bastore, so those two take either array;
  // the other primitive arrays are popped as their exact type.
  auto popArray = [&](std::uint16_t arrayType, int wrong) {
    if (arrayType != 8258) return void(pop(arrayType));
    std::uint16_t a = pop(VT_ANY_REF);
    if (a != VT_NULL && a != 8258 && a != 8282) fail(wrong);
  };
  auto arrayLoad = [&](std::uint16_t arrayType, std::uint16_t pushed, int wrong) {
    pop(VT_INT);
    popArray(arrayType, wrong);
    one(0, pushed);
  };
  auto arrayStore = [&](std::uint16_t value, std::uint16_t arrayType, int wrong) {
    one(value, 0);
    pop(VT_INT);
    popArray(arrayType, wrong);
  };
  // The key of Object[], against which aaload and aastore test their array operand.
  std::uint16_t objectArray = static_cast<std::uint16_t>(objectKey() + 8192);
  if (op <= 15) {
    static constexpr std::uint16_t kConst[16] = {0, VT_NULL, 1, 1, 1, 1, 1, 1, 1, 4, 4, 2, 2, 2, 3, 3};
    if (op) one(0, kConst[op]);
    return 1;
  }
  if (op >= 21 && op <= 45) {  // loads
    // Opcodes 21 to 25 carry an index operand; 26 to 45 come in groups of four per type. For 44,
    // 18 % 4 = 2 is the local and 18 / 4 = 4 selects VT_ANY_REF.
    std::uint32_t index = op <= 25 ? u1(pc + 1) : (op - 26) % 4;
    std::uint32_t kind = op <= 25 ? op - 21 : (op - 26) / 4;
    static constexpr std::uint16_t kKind[5] = {VT_INT, VT_LONG, VT_FLOAT, VT_DOUBLE, VT_ANY_REF};
    std::uint16_t t = kKind[kind];
    if (t == VT_LONG || t == VT_DOUBLE) readPair(index, t), one(0, t);
    else { std::uint16_t v = readLocal(index, t); push(t == VT_ANY_REF ? v : t); }
    return op <= 25 ? 2 : 1;
  }
  if (op >= 54 && op <= 78) {  // stores
    std::uint32_t index = op <= 58 ? u1(pc + 1) : (op - 59) % 4;
    std::uint32_t kind = op <= 58 ? op - 54 : (op - 59) / 4;
    static constexpr std::uint16_t kKind[5] = {VT_INT, VT_LONG, VT_FLOAT, VT_DOUBLE, VT_ANY_REF};
    std::uint16_t t = kKind[kind];
    // Both branches store the popped type; for references that is the actual class, so a later
    // load gets it back unchanged.
    if (t == VT_LONG || t == VT_DOUBLE) popPair(t), writePair(index, t);
    else writeLocal(index, pop(t));
    return op <= 58 ? 2 : 1;
  }
  if (op >= 96 && op <= 131) {  // arithmetic
    static constexpr std::uint16_t kKind[4] = {VT_INT, VT_LONG, VT_FLOAT, VT_DOUBLE};
    std::uint16_t t;
    if (op <= 115) t = kKind[(op - 96) % 4];
    else if (op <= 119) t = kKind[op - 116];
    else if (op <= 125) t = kKind[(op - 120) % 2];
    else t = kKind[(op - 126) % 2];
    // Negation takes one operand. Shifts take an int count from the top whatever they shift: 121
    // selects kKind[1], a long under an int. The rest take two operands of the same type.
    if (op >= 116 && op <= 119) {
      one(t, t);
    } else if (op >= 120 && op <= 125) {
      pop(VT_INT), one(t, t);
    } else {
      one(t, 0), one(t, t);
    }
    return 1;
  }
  if (op >= 133 && op <= 147) {  // conversions
    // The two tables are read in parallel: opcode 143 uses index 10 and turns 3, a double, into 4,
    // a long.
    static constexpr std::uint16_t kFrom[15] = {1, 1, 1, 4, 4, 4, 2, 2, 2, 3, 3, 3, 1, 1, 1};
    static constexpr std::uint16_t kTo[15] = {4, 2, 3, 1, 2, 3, 1, 4, 3, 1, 4, 2, 1, 1, 1};
    one(kFrom[op - 133], kTo[op - 133]);
    return 1;
  }
  if (op >= 153 && op <= 166) {  // conditional branches
    if (op <= 158) pop(VT_INT);
    else if (op <= 164) pop(VT_INT), pop(VT_INT);
    else pop(VT_ANY_REF), pop(VT_ANY_REF);
    // The offset is a signed 16-bit distance from the opcode itself, not from the next
    // instruction.
    checkBranch(pc, static_cast<std::int32_t>(pc) + static_cast<std::int16_t>(u2(pc + 1)));
    return 3;
  }
  switch (op) {
    case 16: push(VT_INT); return 2;
    case 17: push(VT_INT); return 3;
    case 18: case 19: {  // ldc, ldc_w
      std::uint32_t index = op == 18 ? u1(pc + 1) : u2(pc + 1);
      std::uint8_t tag = tagAt(index);
      if (tag == CONSTANT_Integer) push(VT_INT);
      else if (tag == CONSTANT_Float) push(VT_FLOAT);
      else if (tag == CONSTANT_String) push(stringKey());
      else fail(VE_BAD_LDC);
      return op == 18 ? 2 : 3;
    }
    case 20: {  // ldc2_w
      std::uint8_t tag = tagAt(u2(pc + 1));
      if (tag == CONSTANT_Long) one(0, VT_LONG);
      else if (tag == CONSTANT_Double) one(0, VT_DOUBLE);
      else fail(VE_BAD_LDC);
      return 3;
    }
    case 46: arrayLoad(8265, VT_INT, VE_BALOAD); return 1;
    case 47: arrayLoad(8266, VT_LONG, VE_BALOAD); return 1;
    case 48: arrayLoad(8262, VT_FLOAT, VE_BALOAD); return 1;
    case 49: arrayLoad(8260, VT_DOUBLE, VE_BALOAD); return 1;
    case 50: {  // aaload
      pop(VT_INT);
      std::uint16_t a = pop(VT_ANY_REF);
      if (!isAssignableType(a, objectArray)) fail(VE_AALOAD);
      // Loading from a null array cannot yield an element, so null is the closest type. Otherwise
      // one dimension is removed: an int[][] gives int[].
      push(a == VT_NULL ? static_cast<std::uint16_t>(VT_NULL) : elementOf(a));
      return 1;
    }
    case 51: arrayLoad(8258, VT_INT, VE_BALOAD); return 1;
    case 52: arrayLoad(8259, VT_INT, VE_BALOAD); return 1;
    case 53: arrayLoad(8275, VT_INT, VE_BALOAD); return 1;
    case 79: arrayStore(VT_INT, 8265, VE_BASTORE); return 1;
    case 80: arrayStore(VT_LONG, 8266, VE_BASTORE); return 1;
    case 81: arrayStore(VT_FLOAT, 8262, VE_BASTORE); return 1;
    case 82: arrayStore(VT_DOUBLE, 8260, VE_BASTORE); return 1;
    case 83: {  // aastore
      std::uint16_t value = pop(VT_ANY_REF);
      pop(VT_INT);
      std::uint16_t a = pop(VT_ANY_REF);
      if (!isAssignableType(a, objectArray)) fail(VE_AASTORE);
      if (a != VT_NULL) {
        std::uint16_t element = elementOf(a);
        // Element types are compared only when an array is involved. An Integer stored into a
        // String[] passes here, and aastore raises ArrayStoreException when it runs.
        if ((isArrayKey(element) || isArrayKey(value)) && !isAssignableType(value, element)) fail(VE_AASTORE);
      }
      return 1;
    }
    case 84: arrayStore(VT_INT, 8258, VE_BASTORE); return 1;
    case 85: arrayStore(VT_INT, 8259, VE_BASTORE); return 1;
    case 86: arrayStore(VT_INT, 8275, VE_BASTORE); return 1;
    case 87: popSingle(); return 1;
    case 88: popAny(), popNotSecond(); return 1;
    case 89: { std::uint16_t t = popSingle(); push(t), push(t); return 1; }
    case 90: { std::uint16_t t = popSingle(), u = popSingle(); push(t), push(u), push(t); return 1; }
    case 91: {
      // u and v may be two single values or the halves of one pair: long, int becomes int, long,
      // int. popNotSecond refuses a v that would split a pair.
      std::uint16_t t = popSingle(), u = popAny(), v = popNotSecond();
      push(t), push(v), push(u), push(t);
      return 1;
    }
    case 92: { std::uint16_t t = popAny(), u = popNotSecond(); push(u), push(t), push(u), push(t); return 1; }
    case 93: {
      std::uint16_t t = popAny(), u = popNotSecond(), v = popSingle();
      push(u), push(t), push(v), push(u), push(t);
      return 1;
    }
    case 94: {
      // t and u form the upper group, v and w the lower one. Each group may be a pair or two
      // single values, and the upper one is put back on both sides of the lower.
      std::uint16_t t = popAny(), u = popNotSecond(), v = popAny(), w = popNotSecond();
      push(u), push(t), push(w), push(v), push(u), push(t);
      return 1;
    }
    case 95: { std::uint16_t t = popSingle(), u = popSingle(); push(t), push(u); return 1; }
    case 132: readLocal(u1(pc + 1), VT_INT), writeLocal(u1(pc + 1), VT_INT); return 3;
    case 148: one(VT_LONG, 0), one(VT_LONG, VT_INT); return 1;
    case 149: case 150: one(VT_FLOAT, 0), one(VT_FLOAT, VT_INT); return 1;
    case 151: case 152: one(VT_DOUBLE, 0), one(VT_DOUBLE, VT_INT); return 1;
    case 167: case 200: {  // goto, goto_w
      std::int32_t offset = op == 167 ? static_cast<std::int16_t>(u2(pc + 1)) : s4(pc + 1);
      checkBranch(pc, static_cast<std::int32_t>(pc) + offset);
      *fallsThrough = false;
      return op == 167 ? 3 : 5;
    }
    case 170: case 171: {  // tableswitch, lookupswitch
      pop(VT_INT);
      // The operands start at the next multiple of 4 counted from the start of the code: for pc 5,
      // (5 + 4) & ~3 = 8, so bytes 6 and 7 are padding.
      std::uint32_t at = (pc + 4) & ~3u;
      std::int32_t defaultOffset = s4(at);
      std::uint32_t end;
      std::vector<std::int32_t> offsets{defaultOffset};
      if (op == 170) {
        std::int32_t low = s4(at + 4), high = s4(at + 8);
        // The difference is taken in 64 bits because a very low and a very high bound would
        // overflow 32. The limit also bounds the table size computed next.
        if (low > high || static_cast<std::int64_t>(high) - low > 65535) fail(VE_BAD_INSTRUCTION);
        end = at + 12 + 4 * static_cast<std::uint32_t>(high - low + 1);
        if (end >= s.codeLength) fail(VE_BAD_INSTRUCTION);
        for (std::uint32_t k = 0; k <= static_cast<std::uint32_t>(high - low); ++k) offsets.push_back(s4(at + 12 + 4 * k));
      } else {
        std::int32_t pairs = s4(at + 4);
        if (pairs < 0 || pairs > 65535) fail(VE_BAD_INSTRUCTION);
        end = at + 8 + 8 * static_cast<std::uint32_t>(pairs);
        if (end >= s.codeLength) fail(VE_BAD_INSTRUCTION);
        for (std::int32_t k = 0; k < pairs; ++k) {
          // Match values must strictly ascend, which also rules out duplicates.
          if (k > 0 && s4(at + 8 + 8 * k) <= s4(at + 8 + 8 * (k - 1))) fail(VE_LOOKUPSWITCH_ORDER);
          offsets.push_back(s4(at + 12 + 8 * k));
        }
      }
      // Each target, the default included, is matched against the same state, the one left after
      // the selector was popped.
      for (std::int32_t offset : offsets) checkBranch(pc, static_cast<std::int32_t>(pc) + offset);
      *fallsThrough = false;
      return end - pc;
    }
    case 172: returnValue(VT_INT), *fallsThrough = false; return 1;
    case 173: returnValue(VT_LONG), *fallsThrough = false; return 1;
    case 174: returnValue(VT_FLOAT), *fallsThrough = false; return 1;
    case 175: returnValue(VT_DOUBLE), *fallsThrough = false; return 1;
    case 176: returnValue(VT_ANY_REF), *fallsThrough = false; return 1;
    case 177:
      if (s.returnWords != 0) fail(VE_RETURN_NOT_VOID);
      // A constructor cannot return before this has been initialised.
      if (s.isInit && s.thisUninit) fail(VE_RETURN_UNINIT_THIS);
      *fallsThrough = false;
      return 1;
    case 178: case 179: case 180: case 181: fieldInstruction(op, pc); return 3;
    case 182: case 183: case 184: invokeInstruction(op, pc); return 3;
    case 185: invokeInstruction(op, pc); return 5;
    case 187: {  // new
      ClassRecord* c = classAt(u2(pc + 1));
      if (c->isArray() || c->key >= 0x2000) fail(VE_EXPECT_CLASS);
      // The pushed type encodes this offset. invokeInstruction uses it to find the class again,
      // and checkNewEntries to confirm that a map's uninitialised types point at a real new.
      push(uninitializedTypeAt(pc));
      s.newAt[pc] = true;
      return 3;
    }
    case 188: {  // newarray
      std::uint8_t type = u1(pc + 1);
      // The range test has to come before the lookup, since kPrimitiveArrays has just 12 entries.
      if (type < T_BOOLEAN || type > T_LONG) fail(VE_BAD_INSTRUCTION);
      pop(VT_INT), push(kPrimitiveArrays[type]);
      return 2;
    }
    case 189: {  // anewarray
      ClassRecord* c = classAt(u2(pc + 1));
      pop(VT_INT), push(arrayOf(c->key));
      return 3;
    }
    case 190: {
      std::uint16_t a = pop(VT_ANY_REF);
      if (a != VT_NULL && !isArrayKey(a)) fail(VE_ARRAYLENGTH);
      push(VT_INT);
      return 1;
    }
    case 191: pop(throwableKey()), *fallsThrough = false; return 1;
    // The result has the class from the pool whatever was popped; popping as Object keeps
    // uninitialised objects out.
    case 192: { ClassRecord* c = classAt(u2(pc + 1)); pop(objectKey()), push(c->key); return 3; }
    case 193: classAt(u2(pc + 1)), pop(objectKey()), push(VT_INT); return 3;
    case 194: case 195: pop(objectKey()); return 1;
    case 196: {  // wide
      std::uint8_t widened = u1(pc + 1);
      // Widened forms use a 16-bit local index. Loads and stores are 4 bytes long, and iinc is 6
      // because its constant is widened too.
      std::uint32_t index = u2(pc + 2);
      static constexpr std::uint16_t kKind[5] = {VT_INT, VT_LONG, VT_FLOAT, VT_DOUBLE, VT_ANY_REF};
      if (widened >= 21 && widened <= 25) {
        std::uint16_t t = kKind[widened - 21];
        if (t == VT_LONG || t == VT_DOUBLE) readPair(index, t), one(0, t);
        else { std::uint16_t v = readLocal(index, t); push(t == VT_ANY_REF ? v : t); }
        return 4;
      }
      if (widened >= 54 && widened <= 58) {
        std::uint16_t t = kKind[widened - 54];
        if (t == VT_LONG || t == VT_DOUBLE) popPair(t), writePair(index, t);
        else writeLocal(index, pop(t));
        return 4;
      }
      if (widened == 132) {
        readLocal(index, VT_INT), writeLocal(index, VT_INT);
        return 6;
      }
      fail(VE_BAD_INSTRUCTION);
    }
    case 197: {  // multianewarray
      ClassRecord* c = classAt(u2(pc + 1));
      std::uint32_t dims = u1(pc + 3);
      // The instruction may create fewer dimensions than the class has, but not more: with
      // int[][], 1 or 2 pass and 3 fails. The result is the full class either way.
      if (dims == 0 || dimensionsOf(c->key) < dims) fail(VE_MULTIANEWARRAY);
      for (std::uint32_t k = 0; k < dims; ++k) pop(VT_INT);
      push(c->key);
      return 4;
    }
    case 198: case 199:
      pop(VT_ANY_REF);
      checkBranch(pc, static_cast<std::int32_t>(pc) + static_cast<std::int16_t>(u2(pc + 1)));
      return 3;
    default: fail(VE_BAD_INSTRUCTION);  // jsr, ret, jsr_w, 186, 0xCA and above
  }
}

// The search starts at the superclass, so the method's own record is not found in its place.
void checkNoFinalOverride() {
  if (s.method->accessFlags & ACC_STATIC) return;
  ClassRecord* super = s.clazz->superclass.get();
  if (!super) return;
  MethodRecord* m = lookupMethodByKey(super, s.method->nameTypeKey, s.clazz);
  if (m && (m->accessFlags & ACC_FINAL)) fail(VE_FINAL_OVERRIDE);
}

void checkHandlerTypes() {
  if (!s.handlers) return;
  for (std::uint32_t i = 0; i < s.handlers->count; ++i) {
    std::uint16_t type = s.handlers->entries[i].catchType;
    // catchType is a pool index; 0 stands for a handler that catches everything and has no class
    // to check.
    if (type && !isAssignableType(classAt(type)->key, throwableKey())) fail(VE_EXPECT_THROWABLE);
  }
}

// Lays out the arguments as the caller leaves them. An instance method of type (IJ)V gets its
// class in slot 0, the int in 1 and the long in 2 and 3; later slots keep VT_TOP. It also sets the
// return types that returnValue needs.
void initialLocals() {
  std::uint16_t keys[257];
  int n = signatureKeys(s.method->typeKey(), keys);
  std::uint32_t slot = 0;
  auto put = [&](std::uint16_t t) {
    if (slot >= s.frameSize) fail(VE_LOCALS_INDEX);
    s.locals[slot++] = t;
  };
  std::uint32_t nameLength = 0;
  const char* name = keyToName(s.method->nameKey(), &nameLength);
  s.isInit = name && std::string_view(name, nameLength) == "<init>";
  if (!(s.method->accessFlags & ACC_STATIC)) {
    // Object has no superclass constructor to call, so this counts as initialised there from the
    // start.
    if (s.isInit && s.clazz->key != objectKey()) put(VT_UNINIT_THIS), s.thisUninit = true;
    else put(s.clazz->key);
  }
  for (int i = 0; i + 1 < n; ++i) {
    std::uint16_t types[2];
    int words = typesOfKey(keys[i], types);
    for (int w = 0; w < words; ++w) put(types[w]);
  }
  s.returnWords = typesOfKey(keys[n - 1], s.returnTypes);
}

void methodPass() {
  if (s.clazz->key != objectKey()) checkNoFinalOverride();
  checkHandlerTypes();
  initialLocals();
  std::uint32_t pc = 0, nextMap = 0;
  bool fallsThrough = true;
  while (pc < s.codeLength) {
    // A map whose offset has been passed without being met lies inside an instruction or is out of
    // order.
    if (nextMap < s.mapCount && mapPc(nextMap) < pc) fail(VE_MAP_ORDER);
    if (nextMap < s.mapCount && mapPc(nextMap) == pc) {
      // After a goto, return or throw there is no state to compare, so the map alone defines the
      // next one. Without a map at that point the code could not be typed, and the pass fails
      // below.
      if (!matchMap(mapBlock(nextMap), fallsThrough ? (kCompare | kLoad) : (kLoad | kRequired))) {
        fail(VE_SEQUENTIAL_MAP);
      }
      ++nextMap;
    } else if (!fallsThrough) {
      fail(VE_SEQUENTIAL_MAP);
    }
    if (s.handlers) {
      for (std::uint32_t i = 0; i < s.handlers->count; ++i) {
        const HandlerEntry& h = s.handlers->entries[i];
        if (pc < h.startPc || pc >= h.endPc) continue;
        // Matching a handler puts a different stack in place for a moment, so the live part is
        // copied here and restored afterwards. The locals stay as they are, because a handler sees
        // them as they were when the exception struck.
        std::vector<std::uint16_t> saved(s.stack.begin(), s.stack.begin() + s.depth);
        std::uint32_t savedDepth = s.depth;
        // The thrown object replaces the whole stack, whatever max_stack says.
        s.stack[0] = h.catchType ? classAt(h.catchType)->key : throwableKey();
        s.depth = 1;
        // Done ahead of each covered instruction, so the handler's map has to fit the locals at
        // every one of these points, not just at the start of the range.
        if (!matchMap(findMap(h.handlerPc), kCompare | kRequired)) fail(VE_TARGET_MAP);
        std::copy(saved.begin(), saved.end(), s.stack.begin());
        s.depth = savedDepth;
      }
    }
    std::uint32_t length = step(pc, &fallsThrough);
    // A range may not begin or end in the middle of an instruction. For one of length 3 at pc 10,
    // a border at 11 or 12 fails, while 10 and 13 are fine.
    if (s.handlers && length > 1) {
      for (std::uint32_t i = 0; i < s.handlers->count; ++i) {
        const HandlerEntry& h = s.handlers->entries[i];
        if ((h.startPc > pc && h.startPc < pc + length) || (h.endPc > pc && h.endPc < pc + length)) {
          fail(VE_HANDLER_INSIDE);
        }
      }
    }
    pc += length;
  }
  // Maps left over here have offsets at or beyond the end of the code.
  if (nextMap != s.mapCount) fail(VE_MAP_ORDER);
  if (pc > s.codeLength) fail(VE_PAST_END);
  if (fallsThrough) fail(VE_FALL_OFF_END);
}

// Runs after the pass because only then is newAt complete; a map may name a new instruction that
// comes later in the code.
void checkNewEntries() {
  for (std::uint32_t k = 0; k < s.mapCount; ++k) {
    const std::uint16_t* map = mapBlock(k);
    // Locals, stack count and stack are scanned as one run. With 3 locals and 2 stack entries,
    // count is 6, index 4 is the stack count to skip, and 5 and 6 are the stack types.
    std::uint32_t count = map[0] + map[1 + map[0]] + 1;
    for (std::uint32_t i = 1; i <= count; ++i) {
      if (i == 1u + map[0]) continue;  // the stack count
      if (!isUninitialized(map[i])) continue;
      std::uint32_t pc = pcOfUninitialized(map[i]);
      if (pc >= s.codeLength || !s.newAt[pc]) fail(VE_MAP_NEW);
    }
  }
}

}  // namespace

bool isAssignableType(std::uint16_t from, std::uint16_t to, std::uint16_t* out) {
  if (out) *out = to;
  if (from == to || to == VT_TOP) return true;
  if (to == VT_ANY_REF) return from == VT_NULL || from == VT_UNINIT_THIS || from >= 256;
  // Order matters here: an uninitialised type has already had its chance to match itself, VT_TOP
  // or VT_ANY_REF, and fits nothing else.
  if (isUninitialized(from) || isUninitialized(to)) return false;
  if (from == VT_NULL && to >= 256) return true;
  // What is left below 256 are primitive types and halves of pairs, which match only themselves.
  if (from < 256 || to < 256) return false;
  ClassRecord* target = loadedClass(to);
  if (!target) return false;
  // Any class or array passes as an interface; whether it implements it is not decided here. The
  // caller gets Object as the resulting type, so nothing later relies on the interface.
  if (target->isInterface()) {
    if (out) *out = objectKey();
    return true;
  }
  ClassRecord* source = loadedClass(from);
  return source && isAssignableClass(source, target);
}

// Returns 0 when the method passes and the failure code otherwise. Only VerifyStop is caught, so a
// throwable from class loading leaves through here, and the next call starts from a fresh State.
int verifyMethodCode(MethodRecord* method) {
  s = State{};
  s.method = method;
  s.clazz = method->clazz.get();
  s.pool = s.clazz->constantPool.get();
  s.code = fromVmWord<std::uint8_t>(method->code);
  s.codeLength = method->codeLength;
  s.maxStack = method->maxStack;
  s.frameSize = method->frameSize;
  s.locals.assign(s.frameSize, VT_TOP);
  // One slot exists even with a max_stack of 0, because methodPass writes the thrown object's type
  // to stack[0] for a handler.
  s.stack.assign(s.maxStack ? s.maxStack : 1, VT_TOP);
  s.newAt.assign(s.codeLength, false);
  s.handlers = method->handlers ? fromVmWord<HandlerTable>(method->handlers) : nullptr;
  // A method without maps is given a table of count 0, so no other code has to test for null. Any
  // branch in it then fails for lack of a target map.
  static const std::uint32_t kNoMaps[1] = {0};
  s.maps = method->stackMaps ? fromVmWord<std::uint32_t>(method->stackMaps) : kNoMaps;
  s.mapCount = s.maps[0];
  try {
    methodPass();
    checkNewEntries();
  } catch (const VerifyStop& stop) {
    return stop.code;
  }
  return 0;
}

// With prechecked the methods are not examined, but their maps are still converted. Otherwise
// checking stops at the first method that fails, and its code decides the fate of the whole class.
void verifyLoadedClass(ClassRecord* clazz, bool prechecked) {
  MethodTable* table = clazz->methodTable ? fromVmWord<MethodTable>(clazz->methodTable) : nullptr;
  int result = 0;
  if (table && !prechecked) {
    MethodRecord* custom = runCustomCodeMethod();
    for (std::uint32_t i = 0; i < table->count && !result; ++i) {
      MethodRecord* m = &table->methods[i];
      // Methods without bytecode have nothing to check, and the one from runCustomCodeMethod is
      // exempt.
      if (m == custom || (m->accessFlags & (ACC_NATIVE | ACC_ABSTRACT)) || !m->code) continue;
      result = verifyMethodCode(m);
    }
  }
  // A failed class never runs, so its maps are dropped; a verified one's maps are
  // only needed by the collector from now on.
  for (std::uint32_t i = 0; table && i < table->count; ++i) {
    MethodRecord* m = &table->methods[i];
    if (!m->stackMaps) continue;
    if (result) m->stackMaps = 0;
    else compressStackMaps(m);
  }
  if (!result) {
    clazz->status = CLASS_VERIFIED;
    return;
  }
  // The status is set before the error is raised, so the class is already marked as failed when
  // the throwable leaves.
  clazz->status = CLASS_ERROR;
  char name[512];
  getClassNameBuffer(clazz, name, sizeof name);
  throwWithMessage("java/lang/VerifyError", name);
}

// Only kept here for others to read; verifyLoadedClass goes by its prechecked argument, not by
// this value.
static std::int32_t precheckSwitch = 0;

void setPrecheckSwitch(std::int32_t value) { precheckSwitch = value; }
std::int32_t getPrecheckSwitch() { return precheckSwitch; }

}  // namespace quor
