// Lays out the ROM image (see rom_builder.h).
#include "vm/romizer/rom_builder.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "vm/rom/modified_utf8.h"
#include "vm/rom/name_keys.h"
#include "vm/rom/vm_records.h"

namespace quor::romizer {

namespace {

// Builds the model of the ROM image in host memory: names, classes, interned strings, field slots,
// static storage and constant pools. Class files are queued first, then build() runs its phases in
// a fixed order, as later ones use the ids, keys and records of earlier ones. Names, classes and
// strings are added when first mentioned; each gets an index as its id, and names and classes also
// get a 16-bit key derived from their hash bucket. The order of first mention therefore shapes the
// image. References between records are kept as labels built from ids, such as ".Lc5". A phase
// that cannot go on throws RomError.
class HostResolver : public TypeKeyResolver {
 public:
  explicit HostResolver(std::function<int(const std::string&)> classFor, const std::vector<HostClass>& classes)
      : classFor_(std::move(classFor)), classes_(classes) {}
  // classFor_ may add the class. Its result is worked out before classes_ is indexed, so the new
  // record is already in place.
  std::uint32_t classKey(std::string_view name) override { return classes_[classFor_(std::string(name))].key; }
  // arrayClass has given the array its final key by the time classFor_ returns, so it is read like
  // that of any other class.
  std::uint32_t deepArrayKey(std::string_view name) override { return classes_[classFor_(std::string(name))].key; }

 private:
  std::function<int(const std::string&)> classFor_;
  const std::vector<HostClass>& classes_;
};

// The letter doubles as the base key of the array's element in arrayClass; size is in bytes per
// element.
struct PrimitiveArray {
  char letter;
  std::uint32_t code, size;
};
constexpr PrimitiveArray kPrimitives[] = {{'Z', T_BOOLEAN, 1}, {'C', T_CHAR, 2}, {'F', T_FLOAT, 4}, {'D', T_DOUBLE, 8},
                                          {'B', T_BYTE, 1},    {'S', T_SHORT, 2}, {'I', T_INT, 4},   {'J', T_LONG, 8}};

// Only the character after ')' counts: "(I)J" gives METHOD_RESULT_LONG. The one-word primitives
// fall through to METHOD_RESULT_WORD.
std::uint32_t resultKindFlags(const std::string& descriptor) {
  char r = descriptor[descriptor.find(')') + 1];
  if (r == 'V') return METHOD_RESULT_VOID;
  if (r == 'J' || r == 'D') return METHOD_RESULT_LONG;
  if (r == 'L' || r == '[') return METHOD_RESULT_REF;
  return METHOD_RESULT_WORD;
}

std::uint16_t argumentWordsOf(const std::string& descriptor, bool isStatic) {
  return static_cast<std::uint16_t>(descriptorArgumentWords(descriptor, isStatic));
}

// Compares the whole descriptor, so "[J", a reference to an array, is not wide.
bool isWideDescriptor(const std::string& d) { return d == "J" || d == "D"; }
bool isReferenceDescriptor(const std::string& d) { return d[0] == 'L' || d[0] == '['; }

std::vector<std::uint16_t> decodeModifiedUtf8(const std::string& utf8) {
  std::vector<std::uint16_t> chars;
  const char* cursor = utf8.data();
  const char* end = utf8.data() + utf8.size();
  while (cursor < end) chars.push_back(utf8DecodeChar(&cursor, end));
  return chars;
}

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r");
  std::size_t b = s.find_last_not_of(" \t\r");
  // b is used only when a was found; a string with a first such character also has a last one.
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

std::vector<NativeBinding> readNativeTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw RomError("cannot read native table " + path);
  std::vector<NativeBinding> table;
  std::string line;
  // Blank and comment lines are counted too, so the number in an error is the line's place in the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::istringstream fields(line);
    NativeBinding b;
    std::string extra;
    // Exactly four words are accepted: a missing one fails the first test, a fifth one lands in
    // extra.
    if (!(fields >> b.className >> b.name >> b.descriptor >> b.symbol) || (fields >> extra)) {
      throw RomError(path + ":" + std::to_string(number) + ": expected: class name descriptor symbol");
    }
    table.push_back(b);
  }
  return table;
}

