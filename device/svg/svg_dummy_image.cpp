/*
 * Parses a short text into a dummy image record, keeps the records in a process-wide table
 * addressed by one-based handles, and answers drawing, size and transform calls from them.
 * Creation parses first, settles the simulated errors, and then allocates the record and enters it
 * in the table. Later calls look the handle up again, so a deleted one finds null. The mutex
 * covers the lookup but not the use of the record, so an image must not be deleted while another
 * thread still works with it.
 */
#include "device/svg/svg_dummy_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/context/gfx_context.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "vm/platform/Psai.h"

namespace {

constexpr std::int32_t kMaxDataBytes = 512;
constexpr char kMarker[] = "[Dummy SVG]";
constexpr char kQuestion[] = "Yes: Success\nNo: Format error\nCancel: Interrupt";

// Read without a lock, so it has to be installed before other threads start creating images.
SvgDeveloperQuestion gQuestion = nullptr;

// Never destroyed, so a call made during static destruction still finds a live mutex.
std::mutex& tableLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
// Handle n names slot n − 1.
std::vector<SvgDummyImage*>& table() {
  // Touched with tableLock held. Deleting nulls a slot and does not erase it, since erasing would
  // shift the images behind it to other handles.
  static auto* images = new std::vector<SvgDummyImage*>;
  return *images;
}

SvgDummyImage* imageOf(std::int32_t handle) {
  std::lock_guard<std::mutex> hold(tableLock());
  std::vector<SvgDummyImage*>& images = table();
  // Zero needs the first test: it would pass the size comparison and then index slot −1.
  if (handle < 1 || static_cast<std::size_t>(handle) > images.size()) return nullptr;
  return images[static_cast<std::size_t>(handle) - 1];
}

std::int32_t enter(SvgDummyImage* image) {
  std::lock_guard<std::mutex> hold(tableLock());
  std::vector<SvgDummyImage*>& images = table();
  // The lowest free slot is reused, so an old handle can come to name a new image: with 1, 2 and 3
  // created and 2 deleted, the next image is 2 again.
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (!images[i]) {
      images[i] = image;
      return static_cast<std::int32_t>(i + 1);
    }
  }
  try {
    images.push_back(image);
  } catch (const std::bad_alloc&) {
    // The image has not been entered and still belongs to the caller, who must free it.
    return -1;
  }
  return static_cast<std::int32_t>(images.size());
}

struct Description {
  bool marked = false, anyLine = false;
  // These stand when no line sets them. Of several lines with the same key the last one counts.
  std::int32_t width = 100, height = 100, error = 0;
};

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }
// strtol's reading of the number, kept inside its line (strtol itself would skip a line feed).
std::int32_t numberAfter(std::string_view line, std::size_t prefix) {
  // The copy supplies the terminating NUL that strtol needs and a string_view lacks. Text after
  // the digits is ignored, and a line without digits gives 0.
  const std::string number(line.substr(prefix));
  return static_cast<std::int32_t>(std::strtol(number.c_str(), nullptr, 10));
}

// The lines of all the bytes the application passed, separated by line feeds: a NUL byte
// is a byte of its line like any other, not the end of the description.
Description describe(std::string_view text) {
  Description d;
  // The <= makes an empty text one empty line and lets the loop see the piece after a final line
  // feed. For "a\nb" (size 3) the lines start at 0 and 2, then at becomes 4 and the loop ends.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (!line.empty()) d.anyLine = true;
    // Only the start of a line is compared, so the marker may stand on any line and have text
    // after it, while a key with a space before it is ignored.
    if (startsWith(line, kMarker)) d.marked = true;
    else if (startsWith(line, "width=")) d.width = numberAfter(line, 6);
    else if (startsWith(line, "height=")) d.height = numberAfter(line, 7);
    else if (startsWith(line, "error=")) d.error = numberAfter(line, 6);
    at = end + 1;
  }
  return d;
}

