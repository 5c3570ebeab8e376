// romcheck: checks the invariants of the ROM image linked into this program.
// Exit status 0 when the image is sound, 1 with one line per problem otherwise.
#include <cstdio>

#include "vm/rom/rom_check.h"

int main() {
  const quor::RomImage* image = quor::romImage();
  if (!image) {
    std::fprintf(stderr, "romcheck: no ROM image linked\n");
    return 1;
  }
  std::vector<std::string> problems = quor::romCheckImage(*image);
  for (const std::string& p : problems) std::fprintf(stderr, "romcheck: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::printf("romcheck: ROM image OK (%u class records)\n", image->classCount);
  return 0;
}
