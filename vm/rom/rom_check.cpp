// ROM image invariants (see rom_check.h).
#include "vm/rom/rom_check.h"

#include <cstring>
#include <set>
#include <string>

#include "vm/rom/name_keys.h"

namespace quor {

namespace {

// Walks the tables of a linked ROM image and collects a message for each broken rule it meets.
// romCheckImage builds a temporary Checker and calls run, which tests the magic and then the
// tables in turn. checkNames must come before checkClasses, because it fills names_, which
// checkPool consults. checkClasses drives the per-class work: arrays go to checkArray, other
// classes through pool, methods and fields. A failed test is recorded by fail and the walk goes
// on, so one run can report many problems.
class Checker {
 public:
  explicit Checker(const RomImage& image) : image_(image) {}

  std::vector<std::string> run() {
    // Everything after this follows addresses held in the image, so with a wrong magic the run
    // stops with that single message instead of reading through meaningless words.
    if (image_.magic != kRomImageMagic) {
      fail("bad image magic");
      return problems_;
    }
    checkNames();
    checkStrings();
    checkClasses();
    checkStatics();
    checkWellKnown();
    checkCustomCode();
    return problems_;
  }

 private:
  template <typename T>
  T* at(std::uint32_t word) const { return fromVmWord<T>(word); }
  void fail(const std::string& what) { problems_.push_back(what); }
  bool inRange(std::uint32_t a, std::uint32_t start, std::uint32_t end) const { return a >= start && a < end; }
  std::string nameOf(const ClassRecord* c) const {
    std::string n;
    if (c->packageName) n.append(c->packageName->bytes, c->packageName->length).push_back('/');
    return n.append(c->baseName->bytes, c->baseName->length);
  }

  // Keys encode the position in a chain: the last entry of bucket b has key b + bucketCount and
  // each entry before it has bucketCount more. With 256 buckets, a three-entry chain in bucket 5
  // must hold 773, 517 and 261 in that order; the last leaves expected at 5, which is b.
  void checkNames() {
    auto* table = at<NameTable>(image_.nameTable);
    if (table->bucketCount != kNameTableBuckets) fail("name table: bucket count is not 256");
    std::uint32_t count = 0;
    for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
      std::uint32_t expected = 0;
      for (NameEntry* e = at<NameEntry>(table->buckets[b]); e; e = e->next.get(), ++count) {
        names_.insert(toVmWord(e));
        if (bucketOf(nameHash(e->bytes, e->length), table->bucketCount) != b)
          fail("name table: entry '" + std::string(e->bytes, e->length) + "' in the wrong bucket");
        if (e->key % table->bucketCount != b) fail("name table: key " + std::to_string(e->key) + " not in its bucket");
        if (expected && e->key != expected) fail("name table: keys of bucket " + std::to_string(b) + " out of sequence");
        if (e->bytes[e->length] != 0) fail("name table: entry without its NUL");
        expected = e->key - table->bucketCount;
      }
      if (table->buckets[b] && expected != b) fail("name table: bucket " + std::to_string(b) + " does not start at b+256");
    }
    if (count != table->count) fail("name table: count word does not match its entries");
  }

  // Follows the intern chains and tests only strings inside the image's string area. Each of them
  // is a window of offset and count into one shared char array, so with offset 10 and count 4 that
  // array needs a length of at least 14.
  void checkStrings() {
    auto* table = at<NameTable>(image_.stringTable);
    auto* chars = at<JavaArray>(image_.sharedChars);
    if (chars->monitor != kRomObjectMonitor) fail("strings: shared char array monitor word is not 0x4");
    bool sawNull = false;
    for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
      for (auto* s = at<JavaString>(table->buckets[b]); s; s = at<JavaString>(s->internLink)) {
        if (!inRange(toVmWord(s), image_.stringsStart, image_.stringsEnd)) continue;  // run-time entries
        if (s->monitor != kRomObjectMonitor) fail("strings: monitor word is not 0x4");
        if (s->value.word != image_.sharedChars) fail("strings: value is not the shared char array");
        if (s->offset < 0 || static_cast<std::uint32_t>(s->offset + s->count) > chars->length) fail("strings: chars out of range");
        if (s->count == 4 && std::memcmp(chars->chars() + s->offset, u"null", 8) == 0) sawNull = true;
      }
    }
    if (!sawNull) fail("strings: \"null\" is not interned");
  }

