// j3d_direct_frame: a test MIDlet's frame drawn straight with an engine library, in a
// program of its own (the OpenGL build keeps one GL context a process), written to
// standard output as RGB555 pixels, two bytes each (least significant first), row after
// row. The tests compare the LCD of the emulator with it.
//   j3d_direct_frame LIBRARY figure FRAME WIDTH HEIGHT BACKGROUND   FigureMidlet's canvas
//   j3d_direct_frame LIBRARY order WIDTH HEIGHT                     TextureOrderMidlet's canvas
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "direct_drawing.h"

int main(int argc, char** argv) {
  using namespace j3dtest;
  const bool figure = argc == 7 && std::strcmp(argv[2], "figure") == 0;
  const bool order = argc == 5 && std::strcmp(argv[2], "order") == 0;
  if (!figure && !order) {
    std::fprintf(stderr,
                 "usage: j3d_direct_frame LIBRARY figure FRAME WIDTH HEIGHT BACKGROUND\n"
                 "       j3d_direct_frame LIBRARY order WIDTH HEIGHT\n");
    return 2;
  }
  engineLibrary() = argv[1];
  if (!engine().handle) {
    std::fprintf(stderr, "j3d_direct_frame: %s\n", dlerror());
    return 1;
  }
  const int width = std::atoi(argv[figure ? 4 : 3]), height = std::atoi(argv[figure ? 5 : 4]);
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    std::fprintf(stderr, "j3d_direct_frame: bad size\n");
    return 2;
  }
  bool drawn = false;
  std::vector<std::uint16_t> pixels =
      figure ? DirectFrame(std::atoi(argv[3]), width, height, static_cast<std::uint16_t>(std::atoi(argv[6])), &drawn)
             : OrderFrame(width, height, &drawn);
  if (!drawn) {
    std::fprintf(stderr, "j3d_direct_frame: the engine did not draw the frame\n");
    return 1;
  }
  std::vector<unsigned char> bytes;
  for (std::uint16_t p : pixels) bytes.insert(bytes.end(), {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8)});
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
