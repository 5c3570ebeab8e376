// The ROM image checker: verifies, on the image linked into the program, every
// invariant the VM relies on without checking at run time.
#pragma once

#include <string>
#include <vector>

#include "vm/rom/rom_image.h"

namespace quor {

// One line per violated invariant; empty when the image is sound.
std::vector<std::string> romCheckImage(const RomImage& image);

}  // namespace quor
