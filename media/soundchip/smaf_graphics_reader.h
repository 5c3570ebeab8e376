// SMAF graphics track reader: the pictures of a graphics track ("GTR" chunk) as this
// library lays them out. The published SMAF structure gives the track's parts (a header
// of format type, player type, text encoding type, colour type, timebase and options; a
// set-up chunk; sequence data chunks of durations and events; optional font and image
// data chunks) but not their bytes; the bytes below are this library's own:
//   header: format type 0 (Handyphone Standard), player type, text encoding type, colour
//     type 0 (16-bit pixels), timebase (the score tracks' codes), option size, options;
//   "Gtsu" set-up: display width and height (two bytes each, 1 to 1024) and the
//     background colour;
//   "Gimd" image data: images one after the other, each its width and height (two bytes
//     each, 1 to 1024) and its pixels row by row;
//   "Gtsq" sequence data (each chunk one sub-sequence): a duration (a variable-length
//     number of timebase units, as the Mobile Standard writes them), then an event:
//     0x01 plane image x y (show image on plane 1 or 2 with its top left at x, y, two
//     bytes each, signed), 0x02 plane (clear the plane), 0x03 colour (the background),
//     0xFF 0x00 (nothing), 0xFF 0x2F 0x00 (the end).
// Colours and pixels are RGB555, two bytes most significant first; a pixel with bit 15
// set is transparent. Plane 2 lies over plane 1 over the background. Text and fonts are
// not read. Every size, count and index is checked against the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quor::soundchip {

constexpr std::uint16_t kSmafTransparent = 0x8000;
constexpr int kSmafPlanes = 2;  // above the background

struct SmafImage {
  std::uint16_t width = 0, height = 0;
  std::vector<std::uint16_t> pixels;
};

struct SmafPictureEvent {
  enum Kind : std::uint8_t { kShow = 1, kClear = 2, kBackground = 3 };
  std::uint32_t timeMs;
  Kind kind;
  std::uint8_t plane;       // 1 or 2
  std::uint16_t image;      // an index into the images
  std::int16_t x, y;
  std::uint16_t colour;
};

// Empty (width 0) when the content has no pictures.
struct SmafPictures {
  std::uint16_t width = 0, height = 0;
  std::uint16_t background = 0;
  std::vector<SmafImage> images;
  std::vector<SmafPictureEvent> events;  // in time order
};

// Reads the body of a graphics track chunk; false with a reason when it does not follow
// the layout above.
bool ReadSmafGraphics(const std::uint8_t* data, std::size_t size, SmafPictures& out, std::string& error);

// The display at one moment: the background and the planes' images, row by row.
class SmafPicturePlanes {
 public:
  void Reset(const SmafPictures& pictures);
  void Apply(const SmafPictures& pictures, const SmafPictureEvent& event);
  // width × height pixels of the display as the planes show it now.
  void Compose(const SmafPictures& pictures, std::vector<std::uint16_t>& frame) const;

 private:
  struct Plane {
    int image = -1;
    std::int16_t x = 0, y = 0;
  };
  std::uint16_t background_ = 0;
  Plane planes_[kSmafPlanes];
};

}  // namespace quor::soundchip
