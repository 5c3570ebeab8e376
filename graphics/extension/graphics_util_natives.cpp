// Natives of com/nuvix/util/GraphicsUtil: pixel reads and writes on an lcdui Graphics,
// region drawing with the Sprite transforms and image anchors (plain and scaled), and
// the pseudo-transparent image draw. Arguments are checked before anything is drawn;
// every path that changes the native clip sets it back.
#include <algorithm>

#include "graphics/context/gfx_context.h"
#include "graphics/extension/graphics_util.h"
#include "graphics/image/image_util_jobs.h"
#include "graphics/image/rk_image.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/porting/rk_graphics.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/support/java_int.h"

using namespace quor;
using lcdui::FieldIndex;
using namespace lcdui::graphics_fields;
using lcdui::intField;

namespace {

// Turns the Java parameters into target coordinates and then into native pixel, image and clip
// calls. A region call is packed into a RegionRequest, checked, placed by the origin and the
// anchor, and cut to the image by cutRegion. The table row of the transform then picks which cuts
// and distances place the result. The native draw gets the whole image, positioned so that the
// region falls on its destination, while NarrowedClip hides the rest and DrawSource swaps in a
// copy when the target would be read while it is written. The pixel calls test the clip themselves
// before they write.
constexpr const char* kGraphics = "javax/microedition/lcdui/Graphics";
constexpr const char* kImage = "javax/microedition/lcdui/Image";
constexpr const char* kNullPointer = "java/lang/NullPointerException";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";

// _nId holds the native handle that the draw calls take; isOffScreen is read as the mutable flag,
// which picks between the plain and the blending draw.
FieldIndex imageMutable{kImage, "isOffScreen", "Z"}, imageId{kImage, "_nId", "I"};
FieldIndex imageWidth{kImage, "_nWidth", "I"}, imageHeight{kImage, "_nHeight", "I"};

// cut tells how much of the request fell outside each side of the image, distance how far the kept
// part lies from each side. Both use the same side order, so even indices run along x and odd ones
// along y; the loop in drawScaledRegion and the table rows depend on that.
struct Region {
  std::int32_t x, y, width, height;  // inside the image
  std::int64_t cut[4];               // left, top, right, bottom
  std::int64_t distance[4];          // x, y, image width - right, image height - bottom
};

// The region cut to the image; false when nothing of it remains.
bool cutRegion(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t iw, std::int64_t ih,
               Region* r) {
  // The sums are 64-bit, so two large Java ints cannot overflow. With x = -3, w = 10 and iw = 5,
  // right is 7, which gives cut[2] = 2 and right = 5; then cut[0] = 3 and x = 0, so 5 columns
  // remain and both x distances are 0.
  if (x >= iw || y >= ih) return false;
  std::int64_t right = x + w, bottom = y + h;
  r->cut[2] = right > iw ? right - iw : 0;
  r->cut[3] = bottom > ih ? bottom - ih : 0;
  right = std::min(right, iw);
  bottom = std::min(bottom, ih);
  r->cut[0] = x < 0 ? -x : 0;
  r->cut[1] = y < 0 ? -y : 0;
  x = std::max<std::int64_t>(x, 0);
  y = std::max<std::int64_t>(y, 0);
  // Catches a request that lies wholly left of or above the image: x = -10 with w = 4 ends with x
  // = 0 and right = -6. On false the contents of r are not complete and must not be used.
  if (x >= right || y >= bottom) return false;
  *r = Region{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(right - x),
              static_cast<std::int32_t>(bottom - y), {r->cut[0], r->cut[1], r->cut[2], r->cut[3]},
              {x, y, iw - right, ih - bottom}};
  return true;
}

// GraphicsUtilIntersect writes its result into its first argument, so it works on a copy.
// Rectangles that only share an edge do not count as overlapping.
bool overlaps(const RkRect& a, const RkRect& b) {
  RkRect copy = a;
  return GraphicsUtilIntersect(&copy, b.x, b.y, b.width, b.height) == 0;
}

// What is drawn: the image itself, or a copy of it when it is the graphics' own target.
class DrawSource {
 public:
  // Destination and region can be compared directly because the test matters only when the image
  // is the target, where both are in the same coordinates. An immutable image never counts as the
  // own target. Without a copy, handle_ stays the image's own handle and the destructor frees
  // nothing.
  DrawSource(const JavaObject* g, const JavaObject* image, bool copyWhenOwnTarget, const RkRect& destination,
             const RkRect& region)
      : handle_(intField(imageId, image)), mutable_(lcdui::booleanField(imageMutable, image)) {
    bool ownTarget = mutable_ && handle_ == intField(gIdScreen, g);
    if (!ownTarget || !(copyWhenOwnTarget || overlaps(destination, region))) return;
    copy_ = RkImageCreateOffscreen(intField(imageWidth, image), intField(imageHeight, image));
    if (copy_ == kRkInvalidHandle) throwByClassName("java/lang/OutOfMemoryError");
    RkGraphicsHandle copier = RkGraphicsCreate(copy_);
    if (copier == kRkInvalidHandle) {
      // The destructor does not run for an object whose constructor has not finished, so the copy
      // has to be destroyed here.
      RkImageDestroy(copy_);
      throwByClassName("java/lang/RuntimeException");
    }
    RkGraphicsDrawImage(copier, handle_, 0, 0, 0);
    RkGraphicsDestroy(copier);
    handle_ = copy_;
  }
  ~DrawSource() {
    if (copy_ != kRkInvalidHandle) RkImageDestroy(copy_);
  }
  RkImageHandle handle() const { return handle_; }
  bool isMutable() const { return mutable_; }

