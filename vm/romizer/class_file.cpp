// Strict class-file reader (see class_file.h).
#include "vm/romizer/class_file.h"

#include <algorithm>

namespace quor::romizer {

namespace {

// Turns the bytes of one class file into a ClassFile in a single forward pass. A cursor checks
// each read against the bytes left, and parseClassFile drives the helpers in file order. The
// constant pool must come first, because class, member and attribute names further on are only
// indexes into it. readMember hands a method's body to readCode, which stores the code before it
// reads the tables checked against it. A failed check throws ClassFileError, so no partly filled
// ClassFile is returned.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::uint8_t u1() {
    need(1);
    return bytes_[at_++];
  }
  std::uint16_t u2() {
    need(2);
    std::uint16_t v = static_cast<std::uint16_t>((bytes_[at_] << 8) | bytes_[at_ + 1]);
    at_ += 2;
    return v;
  }
  std::uint32_t u4() {
    // The high half is read in its own statement because the operands of | have no fixed order of
    // evaluation.
    std::uint32_t high = u2();
    return (high << 16) | u2();
  }
  std::string bytes(std::uint32_t n) {
    need(n);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return s;
  }
  void skip(std::uint32_t n) {
    need(n);
    at_ += n;
  }
  std::size_t position() const { return at_; }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  void need(std::size_t n) {
    // at_ moves only after this check and so never passes the end, and the subtraction cannot
    // wrap. A huge length is refused here before bytes() allocates anything.
    if (bytes_.size() - at_ < n) throw ClassFileError("truncated class file");
  }
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

void readPool(Reader& in, ClassFile& cf) {
  std::uint16_t count = in.u2();
  if (count == 0) throw ClassFileError("empty constant pool");
  cf.pool.resize(count);
  for (std::uint16_t i = 1; i < count; ++i) {
    PoolEntry& e = cf.pool[i];
    e.tag = in.u1();
    switch (e.tag) {
      case 1: e.utf8 = in.bytes(in.u2()); break;
      case 3: case 4: e.value = in.u4(); break;
      case 5: case 6:
        // A long or double takes two indexes: with count 5, one at index 3 also uses 4, and one at
        // index 4 is refused. The second index keeps tag 0, so utf8At and classNameAt reject it.
        if (i + 1 >= count) throw ClassFileError("long constant at the end of the pool");
        e.value = in.u4();
        e.low = in.u4();
        ++i;
        break;
      // Indexes are stored unchecked, since they may point at entries further on; utf8At and
      // classNameAt check them on use.
      case 7: case 8: e.index1 = in.u2(); break;
      case 9: case 10: case 11: case 12:
        e.index1 = in.u2();
        e.index2 = in.u2();
        break;
      default: throw ClassFileError("bad constant pool tag " + std::to_string(e.tag));
    }
  }
}

void readLineNumbers(Reader& in, MemberInfo& m) {
  std::uint16_t count = in.u2();
  for (std::uint16_t i = 0; i < count; ++i) {
    // Braced initializers are evaluated left to right, so the two reads follow the file order.
    LineNumberEntry e{in.u2(), in.u2()};
    if (e.startPc >= m.code.size()) throw ClassFileError("line number outside the code of " + m.name);
    m.lines.push_back(e);
  }
}

void readLocalVariables(Reader& in, const ClassFile& cf, MemberInfo& m) {
  std::uint16_t count = in.u2();
  for (std::uint16_t i = 0; i < count; ++i) {
    LocalVariableEntry e;
    e.startPc = in.u2();
    e.length = in.u2();
    e.name = cf.utf8At(in.u2());
    e.descriptor = cf.utf8At(in.u2());
    e.slot = in.u2();
    // A range may end exactly at the end of the code: startPc 3 with length 7 fits 10 bytes.
    if (e.startPc + std::size_t{e.length} > m.code.size()) throw ClassFileError("local variable outside the code of " + m.name);
    m.locals.push_back(std::move(e));
  }
}

void readCode(Reader& in, const ClassFile& cf, MemberInfo& m) {
  m.hasCode = true;
  m.maxStack = in.u2();
  m.maxLocals = in.u2();
  std::uint32_t length = in.u4();
  // The upper bound keeps the length within the 16 bits of MethodRecord::codeLength.
  if (length == 0 || length > 65535) throw ClassFileError("bad code length in " + m.name);
  std::string code = in.bytes(length);
  m.code.assign(code.begin(), code.end());
  std::uint16_t handlers = in.u2();
  for (std::uint16_t i = 0; i < handlers; ++i) {
    ExceptionEntry h{in.u2(), in.u2(), in.u2(), in.u2()};
    m.handlers.push_back(h);
  }
  std::uint16_t attributes = in.u2();
  for (std::uint16_t i = 0; i < attributes; ++i) {
    // The reference stays valid through the nested reads because the pool no longer grows after
    // readPool.
    const std::string& name = cf.utf8At(in.u2());
    std::uint32_t length = in.u4();
    std::size_t end = in.position() + length;
    if (name == "LineNumberTable") {
      readLineNumbers(in, m);
    } else if (name == "LocalVariableTable") {
      readLocalVariables(in, cf, m);
    } else {
      in.skip(length);
    }
    // The tables are read by their own counts, so this compares the two sizes: a LineNumberTable
    // with one entry must declare 6 bytes, 2 for the count and 4 for the entry.
    if (in.position() != end) throw ClassFileError("attribute " + name + " has the wrong length");
  }
}

MemberInfo readMember(Reader& in, const ClassFile& cf, bool isMethod) {
  MemberInfo m;
  m.access = in.u2();
  m.name = cf.utf8At(in.u2());
  m.descriptor = cf.utf8At(in.u2());
  std::uint16_t attributes = in.u2();
  for (std::uint16_t i = 0; i < attributes; ++i) {
    const std::string& name = cf.utf8At(in.u2());
    std::uint32_t length = in.u4();
    std::size_t end = in.position() + length;
    // The same attribute name on the wrong kind of member is skipped like an unknown one.
    if (isMethod && name == "Code") {
      readCode(in, cf, m);
    } else if (!isMethod && name == "ConstantValue") {
      if (length != 2) throw ClassFileError("bad ConstantValue attribute");
      m.constantValue = in.u2();
    } else {
      in.skip(length);
    }
    if (in.position() != end) throw ClassFileError("attribute " + name + " has the wrong length");
  }
  return m;
}

}  // namespace

