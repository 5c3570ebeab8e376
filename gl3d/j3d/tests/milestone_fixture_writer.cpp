// Writes the milestone MIDlet's resources into the folder named by the first argument.
#include <fstream>
#include <string>

#include "milestone_fixtures.h"

namespace {
bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string folder = argv[1];
  bool ok = write(folder + "/figure.mbac", j3dtest::figureBytes()) &&
            write(folder + "/texture.bmp", j3dtest::textureBytes()) &&
            write(folder + "/action.mtra", j3dtest::actionBytes());
  return ok ? 0 : 1;
}