void setIdentity(float* m) {
  static constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::memcpy(m, kIdentity, sizeof kIdentity);
}

// m becomes left × m.
void premultiply(float* m, const float* left) {
  // Built aside, because an element of the product needs a whole column of the old m.
  float out[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out[r * 3 + c] = left[r * 3] * m[c] + left[r * 3 + 1] * m[3 + c] + left[r * 3 + 2] * m[6 + c];
  std::memcpy(m, out, sizeof out);
}

void translate(float* m, float tx, float ty) {
  const float t[9] = {1, 0, tx, 0, 1, ty, 0, 0, 1};
  premultiply(m, t);
}

std::int32_t fail(std::int32_t* error, std::int32_t code) {
  if (error) *error = code;
  return -1;
}

}  // namespace

void SvgSetDeveloperQuestion(SvgDeveloperQuestion question) { gQuestion = question; }

std::int32_t RkCvclSvgImageCreate(const std::uint8_t* data, std::int32_t length, std::int32_t* error) {
  if (length >= kMaxDataBytes) return fail(error, -1);
  // Null data or a length of zero or less becomes an empty text, which has no marker and ends as a
  // format error.
  std::size_t n = data && length > 0 ? static_cast<std::size_t>(length) : 0;
  Description d = describe(std::string_view(reinterpret_cast<const char*>(data), n));
  // Asked before the marker is checked, so a Yes for a text without the marker still fails with
  // -2. A Yes is stored as error 0, not 7.
  if (d.error == 7) {
    std::int32_t answer = gQuestion ? gQuestion("PFSVGImageCreate", kQuestion) : 0;
    d.error = answer == kSvgAnswerYes ? 0 : answer == kSvgAnswerCancel ? 3 : 1;
  }
  // Comes before the other simulated errors: error=3 without the marker gives -2, not -4.
  if (d.error == 1 || !d.marked || !d.anyLine) return fail(error, -2);
  if (d.error == 2) return fail(error, -1);
  if (d.error == 3) return fail(error, -4);
  void* block = PsaiMemoryAlloc(sizeof(SvgDummyImage));
  if (!block) return fail(error, -1);
  // Values such as 4, 5 and 6 do not stop the creation and are kept for the later calls. The
  // record has no destructor to run, so freeing the block is enough.
  auto* image = new (block) SvgDummyImage{d.width, d.height, {}, d.error};
  setIdentity(image->transform);
  std::int32_t handle = enter(image);
  if (handle < 0) {
    PsaiMemoryFree(image);
    return fail(error, -1);
  }
  if (error) *error = 0;
  return handle;
}

void RkCvclSvgImageDelete(std::int32_t handle) {
  SvgDummyImage* image = nullptr;
  {
    std::lock_guard<std::mutex> hold(tableLock());
    std::vector<SvgDummyImage*>& images = table();
    if (handle < 1 || static_cast<std::size_t>(handle) > images.size()) return;
    image = images[static_cast<std::size_t>(handle) - 1];
    // Cleared under the same lock that read it, so two deletions racing for one image cannot both
    // get the pointer.
    images[static_cast<std::size_t>(handle) - 1] = nullptr;
  }
  if (image) PsaiMemoryFree(image);
}

// The system fonts' nominal character width is half their height.
std::int32_t RkCvclSvgImageDraw(std::int32_t handle, GfxContext* context, std::int32_t x, std::int32_t y) {
  SvgDummyImage* image = imageOf(handle);
  if (!image || !context || image->error == 5) return -1;
  if (image->error == 6) return -3;
  // The drawing calls below take no context argument, so the target has to be selected first.
  GfxContextSelect(context);
  std::uint32_t saved = GfxContextGetColor(context);
  GfxContextSetColor(context, 0x00FF00);
  GfxFillRect(x, y, image->width, image->height);
  GfxContextSetColor(context, 0x000000);
  GfxDrawRect(x, y, image->width, image->height);
  const GfxFontEngineHooks& fonts = GfxGetFontEngineHooks();
  // Without a height hook or a font the height counts as 0, and the text starts at the middle of
  // the box.
  std::int32_t fontHeight = fonts.fontHeight && context->font ? fonts.fontHeight(context->font) : 0;
  std::int32_t characterWidth = fontHeight / 2;
  GfxDrawText(x + image->width / 2 - (5 * characterWidth) / 4, y + image->height / 2 - fontHeight / 2, u"<SVG>", 5);
  GfxContextSetColor(context, saved);
  return 0;
}