  // Looks only at the class's own methods, matching name and type together through one combined
  // key; superclasses are left to the caller.
  bool hasClinit(ClassRecord* c) const {
    auto* methods = at<MethodTable>(c->methodTable);
    for (std::uint32_t i = 0; methods && i < methods->count; ++i) {
      if (methods->methods[i].nameTypeKey == at<WellKnownClasses>(image_.wellKnown)->clinitNameType) return true;
    }
    return false;
  }

  void checkClasses() {
    auto* table = at<NameTable>(image_.classTable);
    auto* known = at<WellKnownClasses>(image_.wellKnown);
    std::uint32_t reachable = 0;
    for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
      for (auto* c = at<ClassRecord>(table->buckets[b]); c; c = c->next.get()) {
        // Records outside the image's own area are neither checked nor counted. Arrays are
        // counted, since they branch off only after the increment.
        if (!inRange(toVmWord(c), image_.classRecordsStart, image_.classRecordsEnd)) continue;
        ++reachable;
        std::string name = nameOf(c);
        std::int32_t hash = classHash(c->packageName ? c->packageName->bytes : nullptr,
                                      c->packageName ? c->packageName->length : 0, static_cast<bool>(c->packageName),
                                      c->baseName->bytes, c->baseName->length);
        if (bucketOf(hash, table->bucketCount) != b) fail("class table: " + name + " in the wrong bucket");
        if (!(c->accessFlags & CLASS_ROM)) fail("class " + name + ": ROM flag 0x2000 missing");
        if (c->clazz.word != known->clazz) fail("class " + name + ": class word is not java/lang/Class");
        if (c->isArray()) {
          checkArray(name, asArrayClass(c));
          continue;
        }
        if (isClassTableKey(c->key) && (classKeyBucket(c->key, table->bucketCount) != b || (c->key & kClassKeyForbiddenBit)))
          fail("class " + name + ": bad class key " + std::to_string(c->key));
        bool noInit = true;
        // One initializer anywhere up the chain clears noInit: a class with none of its own but
        // with a superclass that has one must lack CLASS_NO_INIT and start as CLASS_VERIFIED, not
        // CLASS_READY.
        for (ClassRecord* s = c; s; s = s->superclass.get()) noInit = noInit && !hasClinit(s);
        if (noInit != static_cast<bool>(c->accessFlags & CLASS_NO_INIT)) fail("class " + name + ": 0x4000 flag disagrees with <clinit>");
        if (c->status != (noInit ? CLASS_READY : CLASS_VERIFIED)) fail("class " + name + ": wrong start status");
        if (!c->superclass && name != "java/lang/Object") fail("class " + name + ": no superclass");
        checkPool(name, c->constantPool.get());
        checkMethods(name, c);
        checkFields(name, c);
      }
    }
    if (reachable != image_.classCount) fail("class table: not every ROM class record is reachable");
  }

  void checkArray(const std::string& name, ArrayClassRecord* a) {
    std::uint32_t depth = static_cast<std::uint32_t>(std::strspn(a->baseName->bytes, "["));
    if (depth <= kMaxShallowArrayDepth ? arrayDepthOfKey(a->key) != depth : a->key < kDeepArrayKey)
      fail("array class " + name + ": key does not match its depth");
    // Zero flags also mean that ARRAY_ELEMENT_UNSETTLED is clear, so loadArrayElementClass returns
    // at once for these records.
    if (a->flags != 0) fail("array class " + name + ": element class not settled");
    // An element value below 256 is a primitive type code; anything else is the word address of
    // the element's class record, which calls for GCT_OBJECTARRAY.
    if (a->gcType != (a->element < 256 ? GCT_ARRAY : GCT_OBJECTARRAY)) fail("array class " + name + ": wrong GcType");
  }

  // Entry 0 is no constant, so the scan starts at 1. Class, member-reference and Float entries
  // must carry the resolved bit, whereas Utf8 and String entries are judged by where their word
  // points.
  void checkPool(const std::string& name, ConstantPool* pool) {
    for (std::uint32_t i = 1; i < pool->count; ++i) {
      std::uint8_t tag = pool->tag(i);
      std::uint8_t kind = tag & ~CONSTANT_RESOLVED;
      bool mustResolve = kind == CONSTANT_Class || kind == CONSTANT_Fieldref || kind == CONSTANT_Methodref ||
                         kind == CONSTANT_InterfaceMethodref || kind == CONSTANT_Float;
      if (mustResolve && !(tag & CONSTANT_RESOLVED)) fail("class " + name + ": pool entry " + std::to_string(i) + " unresolved");
      if (kind == CONSTANT_Utf8 && !names_.count(pool->entry(i))) fail("class " + name + ": Utf8 entry is not a name");
      if (kind == CONSTANT_String && !inRange(pool->entry(i), image_.stringsStart, image_.stringsEnd))
        fail("class " + name + ": String entry is not a ROM string");
      // Long and Double take two entries; the second is skipped because it has no constant of its
      // own to judge.
      if (kind == CONSTANT_Long || kind == CONSTANT_Double) ++i;
    }
  }

  // Native methods need a bound function, abstract methods must have no code, and the rest are
  // checked as bytecode. The first two leave the loop body early, so their result-kind bits are
  // not compared.
  void checkMethods(const std::string& name, ClassRecord* c) {
    auto* methods = at<MethodTable>(c->methodTable);
    if (methods && methods->count == 0) fail("class " + name + ": empty method table instead of none");
    for (std::uint32_t i = 0; methods && i < methods->count; ++i) {
      MethodRecord& m = methods->methods[i];
      std::string what = "method " + name + "." + std::to_string(m.nameKey());
      if (m.clazz.get() != c) fail(what + ": wrong owning class");
      if (m.accessFlags & ACC_NATIVE) {
        if (!m.code || !(m.accessFlags & METHOD_NATIVE_BOUND)) fail(what + ": native without its function");
        continue;
      }
      if (m.accessFlags & ACC_ABSTRACT) {
        if (m.code) fail(what + ": abstract method with code");
        continue;
      }
      if (!(m.accessFlags & METHOD_PRECHECKED)) fail(what + ": pre-check bit 0x1000 missing");
      if (m.code % 4) fail(what + ": bytecode not 4-aligned");
      if (!inRange(m.code, image_.bytecodeStart, image_.bytecodeEnd) && !writableCode(name, m))
        fail(what + ": bytecode outside the ROM bytecode area");
      if (m.frameSize < m.argumentWords) fail(what + ": frame smaller than its arguments");
      checkResultKind(what, m);
    }
  }

  bool writableCode(const std::string& className, const MethodRecord& m) const {
    return className == "java/lang/Object" || className == "java/lang/String";
  }

  // Recovers the compressed signature from the method's type key and compares its result type with
  // the flag bits. Only bucket key % bucketCount is searched, which relies on the placement rule
  // tested in checkNames.
  void checkResultKind(const std::string& what, const MethodRecord& m) {
    std::uint32_t length = 0;
    const char* compressed = nullptr;
    auto* names = at<NameTable>(image_.nameTable);
    for (NameEntry* e = at<NameEntry>(names->buckets[m.typeKey() % names->bucketCount]); e; e = e->next.get()) {
      if (e->key == m.typeKey()) {
        compressed = e->bytes;
        length = e->length;
      }
    }
    std::uint16_t keys[257];
    // The -1 for an unknown key joins a failed expansion in the n < 1 test, so keys[n - 1] is read
    // only when there is at least one key.
    std::int32_t n = compressed ? expandMethodSignature(reinterpret_cast<const std::uint8_t*>(compressed), length, keys, 257) : -1;
    if (n < 1) {
      fail(what + ": type key is not a compressed signature");
      return;
    }
    std::uint32_t result = keys[n - 1];
    std::uint32_t expected = result == 'V' ? METHOD_RESULT_VOID
                             : typeKeyIsReference(result) ? METHOD_RESULT_REF
                             : typeKeyWords(result) == 2 ? METHOD_RESULT_LONG
                                                         : METHOD_RESULT_WORD;
    if ((m.accessFlags & METHOD_RESULT_MASK) != expected) fail(what + ": result-kind bits disagree with the signature");
  }

  void checkFields(const std::string& name, ClassRecord* c) {
    auto* fields = at<FieldTable>(c->fieldTable);
    if (fields && fields->count == 0) fail("class " + name + ": empty field table instead of none");
    std::uint32_t* statics = at<std::uint32_t>(image_.staticBlock);
    // The count comes from the pristine copy, because the static block itself is filled from it
    // only by resetRomStatics.
    std::uint32_t references = at<std::uint32_t>(image_.pristineStatics)[0];
    for (std::uint32_t i = 0; fields && i < fields->count; ++i) {
      FieldRecord& f = fields->fields[i];
      std::string what = "field " + name + "." + std::to_string(f.nameKey());
      std::uint32_t type = f.typeKey();
      bool isRef = typeKeyIsReference(type);
      if (static_cast<bool>(f.accessFlags & FIELD_REFERENCE) != isRef) fail(what + ": reference bit disagrees");
      if (static_cast<bool>(f.accessFlags & FIELD_TWO_WORDS) != (typeKeyWords(type) == 2)) fail(what + ": two-word bit disagrees");
      if (f.accessFlags & ACC_STATIC) {
        // A static's slot is an absolute address. With the block at 0x1000 and 3 reference
        // statics, slot 0x1008 is word 2 and must be a reference, while 0x1010 is word 4 and must
        // not be.
        std::uint32_t word = (f.slot - toVmWord(statics)) / 4;
        if (f.slot < toVmWord(statics) || word >= image_.staticBlockWords) fail(what + ": static slot outside the static block");
        else if (isRef != (word >= 1 && word <= references)) fail(what + ": static in the wrong part of the static block");
      } else if (f.slot >= static_cast<std::uint32_t>(c->instanceSize)) {
        fail(what + ": instance slot beyond the instance size");
      }
    }
  }

  void checkStatics() {
    std::uint32_t references = at<std::uint32_t>(image_.pristineStatics)[0];
    // Word 0 holds the count itself, so a block of 10 words has room for at most 9 references.
    if (references >= image_.staticBlockWords) fail("statics: reference count beyond the static block");
  }

  void checkWellKnown() {
    auto* known = at<WellKnownClasses>(image_.wellKnown);
    for (std::uint32_t code = T_BOOLEAN; code <= T_LONG; ++code) {
      auto* a = at<ArrayClassRecord>(known->primitiveArrays[code]);
      if (!a || a->element != code) fail("well-known classes: slot " + std::to_string(code) + " is not its primitive array");
    }
    const char* names[] = {"java/lang/Object", "java/lang/Class", "java/lang/String", "java/lang/Thread",
                           "java/lang/System", "java/lang/Throwable", "java/lang/Error"};
    // Runs parallel to names: both lists must keep the same order and length, and the loop bound
    // must follow them.
    std::uint32_t slots[] = {known->object, known->clazz, known->string, known->thread, known->system, known->throwable, known->error};
    for (int i = 0; i < 7; ++i) {
      if (!slots[i] || nameOf(at<ClassRecord>(slots[i])) != names[i]) fail(std::string("well-known classes: ") + names[i] + " slot wrong");
    }
  }

  void checkCustomCode() {
    auto* m = at<MethodRecord>(image_.runCustomCode);
    if (!m) {
      fail("runCustomCode missing");
      return;
    }
    auto* code = at<std::uint8_t>(m->code);
    if (m->codeLength != 1 || !code || code[0] != 0xdf || m->maxStack != 4 || m->argumentWords != 0 ||
        (m->accessFlags & (ACC_STATIC | ACC_PRIVATE)) != (ACC_STATIC | ACC_PRIVATE) ||
        m->clazz.word != at<WellKnownClasses>(image_.wellKnown)->clazz)
      fail("runCustomCode is not the private static one-instruction method of java/lang/Class");
  }

  const RomImage& image_;
  std::vector<std::string> problems_;
  // Word addresses of the entries met by checkNames. A Utf8 pool entry is valid only if it holds
  // one of them, so an equal spelling stored elsewhere does not pass.
  std::set<std::uint32_t> names_;
};

}  // namespace

std::vector<std::string> romCheckImage(const RomImage& image) { return Checker(image).run(); }

}  // namespace quor
