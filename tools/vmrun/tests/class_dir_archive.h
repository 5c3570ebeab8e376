// A host folder packed into an in-memory stored ZIP of its files, for tests that run
// compiled classes as an application's registered archive.
#pragma once

#include <string>
#include <vector>

namespace quor {

// The directory's files, recursively, with '/'-separated relative names; empty when
// the path is not a directory.
std::vector<char> packDirectoryAsZip(const std::string& directory);

}  // namespace quor