 private:
  RkImageHandle handle_;
  bool mutable_;
  RkImageHandle copy_ = kRkInvalidHandle;
};

// The native clip narrowed to a rectangle for one draw, and set back afterwards.
class NarrowedClip {
 public:
  // When nothing of the rectangle lies inside the current clip, the native clip is left untouched
  // and the destructor has nothing to set back. Callers must test empty() before they draw, since
  // the old clip is then still in force.
  NarrowedClip(RkGraphicsHandle graphics, const RkRect& destination) : graphics_(graphics) {
    RkGraphicsGetClip(graphics_, &saved_);
    clip_ = saved_;
    empty_ = GraphicsUtilIntersect(&clip_, destination.x, destination.y, destination.width, destination.height) != 0;
    if (!empty_) RkGraphicsSetClip(graphics_, &clip_);
  }
  ~NarrowedClip() {
    if (!empty_) RkGraphicsSetClip(graphics_, &saved_);
  }
  bool empty() const { return empty_; }

 private:
  RkGraphicsHandle graphics_;
  RkRect saved_{}, clip_{};
  bool empty_;
};

// The Java arguments shared by both region calls; the sizes and source position are raw and may be
// negative or reach outside the image.
struct RegionRequest {
  JavaObject* g;
  JavaObject* image;
  std::int32_t xSrc, ySrc, width, height, transform, xDest, yDest, anchor;
};

// Must run before anything else uses the request: the transform later indexes
// GraphicsUtilRegionTable without another check. Null objects are reported ahead of a bad
// transform or anchor.
void checkRegionRequest(const RegionRequest& r) {
  if (!r.g || !r.image) throwByClassName(kNullPointer);
  if (!GraphicsUtilCheckTransform(r.transform) || !GraphicsUtilCheckAnchor(r.anchor, 1))
    throwByClassName(kIllegalArgument);
}

// An empty size, a failed anchor step or a region outside the image draws nothing and throws
// nothing, but only after the arguments have passed the check.
void drawRegion(const RegionRequest& r) {
  checkRegionRequest(r);
  if (r.width <= 0 || r.height <= 0) return;
  lcdui::TargetOrigin origin = lcdui::TargetOrigin::of(r.g);
  std::int32_t x = origin.targetX(r.xDest), y = origin.targetY(r.yDest);
  if (GraphicsUtilApplyAnchor(r.anchor, r.transform, r.width, r.height, &x, &y) != 0) return;
  Region region;
  if (!cutRegion(r.xSrc, r.ySrc, r.width, r.height, intField(imageWidth, r.image), intField(imageHeight, r.image),
                 &region))
    return;
  const GraphicsUtilRegionRow& row = GraphicsUtilRegionTable[r.transform];
  // The row names the image side that ends up at the left and at the top of the screen. Where cutX
  // and distanceX are both 0, a region starting at column 4 and placed at 50 has drawX = 46, so
  // that image column 4 lands on 50.
  std::int64_t cornerX = x + region.cut[row.cutX], cornerY = y + region.cut[row.cutY];
  // Transforms 4 to 7 are the Sprite ones with a quarter turn, which exchange width and height on
  // the screen.
  bool turned = r.transform >= 4;
  RkRect destination{static_cast<std::int32_t>(cornerX), static_cast<std::int32_t>(cornerY),
                     turned ? region.height : region.width, turned ? region.width : region.height};
  std::int64_t drawX = cornerX - region.distance[row.distanceX], drawY = cornerY - region.distance[row.distanceY];
  // The draw calls take 32-bit positions, so a position beyond that range draws nothing instead of
  // wrapping to another place.
  if (drawX < INT32_MIN || drawX > INT32_MAX || drawY < INT32_MIN || drawY > INT32_MAX) return;
  RkGraphicsHandle graphics = intField(gId, r.g);
  NarrowedClip clip(graphics, destination);
  if (clip.empty()) return;
  // A copy is made here only if the two rectangles overlap. The source is declared after the clip,
  // so its copy is destroyed before the clip is set back.
  DrawSource source(r.g, r.image, false, destination, RkRect{region.x, region.y, region.width, region.height});
  // Mutable lcdui images are fully opaque, so they need no blending; immutable ones may carry
  // alpha.
  if (source.isMutable())
    RkGraphicsDrawImage(graphics, source.handle(), std::int32_t(drawX), std::int32_t(drawY), r.transform);
  else
    RkGraphicsDrawImageBlend(graphics, source.handle(), std::int32_t(drawX), std::int32_t(drawY), r.transform);
}

// Scales a length along the source's x (or y) extent to the screen.
bool scaled(std::int64_t quantity, std::int64_t screen, std::int64_t source, std::int32_t* out) {
  // Gives quantity × screen / source, cut towards zero: 7 with screen 10 and source 3 gives 23. It
  // is false when the result does not fit 32 bits or the source is 0.
  return GraphicsUtilScale(source, screen, quantity, out);
}

void drawScaledRegion(const RegionRequest& r, std::int32_t destW, std::int32_t destH, std::int32_t mode) {
  checkRegionRequest(r);
  if (mode < 0 || mode > 2) throwByClassName(kIllegalArgument);
  if (r.width <= 0 || r.height <= 0 || destW <= 0 || destH <= 0) return;
  lcdui::TargetOrigin origin = lcdui::TargetOrigin::of(r.g);
  std::int32_t x = origin.targetX(r.xDest), y = origin.targetY(r.yDest);
  if (GraphicsUtilApplyAnchor(r.anchor, r.transform, destW, destH, &x, &y) != 0) return;
  std::int64_t iw = intField(imageWidth, r.image), ih = intField(imageHeight, r.image);
  Region region;
  if (!cutRegion(r.xSrc, r.ySrc, r.width, r.height, iw, ih, &region)) return;
  bool turned = r.transform >= 4;
  // The screen lengths of the source's x and y extents.
  std::int64_t sx = turned ? destH : destW, sy = turned ? destW : destH;
  std::int32_t cut[4], distance[4];
  // Each cut and distance is scaled on its own against the requested size, not the size left after
  // cutting. With width 10 and sx = 25, a cut of 3 columns becomes 75 / 10 = 7 pixels.
  for (int i = 0; i < 4; ++i) {
    bool alongX = i % 2 == 0;
    if (!scaled(region.cut[i], alongX ? sx : sy, alongX ? r.width : r.height, &cut[i]) ||
        !scaled(region.distance[i], alongX ? sx : sy, alongX ? r.width : r.height, &distance[i]))
      return;
  }
  const GraphicsUtilRegionRow& row = GraphicsUtilRegionTable[r.transform];
  std::int64_t cornerX = std::int64_t{x} + cut[row.cutX], cornerY = std::int64_t{y} + cut[row.cutY];
  // Only the cuts at the left and top of the screen are taken off, so the rectangle may reach past
  // the end of the scaled image. It serves as a clip, while sw and sh set the drawn size.
  std::int64_t w = std::int64_t{destW} - cut[row.cutX], h = std::int64_t{destH} - cut[row.cutY];
  std::int64_t drawX = cornerX - distance[row.distanceX], drawY = cornerY - distance[row.distanceY];
  std::int32_t sw, sh;
  if (w <= 0 || h <= 0 || !scaled(iw, sx, r.width, &sw) || !scaled(ih, sy, r.height, &sh) || sw == 0 || sh == 0)
    return;
  // sw and sh were scaled along the source's axes; the swap makes them screen width and height.
  if (turned) std::swap(sw, sh);
  if (cornerX < INT32_MIN || cornerX > INT32_MAX || cornerY < INT32_MIN || cornerY > INT32_MAX ||
      drawX < INT32_MIN || drawX > INT32_MAX || drawY < INT32_MIN || drawY > INT32_MAX)
    return;
  RkRect destination{std::int32_t(cornerX), std::int32_t(cornerY), std::int32_t(w), std::int32_t(h)};
  RkGraphicsHandle graphics = intField(gId, r.g);
  NarrowedClip clip(graphics, destination);
  if (clip.empty()) return;
  // Unlike the plain draw, this one copies the image whenever it is the graphics' own target, even
  // without overlap.
  DrawSource source(r.g, r.image, true, destination, RkRect{region.x, region.y, region.width, region.height});
  RkGraphicsUtilDrawScaled(graphics, source.handle(), std::int32_t(drawX), std::int32_t(drawY), r.transform, sw, sh,
                           mode);
}

// Parameter 9 is the anchor only in the plain call's layout.
RegionRequest regionRequest() {
  return RegionRequest{lcdui::objectParameter(0), lcdui::objectParameter(1), nativeIntParameter(2),
                       nativeIntParameter(3), nativeIntParameter(4), nativeIntParameter(5),
                       nativeIntParameter(6), nativeIntParameter(7), nativeIntParameter(8),
                       nativeIntParameter(9)};
}

// The Java clip translated, inside the current native clip and the translated upper
// clip, all inside the target.
RkRect currentClip(const JavaObject* g) {
  lcdui::TargetOrigin origin = lcdui::TargetOrigin::of(g);
  RkRect clip{0, 0, intField(gWidth, g), intField(gHeight, g)};
  RkRect native;
  RkGraphicsGetClip(intField(gId, g), &native);
  const RkRect parts[] = {
      origin.targetRect(intField(gClipX, g), intField(gClipY, g), intField(gClipW, g), intField(gClipH, g)), native,
      origin.targetRect(intField(gUpperX, g), intField(gUpperY, g), intField(gUpperW, g), intField(gUpperH, g))};
  // Starts from the whole target and narrows it part by part. One empty overlap ends it with a
  // zero rectangle, in which inside() finds no point.
  for (const RkRect& part : parts)
    if (GraphicsUtilIntersect(&clip, part.x, part.y, part.width, part.height) != 0) return RkRect{0, 0, 0, 0};
  return clip;
}

// The right and bottom edges are outside: a clip at 0 with width 10 holds 0 to 9. The sums are
// 64-bit so that an edge near the int limit does not wrap.
bool inside(const RkRect& r, std::int64_t x, std::int64_t y) {
  return x >= r.x && y >= r.y && x < std::int64_t{r.x} + r.width && y < std::int64_t{r.y} + r.height;
}

}  // namespace

