// Fresh handset-storage and memory-card folders for each data-folder test, with an
// outside folder beside them that no handset path may reach.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/datafolder/data_folder_entry.h"
#include "settings/data_folder_map.h"

namespace data_folder_test {

namespace fs = std::filesystem;

// Widens byte by byte without decoding, so it is right for ASCII only.
inline std::u16string utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
// Points into the string, which must outlive the use of the pointer.
inline const std::uint16_t* units(const std::u16string& text) {
  return reinterpret_cast<const std::uint16_t*>(text.data());
}
inline std::int32_t count(const std::u16string& text) { return static_cast<std::int32_t>(text.size()); }

inline void writeFile(const fs::path& path, const std::string& content) {
  // The temporary stream closes at the end of the statement, so the content is on disk when the
  // function returns.
  std::ofstream(path, std::ios::binary) << content;
}

struct Roots {
  fs::path base, storage, card, outside;
  Roots() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/data_folder_XXXXXX";
    // mkdtemp writes the chosen name over the six X in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    base = mkdtemp(buffer.data());
    storage = base / "ms";
    card = base / "mc";
    outside = base / "outside";
    for (const fs::path& folder : {storage, card, outside, storage / "Pictures", card / "Pictures"})
      fs::create_directories(folder);
    writeFile(outside / "secret.txt", "secret");
    DataFolderSetRoots(storage.c_str(), card.c_str());
    DataFolderSetCardState(true, 1);
  }
  ~Roots() {
    std::error_code ignored;
    // Gives the owner back access to the base folder, without which its entries could not be
    // removed. The error_code overloads keep the destructor from throwing.
    fs::permissions(base, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(base, ignored);
  }
};

}  // namespace data_folder_test
