// A tiny class-file assembler for the verifier tests: a deduplicating constant pool
// with member references, methods with code, handlers and StackMap frames.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quor::test {

class MiniClass {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // A stack-map item: tag in bits 0-7, the operand (pool index or pc) above.
  using Item = std::uint32_t;
  struct Frame {
    std::uint16_t pc;
    std::vector<Item> locals, stack;
  };
  struct Method {
    std::uint16_t flags;
    std::string name, type;
    std::uint16_t maxStack = 4, maxLocals = 4;
    Bytes code;
    std::vector<std::array<std::uint16_t, 4>> handlers;  // start, end, handler, catch type
    std::vector<Frame> frames;
    bool withMap = true;
  };
  struct Field {
    std::uint16_t flags;
    std::string name, type;
  };

  explicit MiniClass(std::string name, std::string super = "java/lang/Object")
      : name_(std::move(name)), super_(std::move(super)) {}

  std::uint16_t utf8(const std::string& s) {
    return entry("U" + s, [&] { u1(1), u2(static_cast<std::uint32_t>(s.size())), pool_.insert(pool_.end(), s.begin(), s.end()); });
  }
  std::uint16_t classRef(const std::string& n) {
    std::uint16_t i = utf8(n);
    return entry("C" + n, [&] { u1(7), u2(i); });
  }
  std::uint16_t integer(std::uint32_t v) { return entry("I" + std::to_string(v), [&] { u1(3), u4(v); }); }
  std::uint16_t longValue(std::uint64_t v) {
    std::uint16_t i = entry("J" + std::to_string(v), [&] { u1(5), u4(static_cast<std::uint32_t>(v >> 32)), u4(static_cast<std::uint32_t>(v)); });
    ++count_;
    return i;
  }
  std::uint16_t string(const std::string& s) {
    std::uint16_t i = utf8(s);
    return entry("S" + s, [&] { u1(8), u2(i); });
  }
  std::uint16_t nameAndType(const std::string& n, const std::string& t) {
    std::uint16_t a = utf8(n), b = utf8(t);
    return entry("N" + n + ":" + t, [&] { u1(12), u2(a), u2(b); });
  }
  std::uint16_t fieldRef(const std::string& c, const std::string& n, const std::string& t) { return member(9, c, n, t); }
  std::uint16_t methodRef(const std::string& c, const std::string& n, const std::string& t) { return member(10, c, n, t); }
  std::uint16_t interfaceMethodRef(const std::string& c, const std::string& n, const std::string& t) {
    return member(11, c, n, t);
  }

  Item object(const std::string& className) { return 7u | static_cast<Item>(classRef(className)) << 8; }
  static Item uninitialized(std::uint16_t pc) { return 8u | static_cast<Item>(pc) << 8; }

  std::uint16_t flags = 0x0021;
  std::vector<Field> fields;
  std::vector<Method> methods;

  Bytes build() {
    std::uint16_t thisIndex = classRef(name_), superIndex = classRef(super_);
    for (auto& m : methods) utf8(m.name), utf8(m.type), utf8("Code"), utf8("StackMap");
    for (auto& f : fields) utf8(f.name), utf8(f.type);
    Bytes body;
    auto put2 = [&](Bytes& b, std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v >> 8)), b.push_back(static_cast<std::uint8_t>(v)); };
    auto put4 = [&](Bytes& b, std::uint32_t v) { put2(b, v >> 16), put2(b, v & 0xFFFF); };
    put2(body, flags), put2(body, thisIndex), put2(body, superIndex), put2(body, 0);
    put2(body, static_cast<std::uint32_t>(fields.size()));
    for (auto& f : fields) put2(body, f.flags), put2(body, utf8(f.name)), put2(body, utf8(f.type)), put2(body, 0);
    put2(body, static_cast<std::uint32_t>(methods.size()));
    for (auto& m : methods) {
      put2(body, m.flags), put2(body, utf8(m.name)), put2(body, utf8(m.type));
      if (m.code.empty()) {
        put2(body, 0);
        continue;
      }
      Bytes code;
      put2(code, m.maxStack), put2(code, m.maxLocals), put4(code, static_cast<std::uint32_t>(m.code.size()));
      code.insert(code.end(), m.code.begin(), m.code.end());
      put2(code, static_cast<std::uint32_t>(m.handlers.size()));
      for (auto& h : m.handlers) put2(code, h[0]), put2(code, h[1]), put2(code, h[2]), put2(code, h[3]);
      if (m.withMap) {
        Bytes map;
        put2(map, static_cast<std::uint32_t>(m.frames.size()));
        auto items = [&](const std::vector<Item>& list) {
          put2(map, static_cast<std::uint32_t>(list.size()));
          for (Item i : list) {
            map.push_back(static_cast<std::uint8_t>(i));
            if ((i & 0xFF) >= 7) put2(map, i >> 8);
          }
        };
        for (auto& f : m.frames) put2(map, f.pc), items(f.locals), items(f.stack);
        put2(code, 1), put2(code, utf8("StackMap")), put4(code, static_cast<std::uint32_t>(map.size()));
        code.insert(code.end(), map.begin(), map.end());
      } else {
        put2(code, 0);
      }
      put2(body, 1), put2(body, utf8("Code")), put4(body, static_cast<std::uint32_t>(code.size()));
      body.insert(body.end(), code.begin(), code.end());
    }
    put2(body, 0);
    Bytes out = {0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45};
    put2(out, count_);
    out.insert(out.end(), pool_.begin(), pool_.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

 private:
  std::uint16_t member(std::uint8_t tag, const std::string& c, const std::string& n, const std::string& t) {
    std::uint16_t ci = classRef(c), nt = nameAndType(n, t);
    return entry(std::to_string(tag) + c + "." + n + ":" + t, [&] { u1(tag), u2(ci), u2(nt); });
  }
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

  std::string name_, super_;
  std::uint16_t count_ = 1;
  Bytes pool_;
  std::map<std::string, std::uint16_t> index_;
};

}  // namespace quor::test