// Add every file before build(): collectClasses keeps pointers into files_, and a later push_back
// could move its elements.
void RomBuilder::addClassFile(ClassFile file) { files_.push_back(std::move(file)); }

// ---- names and classes (the VM's key rules) --------------------------------------------------

int RomBuilder::addName(const std::string& bytes) {
  // The result is an index into names_, not the key. Equal bytes give the same id, so callers can
  // compare names by id.
  auto found = nameIndex_.find(bytes);
  if (found != nameIndex_.end()) return found->second;
  if (nameBuckets_.empty()) nameBuckets_.resize(kNameTableBuckets);
  std::uint32_t bucket = bucketOf(nameHash(bytes.data(), static_cast<std::uint32_t>(bytes.size())), kNameTableBuckets);
  auto& chain = nameBuckets_[bucket];
  // The key follows from the bucket and the newest name in it, so a chain must stay in the order
  // of adding.
  std::uint32_t key = nextNameKey(chain.empty(), chain.empty() ? 0 : names_[chain.back()].key, bucket, kNameTableBuckets);
  if (key > kMaxNameKey) throw RomError("Too many entries in name table");
  // NameEntry::length has 16 bits.
  if (bytes.size() > 0xFFFF) throw RomError("name too long");
  int id = static_cast<int>(names_.size());
  names_.push_back({bytes, static_cast<std::uint16_t>(key)});
  chain.push_back(id);
  nameIndex_[bytes] = id;
  return id;
}

// A packageName of -1 stands for the unnamed package. Both ids come from addName, so comparing ids
// compares the text.
int RomBuilder::findOrAddClass(int packageName, int baseName) {
  if (classBuckets_.empty()) classBuckets_.resize(kClassTableBuckets);
  const std::string& base = names_[baseName].bytes;
  const std::string* package = packageName >= 0 ? &names_[packageName].bytes : nullptr;
  std::int32_t hash = classHash(package ? package->data() : nullptr, package ? static_cast<std::uint32_t>(package->size()) : 0,
                                package != nullptr, base.data(), static_cast<std::uint32_t>(base.size()));
  std::uint32_t bucket = bucketOf(hash, kClassTableBuckets);
  auto& chain = classBuckets_[bucket];
  int newestNonArray = -1;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const HostClass& c = classes_[*it];
    if (c.packageName == packageName && c.baseName == baseName) return *it;
    // arrayClass overwrites the key of an array class, so the last entry of the chain may no
    // longer hold a table key. The next key continues from the newest entry that does.
    if (newestNonArray < 0 && isClassTableKey(c.key)) newestNonArray = *it;
  }
  std::uint32_t key = nextClassKey(newestNonArray >= 0, newestNonArray >= 0 ? classes_[newestNonArray].key : 0, bucket,
                                   kClassTableBuckets);
  if (key & kClassKeyForbiddenBit) throw RomError("Too many entries in class table");
  HostClass c;
  c.packageName = packageName;
  c.baseName = baseName;
  c.key = static_cast<std::uint16_t>(key);
  c.isArray = !base.empty() && base[0] == '[';
  // For arrays of classes this is not the class-file form: the array of java/lang/String is named
  // "java/lang/[LString;".
  c.name = package ? *package + "/" + base : base;
  int id = static_cast<int>(classes_.size());
  classes_.push_back(c);
  chain.push_back(id);
  return id;
}