extern "C" {

// Both classes must be found before any field is asked for; otherwise an Error is raised and no
// field is looked up.
void Java_com_nuvix_util_GraphicsUtil_initialize() {
  if (!nativeFindClass(kGraphics) || !nativeFindClass(kImage)) {
    nativeThrow("java/lang/Error");
    return;
  }
  for (FieldIndex* f : {&gWidth, &gHeight, &gId, &gClipX, &gClipY, &gClipW, &gClipH, &gIdScreen, &gOriginX, &gOriginY,
                        &gUpperX, &gUpperY, &gUpperW, &gUpperH, &gRgb, &imageMutable, &imageId, &imageWidth,
                        &imageHeight})
    f->get();
}

void Java_com_nuvix_util_GraphicsUtil_getPixel() {
  const JavaObject* g = lcdui::objectParameter(0);
  if (!g) throwByClassName(kNullPointer);
  // The read goes to the target image itself, not through the graphics, so the clip has no say in
  // it. A handle of 0 means there is no image to read from.
  RkImageHandle target = intField(gIdScreen, g);
  if (target == 0) throwByClassName("java/lang/SecurityException");
  std::uint32_t colour = 0;
  lcdui::TargetOrigin origin = lcdui::TargetOrigin::of(g);
  std::int32_t result = RkGraphicsUtilGetPixel(target, origin.targetX(nativeIntParameter(1)),
                                               origin.targetY(nativeIntParameter(2)), &colour);
  // A failed read gives 0, which Java cannot tell from a pixel whose value is 0.
  pushIntResult(result < 0 ? 0 : static_cast<std::int32_t>(colour));
}

void Java_com_nuvix_util_GraphicsUtil_setPixel__Ljavax_microedition_lcdui_Graphics_2II() {
  const JavaObject* g = lcdui::objectParameter(0);
  if (!g) throwByClassName(kNullPointer);
  RkGraphicsHandle graphics = intField(gId, g);
  RkRect clip = currentClip(g);
  RkGraphicsSetClip(graphics, &clip);
  lcdui::TargetOrigin origin = lcdui::TargetOrigin::of(g);
  std::int32_t x = origin.targetX(nativeIntParameter(1)), y = origin.targetY(nativeIntParameter(2));
  // The pixel honours the clip like every other drawing call.
  if (inside(clip, x, y)) RkGraphicsUtilSetPixel(graphics, x, y);
}

void Java_com_nuvix_util_GraphicsUtil_setPixel__Ljavax_microedition_lcdui_Graphics_2III() {
  const JavaObject* g = lcdui::objectParameter(0);
  if (!g) throwByClassName(kNullPointer);
  RkGraphicsHandle graphics = intField(gId, g);
  GfxContext* context = RkGraphicsFromHandle(graphics);
  if (!context) return;
  lcdui::TargetOrigin origin = lcdui::TargetOrigin::of(g);
  std::int32_t x = origin.targetX(nativeIntParameter(1)), y = origin.targetY(nativeIntParameter(2));
  RkRect clip;
  RkGraphicsGetClip(graphics, &clip);
  // This test comes before the colour is changed, so leaving early needs no restoring.
  if (!inside(clip, x, y)) return;
  std::uint32_t saved = GfxContextGetColor(context);
  RkGraphicsSetColor(graphics, static_cast<std::uint32_t>(nativeIntParameter(3)));
  RkGraphicsUtilSetPixel(graphics, x, y);
  RkGraphicsSetColor(graphics, saved);
}

void Java_com_nuvix_util_GraphicsUtil_nativeDrawRegion1() { drawRegion(regionRequest()); }

void Java_com_nuvix_util_GraphicsUtil_nativeDrawRegion2() {
  RegionRequest r = regionRequest();
  // In the scaled call parameters 9 and 10 are the destination size, so the value regionRequest()
  // took as anchor is replaced.
  r.anchor = nativeIntParameter(11);
  drawScaledRegion(r, nativeIntParameter(9), nativeIntParameter(10), nativeIntParameter(12));
}

void Java_com_nuvix_util_GraphicsUtil_drawPseudoTransparentImage() {
  const JavaObject* g = lcdui::objectParameter(0);
  const JavaObject* image = lcdui::objectParameter(1);
  std::int32_t x = nativeIntParameter(2), y = nativeIntParameter(3), anchor = nativeIntParameter(4);
  std::int32_t level = nativeIntParameter(6);
  if (!g || !image) throwByClassName(kNullPointer);
  if (!GraphicsUtilCheckAnchor(anchor, 1) || level < 1 || level > 240) throwByClassName(kIllegalArgument);
  std::int32_t w = intField(imageWidth, image), h = intField(imageHeight, image);
  // Anchor bits are 1 for centre, 8 for right, 32 for bottom and 2 for middle; left, top and 0
  // move nothing. Halves round down, so a width of 5 moves x by 2. The shift is made before the
  // origin is added.
  if (anchor & 1) x = javaIntSub(x, w / 2);
  else if (anchor & 8) x = javaIntSub(x, w);
  if (anchor & 32) y = javaIntSub(y, h);
  else if (anchor & 2) y = javaIntSub(y, h / 2);
  lcdui::TargetOrigin origin = lcdui::TargetOrigin::of(g);
  x = origin.targetX(x);
  y = origin.targetY(y);
  RkGraphicsHandle graphics = intField(gId, g);
  RkImageHandle handle = intField(imageId, image);
  if (lcdui::booleanField(imageMutable, image)) RkGraphicsUtilDrawImage(graphics, handle, x, y);
  else RkGraphicsUtilDrawImageBlend(graphics, handle, x, y);
}

}  // extern "C"
