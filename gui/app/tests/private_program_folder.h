// A program folder of a test's own, made from build/bin. The emulator holds its program
// folder's lock and writes its start-up file, settings and projects there, so a test that
// ran it from build/bin itself would be refused beside another such test (or beside a
// developer's emulator) and would change the build's own projects.
#pragma once

#include <filesystem>
#include <functional>

// Fills `program` from `bin`: its files hard-linked (/proc/self/exe then names `program`,
// which makes it the program folder) and its folders linked, but for the entries
// `leftOut` names.
inline void LinkProgramFolder(const std::filesystem::path& bin, const std::filesystem::path& program,
                              const std::function<bool(const std::filesystem::path&)>& leftOut) {
  namespace fs = std::filesystem;
  fs::create_directories(program);
  for (const auto& entry : fs::directory_iterator(bin)) {
    if (leftOut(entry.path())) continue;
    const fs::path target = program / entry.path().filename();
    if (entry.is_directory()) fs::create_directory_symlink(entry.path(), target);
    else fs::create_hard_link(entry.path(), target);
  }
}