int RomBuilder::classForName(const std::string& name) {
  if (!name.empty() && name[0] == '[') {
    std::size_t depth = name.find_first_not_of('[');
    if (depth == std::string::npos) throw RomError("bad array class name " + name);
    // "[Ljava/lang/String;" has depth 1 and 19 characters, so substr(2, 16) gives
    // "java/lang/String". For a primitive the letter itself is the key: "[[I" gives depth 2 and
    // 'I'.
    std::uint32_t baseKey = name[depth] == 'L' ? classes_[classForName(name.substr(depth + 1, name.size() - depth - 2))].key
                                               : static_cast<std::uint8_t>(name[depth]);
    return arrayClass(static_cast<std::uint32_t>(depth), baseKey);
  }
  // Splits at the last slash: "java/lang/String" becomes package "java/lang" and base "String".
  std::size_t slash = name.rfind('/');
  int package = slash == std::string::npos ? -1 : addName(name.substr(0, slash));
  int base = addName(slash == std::string::npos ? name : name.substr(slash + 1));
  return findOrAddClass(package, base);
}

int RomBuilder::classByKey(std::uint32_t key) const {
  // A key is not an index into classes_, so the records are searched one by one.
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    if (classes_[i].key == key) return static_cast<int>(i);
  }
  throw RomError("no class with key " + std::to_string(key));
}

int RomBuilder::arrayClass(std::uint32_t depth, std::uint32_t baseKey) {
  const PrimitiveArray* primitive = nullptr;
  for (const auto& p : kPrimitives) {
    if (static_cast<std::uint32_t>(p.letter) == baseKey) primitive = &p;
  }
  // Keys below 256 are primitive letters; class keys start at 256, so the two cannot be confused.
  int innermost = baseKey >= 256 ? classByKey(baseKey) : -1;
  if (!primitive && innermost < 0) throw RomError("bad array element key " + std::to_string(baseKey));
  // The base name carries the brackets and the package stays that of the innermost class: depth 2
  // over java/lang/String gives "[[LString;" in java/lang.
  std::string base(depth, '[');
  int package = -1;
  if (primitive) {
    base.push_back(primitive->letter);
  } else {
    base += "L" + names_[classes_[innermost].baseName].bytes + ";";
    package = classes_[innermost].packageName;
  }
  int id = findOrAddClass(package, addName(base));
  // A depth already set marks a record that an earlier call finished.
  if (classes_[id].depth) return id;
  // Saved now because the key is replaced below, and a deep array still needs its low bits.
  std::uint32_t own = classes_[id].key;
  // An array of arrays needs the class one level down, so "[[I" also creates "[I". An array of a
  // primitive leaves element at -1, which is not used.
  int element = depth == 1 ? innermost : arrayClass(depth - 1, baseKey);
  // Taken only after the recursion, which may add records to classes_.
  HostClass& c = classes_[id];
  c.depth = depth;
  // Up to kMaxShallowArrayDepth the key spells out depth and base key. Beyond that it holds the
  // deep-array mark and the base bits of the table key given by findOrAddClass.
  c.key = static_cast<std::uint16_t>(depth > kMaxShallowArrayDepth ? (kDeepArrayKey | (own & kKeyBaseMask))
                                                                   : arrayTypeKey(depth, baseKey));
  c.access = CLASS_ARRAY | CLASS_ROM | ACC_ABSTRACT | ACC_FINAL;
  // Only a one-dimensional primitive array holds plain data. "[[I" holds references to "[I"
  // arrays, so its items take 4 bytes and its type is GCT_OBJECTARRAY.
  if (depth == 1 && primitive) {
    c.elementCode = primitive->code;
    c.itemSize = primitive->size;
    c.gcType = GCT_ARRAY;
  } else {
    c.elementClass = element;
    c.itemSize = 4;
    c.gcType = GCT_OBJECTARRAY;
  }
  return id;
}

std::uint32_t RomBuilder::fieldTypeKey(const std::string& descriptor) {
  HostResolver resolver([this](const std::string& n) { return classForName(n); }, classes_);
  std::uint32_t consumed = 0;
  std::int32_t key = parseFieldTypeKey(descriptor.data(), static_cast<std::uint32_t>(descriptor.size()), &consumed,
                                       resolver, false);
  // The type must use up the whole descriptor; characters left after it are an error.
  if (key < 0 || consumed != descriptor.size()) throw RomError("Bad field signature " + descriptor);
  return static_cast<std::uint32_t>(key);
}