std::int32_t RkCvclSvgImageGetViewportWidth(std::int32_t handle) {
  SvgDummyImage* image = imageOf(handle);
  return image ? image->width : 0;
}

std::int32_t RkCvclSvgImageGetViewportHeight(std::int32_t handle) {
  SvgDummyImage* image = imageOf(handle);
  return image ? image->height : 0;
}

std::int32_t RkCvclSvgImageSetViewportSize(std::int32_t handle, std::int32_t width, std::int32_t height) {
  SvgDummyImage* image = imageOf(handle);
  if (!image || image->error == 3) return -1;
  if (image->error == 4) return -3;
  image->width = width;
  image->height = height;
  return 0;
}

void RkCvclSvgImagePan(std::int32_t handle, float tx, float ty) {
  if (SvgDummyImage* image = imageOf(handle)) translate(image->transform, tx, ty);
}

void RkCvclSvgImageRotate(std::int32_t handle, float angle, float cx, float cy) {
  SvgDummyImage* image = imageOf(handle);
  if (!image) return;
  double a = angle * M_PI / 180.0;
  const float r[9] = {static_cast<float>(std::cos(a)), static_cast<float>(-std::sin(a)), 0,
                      static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0, 0, 0, 1};
  // The centre is moved to the origin, turned about and moved back. By 90 degrees about (5, 5),
  // the point (6, 5) becomes (1, 0), then (0, 1), then (5, 6).
  translate(image->transform, -cx, -cy);
  premultiply(image->transform, r);
  translate(image->transform, cx, cy);
}

void RkCvclSvgImageZoom(std::int32_t handle, float s) {
  SvgDummyImage* image = imageOf(handle);
  if (!image) return;
  const float zoom[9] = {s, 0, 0, 0, s, 0, 0, 0, 1};
  premultiply(image->transform, zoom);
}

void RkCvclSvgImageResetUserTransform(std::int32_t handle) {
  if (SvgDummyImage* image = imageOf(handle)) setIdentity(image->transform);
}

void RkCvclSvgImageToUserSpace(std::int32_t, std::int32_t x, std::int32_t y, float* fx, float* fy) {
  *fx = static_cast<float>(x);
  *fy = static_cast<float>(y);
}

namespace {

// A viewport coordinate as Java's (int) cast gives it: NaN is 0, values beyond the int range
// stay at its ends (a plain C++ cast of those is undefined).
std::int32_t viewportCoordinate(float value) {
  // Must come first: NaN fails both comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  // The bound is exactly 2^31, as a float cannot hold 2^31 − 1; hence >= here.
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

void RkCvclSvgImageToViewportSpace(std::int32_t handle, float fx, float fy, std::int32_t* x, std::int32_t* y) {
  SvgDummyImage* image = imageOf(handle);
  if (!image) {
    *x = *y = 0;
    return;
  }
  // The third row is not needed, since pan, rotate and zoom leave it at 0, 0, 1.
  const float* m = image->transform;
  *x = viewportCoordinate(m[0] * fx + m[1] * fy + m[2]);
  *y = viewportCoordinate(m[3] * fx + m[4] * fy + m[5]);
}

// The table keeps ownership; the pointer is dead once the image is deleted.
const SvgDummyImage* SvgDummyImageOf(std::int32_t handle) { return imageOf(handle); }
