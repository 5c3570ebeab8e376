// A small class-file writer for the parser and loader tests: a constant pool that
// deduplicates, fields, methods with Code, handlers and raw StackMap bytes, and the
// bytes themselves so that a test can falsify any of them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quor::test {

class ClassFileBuilder {
 public:
  using Bytes = std::vector<std::uint8_t>;

  struct Method {
    std::uint16_t flags;
    std::string name, type;
    bool hasCode = true;
    std::uint16_t maxStack = 2, maxLocals = 1;
    Bytes code = {0xB1};  // return
    std::vector<std::array<std::uint16_t, 4>> handlers = {};
    std::vector<Bytes> stackMaps = {};  // each: the StackMap attribute's body
  };

  struct Field {
    std::uint16_t flags;
    std::string name, type;
    std::uint16_t constantValue = 0;
  };

  ClassFileBuilder(std::string name, std::string super = "java/lang/Object", std::uint16_t major = 47)
      : name_(std::move(name)), super_(std::move(super)), major_(major) {}

  std::uint16_t utf8(const std::string& s) { return entry("U" + s, [&] { u1(1), u2(static_cast<std::uint16_t>(s.size())), raw(s); }); }
  std::uint16_t classRef(const std::string& n) {
    std::uint16_t i = utf8(n);
    return entry("C" + n, [&] { u1(7), u2(i); });
  }
  // tag 9 field, 10 method reference.
  std::uint16_t memberRef(std::uint8_t tag, const std::string& owner, const std::string& name, const std::string& type) {
    std::uint16_t c = classRef(owner), n = utf8(name), t = utf8(type);
    std::uint16_t nameType = entry("N" + name + " " + type, [&] { u1(12), u2(n), u2(t); });
    return entry("M" + std::to_string(tag) + owner + "." + name + type, [&] { u1(tag), u2(c), u2(nameType); });
  }
  std::uint16_t integer(std::uint32_t v) { return entry("I" + std::to_string(v), [&] { u1(3), u4(v); }); }
  std::uint16_t floating(std::uint32_t bits) { return entry("F" + std::to_string(bits), [&] { u1(4), u4(bits); }); }
  std::uint16_t longValue(std::uint64_t v) {
    std::uint16_t i = entry("J" + std::to_string(v), [&] { u1(5), u4(static_cast<std::uint32_t>(v >> 32)), u4(static_cast<std::uint32_t>(v)); });
    ++count_;
    return i;
  }
  std::uint16_t string(const std::string& s) {
    std::uint16_t i = utf8(s);
    return entry("S" + s, [&] { u1(8), u2(i); });
  }

  std::uint16_t flags = 0x0021;
  std::vector<std::string> interfaces;
  std::vector<Field> fields;
  std::vector<Method> methods;

  Bytes build() {
    std::uint16_t thisIndex = classRef(name_);
    std::uint16_t superIndex = super_.empty() ? 0 : classRef(super_);
    std::vector<std::uint16_t> interfaceIndexes;
    for (auto& i : interfaces) interfaceIndexes.push_back(classRef(i));
    Bytes body;
    auto put2 = [&](std::uint32_t v) { body.push_back(static_cast<std::uint8_t>(v >> 8)), body.push_back(static_cast<std::uint8_t>(v)); };
    auto put4 = [&](std::uint32_t v) { put2(v >> 16), put2(v & 0xFFFF); };
    put2(flags), put2(thisIndex), put2(superIndex), put2(static_cast<std::uint32_t>(interfaceIndexes.size()));
    for (auto i : interfaceIndexes) put2(i);
    put2(static_cast<std::uint32_t>(fields.size()));
    for (auto& f : fields) {
      put2(f.flags), put2(utf8(f.name)), put2(utf8(f.type));
      if (f.constantValue) {
        put2(1), put2(utf8("ConstantValue")), put4(2), put2(f.constantValue);
      } else {
        put2(0);
      }
    }
    put2(static_cast<std::uint32_t>(methods.size()));
    for (auto& m : methods) {
      put2(m.flags), put2(utf8(m.name)), put2(utf8(m.type));
      if (!m.hasCode) {
        put2(0);
        continue;
      }
      Bytes code;
      auto c2 = [&](std::uint32_t v) { code.push_back(static_cast<std::uint8_t>(v >> 8)), code.push_back(static_cast<std::uint8_t>(v)); };
      auto c4 = [&](std::uint32_t v) { c2(v >> 16), c2(v & 0xFFFF); };
      c2(m.maxStack), c2(m.maxLocals), c4(static_cast<std::uint32_t>(m.code.size()));
      code.insert(code.end(), m.code.begin(), m.code.end());
      c2(static_cast<std::uint32_t>(m.handlers.size()));
      for (auto& h : m.handlers) c2(h[0]), c2(h[1]), c2(h[2]), c2(h[3]);
      c2(static_cast<std::uint32_t>(m.stackMaps.size()));
      for (auto& s : m.stackMaps) {
        c2(utf8("StackMap")), c4(static_cast<std::uint32_t>(s.size()));
        code.insert(code.end(), s.begin(), s.end());
      }
      put2(1), put2(utf8("Code")), put4(static_cast<std::uint32_t>(code.size()));
      body.insert(body.end(), code.begin(), code.end());
    }
    put2(0);  // class attributes
    Bytes out = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, static_cast<std::uint8_t>(major_ >> 8), static_cast<std::uint8_t>(major_)};
    out.push_back(static_cast<std::uint8_t>(count_ >> 8)), out.push_back(static_cast<std::uint8_t>(count_));
    out.insert(out.end(), pool_.begin(), pool_.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

 private:
  template <typename Write>
  std::uint16_t entry(const std::string& key, Write write) {
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    write();
    index_[key] = count_;
    return count_++;
  }
  void u1(std::uint32_t v) { pool_.push_back(static_cast<std::uint8_t>(v)); }
  void u2(std::uint32_t v) { u1(v >> 8), u1(v); }
  void u4(std::uint32_t v) { u2(v >> 16), u2(v & 0xFFFF); }
  void raw(const std::string& s) { pool_.insert(pool_.end(), s.begin(), s.end()); }

  std::string name_, super_;
  std::uint16_t major_;
  std::uint16_t count_ = 1;
  Bytes pool_;
  std::map<std::string, std::uint16_t> index_;
};

}  // namespace quor::test
