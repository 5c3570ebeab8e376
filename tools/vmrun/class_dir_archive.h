// The VM reads class files only from registered archives; a host directory on the
// launcher's class path is packed into an in-memory stored ZIP of its files.
#pragma once

#include <string>
#include <vector>

namespace quor {

// The directory's files, recursively, with '/'-separated relative names; empty when
// the path is not a directory.
std::vector<char> packDirectoryAsZip(const std::string& directory);

}  // namespace quor