const std::string& ClassFile::utf8At(std::uint16_t index) const {
  if (index == 0 || index >= pool.size() || pool[index].tag != 1) throw ClassFileError("bad Utf8 index");
  return pool[index].utf8;
}

const std::string& ClassFile::classNameAt(std::uint16_t index) const {
  if (index == 0 || index >= pool.size() || pool[index].tag != 7) throw ClassFileError("bad Class index");
  return utf8At(pool[index].index1);
}

std::uint32_t descriptorArgumentWords(const std::string& descriptor, bool isStatic) {
  std::uint32_t words = isStatic ? 0 : 1;
  for (std::size_t i = 1; i < descriptor.size() && descriptor[i] != ')'; ++i) {
    std::size_t start = i;
    while (i < descriptor.size() && descriptor[i] == '[') ++i;
    // Stops on the ';' of a class name. Without one, find gives npos, which min cuts to the size
    // so that the loop ends.
    if (i < descriptor.size() && descriptor[i] == 'L') i = std::min(descriptor.find(';', i), descriptor.size());
    // An unmoved i means that no '[' was passed, and also that i is still inside the string when
    // it is read.
    bool wide = start == i && (descriptor[i] == 'J' || descriptor[i] == 'D');
    words += wide ? 2 : 1;
  }
  return words;
}

ClassFile parseClassFile(const std::vector<std::uint8_t>& bytes) {
  Reader in(bytes);
  if (in.u4() != 0xCAFEBABE) throw ClassFileError("not a class file");
  ClassFile cf;
  cf.minor = in.u2();
  cf.major = in.u2();
  readPool(in, cf);
  cf.access = in.u2();
  cf.name = cf.classNameAt(in.u2());
  std::uint16_t super = in.u2();
  // Index 0 leaves superName empty, which collectClasses accepts only for java/lang/Object.
  if (super) cf.superName = cf.classNameAt(super);
  std::uint16_t interfaces = in.u2();
  for (std::uint16_t i = 0; i < interfaces; ++i) {
    std::uint16_t index = in.u2();
    cf.interfaceIndexes.push_back(index);
    cf.interfaces.push_back(cf.classNameAt(index));
  }
  std::uint16_t fields = in.u2();
  for (std::uint16_t i = 0; i < fields; ++i) cf.fields.push_back(readMember(in, cf, false));
  std::uint16_t methods = in.u2();
  for (std::uint16_t i = 0; i < methods; ++i) cf.methods.push_back(readMember(in, cf, true));
  std::uint16_t attributes = in.u2();
  for (std::uint16_t i = 0; i < attributes; ++i) {
    const std::string& name = cf.utf8At(in.u2());
    std::uint32_t length = in.u4();
    if (name == "SourceFile") {
      if (length != 2) throw ClassFileError("bad SourceFile attribute");
      cf.sourceFile = cf.utf8At(in.u2());
    } else {
      in.skip(length);
    }
  }
  if (!in.atEnd()) throw ClassFileError("extra bytes after the class file");
  return cf;
}

}  // namespace quor::romizer
