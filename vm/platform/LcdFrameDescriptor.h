// The 32-byte record through which the handset's graphics draws into an LCD buffer.
// Its two addresses are 32-bit VM words (the pixels and the owner live in the low arena).
// The platform layer hands it from the GUI to the graphics engine (PsaiScreenGetFrame).
#pragma once

#include <cstdint>

struct LcdFrameDescriptor {
  std::uint16_t bitsPerPixel;  // 16
  std::uint16_t width;         // 1200
  std::uint16_t height;        // 1200
  std::uint16_t rowLength;     // 1200 pixels
  std::uint32_t alphaMask;     // 0
  std::uint32_t redMask;       // 0x7C00
  std::uint32_t greenMask;     // 0x03E0
  std::uint32_t blueMask;      // 0x001F
  std::uint32_t pixels;        // the normal bitmap
  std::uint32_t owner;         // the CWinVMInterface that filled the buffer
};
static_assert(sizeof(LcdFrameDescriptor) == 32);