// The compressed signature is stored in the name table like any name, and the key of that name is
// the type key. Equal descriptors thus share one key. Classes named in the signature are added on
// the way.
std::uint32_t RomBuilder::methodTypeKey(const std::string& descriptor) {
  HostResolver resolver([this](const std::string& n) { return classForName(n); }, classes_);
  std::uint8_t compressed[kMaxCompressedSignature];
  std::uint32_t length = 0;
  if (!compressMethodSignature(descriptor.data(), static_cast<std::uint32_t>(descriptor.size()), resolver, compressed,
                               sizeof compressed, &length)) {
    throw RomError("Bad method signature " + descriptor);
  }
  return names_[addName(std::string(reinterpret_cast<char*>(compressed), length))].key;
}

std::uint32_t RomBuilder::nameTypeKey(const std::string& name, const std::string& descriptor) {
  std::uint32_t nameKey = names_[addName(name)].key;
  std::uint32_t typeKey = descriptor[0] == '(' ? methodTypeKey(descriptor) : fieldTypeKey(descriptor);
  // Packed as nameKey() and typeKey() unpack it: name key 0x0105 and type key 0x0049 give
  // 0x00490105.
  return nameKey | (typeKey << 16);
}

int RomBuilder::internString(const std::string& utf8) {
  auto found = stringIndex_.find(utf8);
  if (found != stringIndex_.end()) return found->second;
  // Checked before anything is stored, and before decodeModifiedUtf8, which has no error path of
  // its own.
  if (utf8CharCount(utf8.data(), static_cast<std::uint32_t>(utf8.size())) < 0) throw RomError("Bad UTF string");
  if (stringBuckets_.empty()) stringBuckets_.assign(kStringTableBuckets, -1);
  HostString s;
  s.utf8 = utf8;
  s.chars = decodeModifiedUtf8(utf8);
  // The strings' characters are numbered in one run: "ab" followed by "c" gives offsets 0 and 2,
  // and charCount_ ends at 3.
  s.offset = charCount_;
  charCount_ += static_cast<std::uint32_t>(s.chars.size());
  std::uint32_t bucket = bucketOf(nameHash(utf8.data(), static_cast<std::uint32_t>(utf8.size())), kStringTableBuckets);
  // The new string becomes the head of its bucket and links to the former head, -1 ending the
  // chain.
  s.link = stringBuckets_[bucket];
  int id = static_cast<int>(strings_.size());
  strings_.push_back(std::move(s));
  stringBuckets_[bucket] = id;
  stringIndex_[utf8] = id;
  return id;
}

int RomBuilder::wellKnown(const char* name) const {
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    // The name alone is not enough: a class that was merely mentioned has a record but no file.
    if (classes_[i].name == name && classes_[i].file) return static_cast<int>(i);
  }
  throw RomError(std::string("the library has no ") + name);
}

// ---- building ---------------------------------------------------------------------------

void RomBuilder::build() {
  classes_.reserve(1 << 16);  // references into classes_ stay valid while records are added
  // Sorting makes ids and keys independent of the order in which files were added. It must come
  // before collectClasses, which stores pointers to the elements.
  std::sort(files_.begin(), files_.end(), [](const ClassFile& a, const ClassFile& b) { return a.name < b.name; });
  collectClasses();
  keyMembers();
  // These array classes get a record even when no library class mentions them.
  for (const char* descriptor : {"[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J", "[[B", "[[I", "[Ljava/lang/String;"}) {
    classForName(descriptor);
  }
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    // Descriptors, pools and superclass names add records for whatever they mention, so this can
    // run only after all of those were walked. Array classes never have a file.
    if (!classes_[i].isArray && !classes_[i].file) {
      throw RomError("class " + classes_[i].name + " is used but not part of the library");
    }
  }
  for (std::size_t i = 0; i < classes_.size(); ++i) layOutInstances(static_cast<int>(i));
  layOutStatics();
  bindNatives();
  resolvePools();
  quickenCode();
  internString("null");
  for (const char* name : {"java/lang/Object", "java/lang/Class", "java/lang/String", "java/lang/Thread",
                           "java/lang/System", "java/lang/Throwable", "java/lang/Error"}) {
    // Called only for its exception when the class is absent.
    wellKnown(name);
  }
}

