#include "media/soundchip/smaf_graphics_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "media/soundchip/smaf_chunks.h"

namespace quor::soundchip {
namespace {

constexpr std::uint16_t kMaxSide = 1024;
constexpr std::size_t kMaxImages = 256, kMaxEvents = 1u << 16;
constexpr std::uint64_t kMaxMs = 0x7FFFFFFF;
constexpr std::uint8_t kFormatHandyphone = 0, kColour16 = 0;
constexpr std::uint8_t kEventShow = 1, kEventClear = 2, kEventBackground = 3;

bool Side(SmafCursor& c, std::uint16_t& side) {
  if (!c.Has(2)) return false;
  side = static_cast<std::uint16_t>(c.Be(2));
  return side >= 1 && side <= kMaxSide;
}

bool ReadSetUp(SmafCursor c, SmafPictures& out, std::string& error) {
  if (!Side(c, out.width) || !Side(c, out.height) || !c.Has(2)) return error = "bad graphics set-up", false;
  out.background = static_cast<std::uint16_t>(c.Be(2));
  return true;
}

bool ReadImages(SmafCursor c, SmafPictures& out, std::string& error) {
  while (!c.AtEnd()) {
    SmafImage image;
    if (out.images.size() == kMaxImages || !Side(c, image.width) || !Side(c, image.height))
      return error = "bad image header", false;
    std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (!c.Has(pixels * 2)) return error = "image data cut", false;
    image.pixels.resize(pixels);
    for (std::uint16_t& p : image.pixels) p = static_cast<std::uint16_t>(c.Be(2));
    out.images.push_back(std::move(image));
  }
  return true;
}

// A Mobile Standard variable-length number of at most four bytes.
bool Number(SmafCursor& c, std::uint32_t& v) {
  std::uint8_t b;
  if (!c.Byte(b)) return false;
  v = b & 0x7F;
  for (int i = 1; b & 0x80; ++i) {
    if (i == 4 || !c.Byte(b)) return false;
    v = v << 7 | (b & 0x7F);
  }
  return true;
}

bool Plane(SmafCursor& c, std::uint8_t& plane) { return c.Byte(plane) && plane >= 1 && plane <= kSmafPlanes; }

// One event after its duration; `ended` at the end of the sequence.
bool ReadEvent(SmafCursor& c, std::uint32_t timeMs, const SmafPictures& pictures, std::vector<SmafPictureEvent>& out,
               bool& ended, std::string& error) {
  std::uint8_t code;
  if (!c.Byte(code)) return error = "graphics event missing", false;
  SmafPictureEvent e{timeMs, SmafPictureEvent::kClear, 0, 0, 0, 0, 0};
  switch (code) {
    case kEventShow: {
      std::uint8_t image;
      if (!Plane(c, e.plane) || !c.Byte(image) || !c.Has(4)) return error = "graphics event cut", false;
      if (image >= pictures.images.size()) return error = "no such image", false;
      e.kind = SmafPictureEvent::kShow;
      e.image = image;
      e.x = static_cast<std::int16_t>(c.Be(2));
      e.y = static_cast<std::int16_t>(c.Be(2));
      break;
    }
    case kEventClear:
      if (!Plane(c, e.plane)) return error = "graphics event cut", false;
      break;
    case kEventBackground:
      if (!c.Has(2)) return error = "graphics event cut", false;
      e.kind = SmafPictureEvent::kBackground;
      e.colour = static_cast<std::uint16_t>(c.Be(2));
      break;
    case 0xFF: {
      std::uint8_t kind, zero;
      if (!c.Byte(kind)) return error = "graphics event cut", false;
      if (kind == 0x00) return true;
      if (kind != 0x2F || !c.Byte(zero) || zero != 0x00) return error = "unknown graphics event", false;
      ended = true;
      return true;
    }
    default: return error = "unknown graphics event", false;
  }
  if (out.size() >= kMaxEvents) return error = "too many graphics events", false;
  out.push_back(e);
  return true;
}

bool ReadSequence(SmafCursor c, std::uint32_t unitMs, const SmafPictures& pictures,
                  std::vector<SmafPictureEvent>& out, std::string& error) {
  std::uint64_t now = 0;
  bool ended = false;
  while (!c.AtEnd() && !ended) {
    std::uint32_t duration;
    if (!Number(c, duration)) return error = "bad graphics duration", false;
    now += static_cast<std::uint64_t>(duration) * unitMs;
    if (now > kMaxMs) return error = "longer than a signed 32-bit ms count", false;
    if (!ReadEvent(c, static_cast<std::uint32_t>(now), pictures, out, ended, error)) return false;
  }
  return true;
}

}  // namespace

bool ReadSmafGraphics(const std::uint8_t* data, std::size_t size, SmafPictures& out, std::string& error) {
  out = {};
  SmafCursor track{data, size};
  std::uint8_t format, player, textType, colourType, timebase, optionSize;
  if (!data || !track.Byte(format) || !track.Byte(player) || !track.Byte(textType) || !track.Byte(colourType) ||
      !track.Byte(timebase) || !track.Byte(optionSize) || !track.Has(optionSize))
    return error = "graphics track header cut", false;
  if (format != kFormatHandyphone || colourType != kColour16) return error = "unknown graphics format", false;
  std::uint32_t unitMs = SmafTimebaseMs(timebase);
  if (!unitMs) return error = "unknown timebase", false;
  track.at += optionSize;
  // The set-up and the images come first: the sequences refer to them.
  std::vector<SmafCursor> sequences;
  bool setUp = false, imageData = false;
  try {
    while (!track.AtEnd()) {
      char id[4];
      SmafCursor body{nullptr, 0};
      if (!SmafNextChunk(track, id, body, error)) return false;
      if (std::memcmp(id, "Gtsu", 4) == 0) {
        if (setUp) return error = "two set-up chunks", false;
        if (!ReadSetUp(body, out, error)) return false;
        setUp = true;
      } else if (std::memcmp(id, "Gimd", 4) == 0) {
        if (imageData) return error = "two image data chunks", false;
        imageData = true;
        if (!ReadImages(body, out, error)) return false;
      } else if (std::memcmp(id, "Gtsq", 4) == 0) {
        sequences.push_back(body);
      }
    }
    if (!setUp) return error = "graphics track without set-up", false;
    if (sequences.empty()) return error = "graphics track without sequence data", false;
    for (const SmafCursor& sequence : sequences)
      if (!ReadSequence(sequence, unitMs, out, out.events, error)) return false;
  } catch (const std::bad_alloc&) {
    return error = "out of memory", false;
  }
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const SmafPictureEvent& a, const SmafPictureEvent& b) { return a.timeMs < b.timeMs; });
  return true;
}

