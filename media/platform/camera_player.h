// The camera: a platform media handler whose lens is the desktop. Every frame is the
// 84 × 70 piece of the screen centred on the mouse pointer; a started player redraws
// its preview every 20 ms, and the snapshot controller encodes one frame as PNG or JPEG.
#pragma once

#include <cstdint>

#include "media/registry/media_handler.h"

namespace quor {

constexpr std::int32_t kMediaCamera = 0x10000064;
constexpr std::int32_t kCameraFrameWidth = 84, kCameraFrameHeight = 70;
constexpr std::int32_t kCameraFrameBytes = kCameraFrameWidth * kCameraFrameHeight * 3;

// Fills kCameraFrameBytes of red, green, blue rows from the top with the screen piece
// whose top-left corner is 42 pixels left of and 35 above the pointer; false when the
// screen cannot be read. The GUI installs it; without one the camera sees nothing.
using CameraScreenGrab = bool (*)(std::uint8_t* rgb);
void cameraSetScreenGrab(CameraScreenGrab grab);
bool cameraGrabFrame(std::uint8_t* rgb);

const MediaHandler* cameraHandler();

}  // namespace quor