void RomBuilder::collectClasses() {
  // Every file's class gets its record before pools and superclasses are walked, so these come in
  // sorted order ahead of classes that are only mentioned.
  for (const ClassFile& cf : files_) {
    int id = classForName(cf.name);
    if (classes_[id].file) throw RomError("class " + cf.name + " appears twice");
    classes_[id].file = &cf;
    // The mask drops the top four bits of the file's flags, where CLASS_ARRAY, CLASS_ROM and
    // CLASS_NO_INIT lie.
    classes_[id].access = static_cast<std::uint16_t>((cf.access & 0x0FFF) | CLASS_ROM);
  }
  for (HostClass& c : classes_) {
    if (!c.file) continue;
    const ClassFile& cf = *c.file;
    for (const PoolEntry& e : cf.pool) {
      // resolvePools looks each Utf8 entry up with nameIndex_.at, which throws for a name not
      // added here.
      if (e.tag == CONSTANT_Utf8) addName(e.utf8);
    }
  }
  // Goes by index because classForName may append to classes_, which would upset iterators.
  // Records appended on the way have no file and are skipped.
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    if (!classes_[i].file) continue;
    const ClassFile& cf = *classes_[i].file;
    if (!cf.superName.empty()) {
      int super = classForName(cf.superName);
      classes_[i].superclass = super;
    } else if (cf.name != "java/lang/Object") {
      throw RomError("class " + cf.name + " has no superclass");
    }
    for (const std::string& iface : cf.interfaces) {
      int id = classForName(iface);
      classes_[i].interfaces.push_back(id);
    }
  }
}

void RomBuilder::keyMembers() {
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    if (!classes_[i].file) continue;
    const ClassFile& cf = *classes_[i].file;
    for (const MemberInfo& f : cf.fields) {
      HostField hf;
      hf.info = &f;
      hf.nameTypeKey = nameTypeKey(f.name, f.descriptor);
      hf.flags = f.access | (isWideDescriptor(f.descriptor) ? FIELD_TWO_WORDS : 0) |
                 (isReferenceDescriptor(f.descriptor) ? FIELD_REFERENCE : 0);
      classes_[i].fields.push_back(hf);
    }
    for (const MemberInfo& m : cf.methods) {
      HostMethod hm;
      hm.info = &m;
      hm.nameTypeKey = nameTypeKey(m.name, m.descriptor);
      // The receiver counts as a word: "(J)V" takes 2 words when static and 3 otherwise.
      hm.argumentWords = argumentWordsOf(m.descriptor, m.access & ACC_STATIC);
      hm.flags = m.access | resultKindFlags(m.descriptor);
      if (m.hasCode) {
        hm.flags |= METHOD_PRECHECKED;
        hm.code = m.code;
        hm.maxStack = m.maxStack;
        hm.frameSize = m.maxLocals;
      } else {
        // A native or abstract method has no locals of its own, so its frame is just its
        // arguments.
        hm.frameSize = hm.argumentWords;
      }
      bool customCode = cf.name == "java/lang/Class" && m.name == "runCustomCode" && m.descriptor == "()V";
      if (customCode) {
        if (!(m.access & ACC_STATIC) || !(m.access & ACC_PRIVATE) || !m.hasCode) {
          throw RomError("java/lang/Class.runCustomCode must be a private static method with a body");
        }
        // The body from the class file must exist but is not used: this single byte replaces it,
        // with its own stack and frame sizes. hm.code is a copy, so the MemberInfo keeps the
        // original bytes.
        hm.code = {0xdf};
        hm.maxStack = 4;
        hm.frameSize = 0;
      }
      // The Object methods are matched by name alone, valueOf also by descriptor because String
      // overloads it.
      hm.writableCode = (cf.name == "java/lang/Object" && (m.name == "<init>" || m.name == "toString")) ||
                        (cf.name == "java/lang/String" && m.name == "valueOf" && m.descriptor == "(Ljava/lang/Object;)Ljava/lang/String;");
      classes_[i].methods.push_back(hm);
    }
    // Classes and name-and-type pairs found only in a pool are keyed here, so that build() can
    // still report a class without a file. The second index of a long has tag 0 and matches
    // neither test.
    for (std::size_t p = 1; p < cf.pool.size(); ++p) {
      const PoolEntry& e = cf.pool[p];
      if (e.tag == CONSTANT_Class) classForName(cf.utf8At(e.index1));
      if (e.tag == CONSTANT_NameAndType) nameTypeKey(cf.utf8At(e.index1), cf.utf8At(e.index2));
    }
  }
  // These pairs get their keys even if no library class declares or uses them.
  for (const char* method : {"<init>", "<clinit>", "run"}) nameTypeKey(method, "()V");
  nameTypeKey("main", "([Ljava/lang/String;)V");
}