void SmafPicturePlanes::Reset(const SmafPictures& pictures) {
  background_ = pictures.background;
  for (Plane& p : planes_) p = Plane{};
}

void SmafPicturePlanes::Apply(const SmafPictures& pictures, const SmafPictureEvent& e) {
  if (e.kind == SmafPictureEvent::kBackground) {
    background_ = e.colour;
    return;
  }
  if (e.plane < 1 || e.plane > kSmafPlanes) return;
  Plane& p = planes_[e.plane - 1];
  p = Plane{};
  if (e.kind == SmafPictureEvent::kShow && e.image < pictures.images.size()) p = {e.image, e.x, e.y};
}

void SmafPicturePlanes::Compose(const SmafPictures& pictures, std::vector<std::uint16_t>& frame) const {
  const int width = pictures.width, height = pictures.height;
  frame.assign(static_cast<std::size_t>(width) * height, static_cast<std::uint16_t>(background_ & 0x7FFF));
  for (const Plane& p : planes_) {
    if (p.image < 0) continue;
    const SmafImage& image = pictures.images[static_cast<std::size_t>(p.image)];
    int top = std::max(0, -static_cast<int>(p.y)), bottom = std::min<int>(image.height, height - p.y);
    int left = std::max(0, -static_cast<int>(p.x)), right = std::min<int>(image.width, width - p.x);
    for (int i = top; i < bottom; ++i)
      for (int j = left; j < right; ++j) {
        std::uint16_t pixel = image.pixels[static_cast<std::size_t>(i) * image.width + j];
        if (!(pixel & kSmafTransparent)) frame[static_cast<std::size_t>(i + p.y) * width + (j + p.x)] = pixel;
      }
  }
}

}  // namespace quor::soundchip
