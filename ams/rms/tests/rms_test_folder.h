// A fresh application folder for each record-store test, and file helpers.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ams/rms/rk_file.h"
#include "vm/platform/PsaiGuiServices.h"

namespace rms_test {

using Bytes = std::vector<std::uint8_t>;

// The folder sits one level inside a private one, so that a name that would leave it
// ("../x") is checked against a place no other program writes to.
inline std::string makeFolder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/rms_test_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const std::string folder = std::string(mkdtemp(buffer.data())) + "/app/";
  std::filesystem::create_directory(folder);
  return folder;
}

// Points PsaiFileOpen at a new empty folder and starts the layer afresh.
inline std::string useNewAppFolder() {
  std::string folder = makeFolder();
  PsaiDefaultHeadlessGui().setProjectAppFolder(folder);
  RkFileSetRecordStoreLimitSource(nullptr);
  RkFileSetCommitChecking(1);
  RkFileInitialize();
  return folder;
}

inline Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void putBig(Bytes& out, std::int32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(std::uint32_t(value) >> shift));
}

inline std::int32_t getBig(const Bytes& in, std::size_t at) {
  return static_cast<std::int32_t>(std::uint32_t(in[at]) << 24 | in[at + 1] << 16 | in[at + 2] << 8 | in[at + 3]);
}

inline RkFileHandleId openName(const std::u16string& name, std::uint8_t mode) {
  return RkFileOpen(name.data(), static_cast<std::int16_t>(name.size()), mode);
}

inline std::u16string suiteName(const std::u16string& a, const std::u16string& b, std::uint8_t type) {
  std::int32_t length = RkFileGetFileNameBySuite(a.data(), static_cast<std::int16_t>(a.size()), b.data(),
                                                 static_cast<std::int16_t>(b.size()), type, nullptr);
  std::u16string name(static_cast<std::size_t>(length), u'?');
  RkFileGetFileNameBySuite(a.data(), static_cast<std::int16_t>(a.size()), b.data(), static_cast<std::int16_t>(b.size()),
                           type, name.data());
  return name;
}

inline std::string narrow(const std::u16string& name) { return std::string(name.begin(), name.end()); }

}  // namespace rms_test