void RomBuilder::layOutInstances(int id) {
  HostClass& c = classes_[id];
  // A size of 0 or more means the class is done. build() visits each class and the recursion
  // visits superclasses, so a class may be reached many times.
  if (c.isArray || c.instanceSize >= 0) return;
  std::int32_t words = 0;
  bool noInit = true;
  if (c.superclass >= 0) {
    // The superclass comes first because its fields keep the lowest slots. After a superclass of 2
    // words, the fields int, long, int get slots 2, 3 and 5, and the size is 6.
    layOutInstances(c.superclass);
    words = classes_[c.superclass].instanceSize;
    noInit = classes_[c.superclass].noInit;
  }
  for (HostField& f : c.fields) {
    if (f.flags & ACC_STATIC) continue;
    f.slot = static_cast<std::uint32_t>(words);
    words += (f.flags & FIELD_TWO_WORDS) ? 2 : 1;
  }
  // instanceSize is a signed 16-bit field in ClassRecord.
  if (words > 0x7FFF) throw RomError("class " + c.name + " has too many instance fields");
  for (const HostMethod& m : c.methods) {
    // noInit holds only if neither the class nor any superclass has a <clinit>.
    if (m.info->name == "<clinit>") noInit = false;
  }
  HostClass& again = classes_[id];  // layOutInstances may not grow classes_, but keep it plain
  again.instanceSize = static_cast<std::int16_t>(words);
  again.noInit = noInit;
  if (noInit) again.access |= CLASS_NO_INIT;
}

void RomBuilder::layOutStatics() {
  // Word 0 counts the reference statics, which come first so the collector scans them as roots.
  std::uint32_t next = 1;
  for (int pass = 0; pass < 2; ++pass) {
    for (HostClass& c : classes_) {
      for (HostField& f : c.fields) {
        bool isRef = f.flags & FIELD_REFERENCE;
        // Pass 0 takes the references and pass 1 the rest. Statics int a, Object b, long c give b
        // slot 1, a slot 2 and c slots 3 and 4.
        if (!(f.flags & ACC_STATIC) || isRef != (pass == 0)) continue;
        f.slot = next;
        next += (f.flags & FIELD_TWO_WORDS) ? 2 : 1;
      }
    }
    // next started at 1 for the count word, so next - 1 is the number of references placed.
    if (pass == 0) referenceStatics_ = next - 1;
  }
  pristine_.assign(next, 0);
  pristineRefs_.assign(next, "");
  pristine_[0] = referenceStatics_;
  for (HostClass& c : classes_) {
    for (HostField& f : c.fields) {
      // A constantValue of 0 means none, and the slot keeps the zero from assign.
      if (!(f.flags & ACC_STATIC) || !f.info->constantValue) continue;
      const PoolEntry& e = c.file->pool.at(f.info->constantValue);
      if (e.tag == CONSTANT_String) {
        // The string's address is not known yet, so its label is kept beside the zero word.
        pristineRefs_[f.slot] = ".Ls" + std::to_string(internString(c.file->utf8At(e.index1)));
      } else if (e.tag == CONSTANT_Long || e.tag == CONSTANT_Double) {
        // Two-word values keep the low word at the lower address, as on the operand stack.
        pristine_[f.slot] = e.low;
        // The constant 0x0000000100000002 puts 2 in the first slot and 1 in this one.
        pristine_[f.slot + 1] = e.value;
      } else {
        pristine_[f.slot] = e.value;
      }
    }
  }
}

void RomBuilder::bindNatives() {
  std::map<std::string, std::string> table;
  // The key joins class, name and descriptor, as in "java/lang/Object.hashCode()I", so overloads
  // stay apart.
  for (const NativeBinding& b : natives_) table[b.className + "." + b.name + b.descriptor] = b.symbol;
  std::string missing;
  for (HostClass& c : classes_) {
    for (HostMethod& m : c.methods) {
      if (!(m.flags & ACC_NATIVE)) continue;
      auto found = table.find(c.name + "." + m.info->name + m.info->descriptor);
      if (found == table.end()) {
        // Collects every unbound method first, so that one error lists them all.
        missing += "\n  native method " + c.name + "." + m.info->name + m.info->descriptor + " has no function";
        continue;
      }
      m.nativeSymbol = found->second;
      m.flags |= METHOD_NATIVE_BOUND;
      ++nativeCount_;
    }
  }
  if (!missing.empty()) throw RomError("unbound natives:" + missing);
}

const HostField* RomBuilder::findField(int classId, std::uint32_t ntk, std::string* label) const {
  for (int c = classId; c >= 0; c = classes_[c].superclass) {
    const auto& fields = classes_[c].fields;
    for (std::size_t j = 0; j < fields.size(); ++j) {
      // The label names the declaring class, not the one the search began at. Its offset skips the
      // table's 4-byte count and 16 bytes per FieldRecord, so field 2 lies at +36.
      if (fields[j].nameTypeKey == ntk) {
        *label = ".Lft" + std::to_string(c) + "+" + std::to_string(4 + 16 * j);
        return &fields[j];
      }
    }
  }
  // Interfaces are tried only after the whole superclass chain failed; the recursion also covers
  // the interfaces they extend.
  for (int c = classId; c >= 0; c = classes_[c].superclass) {
    for (int iface : classes_[c].interfaces) {
      if (const HostField* f = findField(iface, ntk, label)) return f;
    }
  }
  return nullptr;
}

const HostMethod* RomBuilder::findMethod(int classId, std::uint32_t ntk, std::string* label) const {
  for (int c = classId; c >= 0; c = classes_[c].superclass) {
    const auto& methods = classes_[c].methods;
    for (std::size_t j = 0; j < methods.size(); ++j) {
      // As in findField, but a MethodRecord takes 32 bytes, so method 2 lies at +68.
      if (methods[j].nameTypeKey == ntk) {
        *label = ".Lmt" + std::to_string(c) + "+" + std::to_string(4 + 32 * j);
        return &methods[j];
      }
    }
  }
  for (int c = classId; c >= 0; c = classes_[c].superclass) {
    for (int iface : classes_[c].interfaces) {
      if (const HostMethod* m = findMethod(iface, ntk, label)) return m;
    }
  }
  return nullptr;
}

void RomBuilder::resolvePools() {
  int object = wellKnown("java/lang/Object");
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    HostClass& c = classes_[i];
    if (!c.file) continue;
    const ClassFile& cf = *c.file;
    std::size_t n = cf.pool.size();
    // The three arrays run parallel to the pool. An entry is either a number in poolWords or a
    // label in poolRefs, and the other one stays zero or empty.
    c.poolWords.assign(n, 0);
    c.poolRefs.assign(n, "");
    c.poolTags.assign(n, 0);
    // Word 0 of a ConstantPool is its entry count.
    c.poolWords[0] = static_cast<std::uint32_t>(n);
    for (std::size_t p = 1; p < n; ++p) {
      const PoolEntry& e = cf.pool[p];
      std::uint8_t tag = e.tag;
      switch (tag) {
        case CONSTANT_Utf8: c.poolRefs[p] = ".Ln" + std::to_string(nameIndex_.at(e.utf8)); break;
        case CONSTANT_Integer: c.poolWords[p] = e.value; break;
        case CONSTANT_Float: c.poolWords[p] = e.value; tag |= CONSTANT_RESOLVED; break;
        case CONSTANT_Long: case CONSTANT_Double:
          // The high word comes first here, the reverse of the order layOutStatics uses.
          c.poolWords[p] = e.value;
          c.poolWords[p + 1] = e.low;
          c.poolTags[p] = tag;
          // Steps over the second index, whose tag stays 0; readPool made sure that p + 1 exists.
          // The continue skips the tag store below.
          ++p;
          continue;
        case CONSTANT_Class:
          c.poolRefs[p] = ".Lc" + std::to_string(classForName(cf.utf8At(e.index1)));
          tag |= CONSTANT_RESOLVED;
          break;
        case CONSTANT_String: c.poolRefs[p] = ".Ls" + std::to_string(internString(cf.utf8At(e.index1))); break;
        // The pair is replaced by the same 32-bit key that the field and method records carry.
        case CONSTANT_NameAndType: c.poolWords[p] = nameTypeKey(cf.utf8At(e.index1), cf.utf8At(e.index2)); break;
        case CONSTANT_Fieldref: case CONSTANT_Methodref: case CONSTANT_InterfaceMethodref: {
          const std::string& owner = cf.classNameAt(e.index1);
          const PoolEntry& nt = cf.pool.at(e.index2);
          const std::string& name = cf.utf8At(nt.index1);
          const std::string& descriptor = cf.utf8At(nt.index2);
          std::uint32_t ntk = nameTypeKey(name, descriptor);
          int ownerId = classForName(owner);
          // An array class has no member tables or superclass here, so a call such as clone() on
          // "[I" is looked up in Object.
          int searchFrom = classes_[ownerId].isArray ? object : ownerId;
          std::string label;
          // A method not found from its owner gets a second try in Object; a field does not.
          bool found = tag == CONSTANT_Fieldref ? findField(searchFrom, ntk, &label) != nullptr
                                                : (findMethod(searchFrom, ntk, &label) != nullptr ||
                                                   findMethod(object, ntk, &label) != nullptr);
          // Every member reference must resolve now, so one bad reference fails the build.
          if (!found) throw RomError("cannot resolve " + owner + "." + name + descriptor + " used by " + cf.name);
          c.poolRefs[p] = label;
          tag |= CONSTANT_RESOLVED;
          break;
        }
        default: throw RomError("unexpected constant tag in " + cf.name);
      }
      c.poolTags[p] = tag;
    }
  }
}

std::vector<BucketRoom> RomBuilder::classBucketRoom() const {
  std::vector<BucketRoom> rooms(kClassTableBuckets, {0, 0});
  for (std::uint32_t b = 0; b < kClassTableBuckets; ++b) {
    // The first key of bucket b is b + 256, and later ones follow in steps of kClassTableBuckets.
    std::uint32_t next = b + 256;
    // Until a class is added classBuckets_ is empty, and an empty chain stands in; the reference
    // keeps that temporary alive.
    const auto& chain = b < classBuckets_.size() ? classBuckets_[b] : std::vector<int>{};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      // Searches backwards for the newest table key, passing over array classes whose key was
      // replaced, as findOrAddClass does.
      if (isClassTableKey(classes_[*it].key)) {
        next = (classes_[*it].key & kKeyBaseMask) + kClassTableBuckets;
        break;
      }
    }
    // With 32 buckets, a newest key of 325 in bucket 5 makes next 357 and given 3, for the keys
    // 261, 293 and 325.
    std::uint32_t given = (next - 256 - b) / kClassTableBuckets;
    // The + 1 counts next itself. If the limit were 420, next = 357 would leave room for 2 keys,
    // 357 and 389.
    std::uint32_t room = next <= kMaxClassKey ? (kMaxClassKey - next) / kClassTableBuckets + 1 : 0;
    rooms[b] = {given, room};
  }
  return rooms;
}

}  // namespace quor::romizer
