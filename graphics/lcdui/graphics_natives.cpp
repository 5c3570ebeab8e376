// Natives of javax/microedition/lcdui/Graphics: the Java clip, upper clip and origin kept
// in the object's fields are turned into the native clip of its context; arguments are
// checked as MIDP 2.0 asks before anything is drawn through the porting functions.
// Origins and coordinates wrap as Java's int arithmetic does: the origin reaches every
// coordinate through lcdui::TargetOrigin, and what the natives add to a coordinate after
// it (anchors, transforms, rows) goes through vm/support/java_int.h.
//
// On the Java side every application callback runs on the UI event thread under one lock;
// repaint requests merge into one rectangle, callSerially runs after pending repaints and
// showNotify comes before the first paint. GameCanvas draws into a mutable Image and keeps
// its key states in Java; on the GUI side one repaint at most is pending, so a GameCanvas
// flushing in a tight loop cannot flood the GUI thread.
#include <algorithm>
#include <cstdlib>

#include "graphics/context/gfx_context.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/font/gfx_font.h"
#include "graphics/font/rk_font.h"
#include "graphics/lcdui/lcdui_graphics.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "vm/execution/exceptions.h"
#include "vm/platform/RkPorting.h"
#include "vm/support/java_int.h"

using namespace quor;
using lcdui::FieldIndex;
using namespace lcdui::graphics_fields;

namespace {

constexpr const char* kGraphics = "javax/microedition/lcdui/Graphics";
constexpr const char* kImage = "javax/microedition/lcdui/Image";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kNullPointer = "java/lang/NullPointerException";
constexpr const char* kArrayIndex = "java/lang/ArrayIndexOutOfBoundsException";

FieldIndex imageId{kImage, "_nId", "I"}, imageWidth{kImage, "_nWidth", "I"}, imageHeight{kImage, "_nHeight", "I"};
FieldIndex imageMutable{kImage, "isOffScreen", "Z"};
NativeFinalizerRecord graphicsFinalizer{};

// Each anchor is one bit, so masks pick out a group: 0x0D is HCENTER, LEFT and RIGHT (1 + 4 + 8),
// 0x32 is VCENTER, TOP and BOTTOM (2 + 16 + 32), 0x70 is TOP, BOTTOM and BASELINE (16 + 32 + 64).
constexpr std::int32_t kHCenter = 1, kVCenter = 2, kLeft = 4, kRight = 8, kTop = 16, kBottom = 32, kBaseline = 64;

// The receiver's fields as one value, read at the native's start.
struct JavaGraphics {
  JavaObject* object;
  RkGraphicsHandle handle;
  // A copy taken when the receiver is read. translate and setOrigin write a new origin to the
  // fields, but this value keeps the old one for the rest of the native.
  lcdui::TargetOrigin origin;

  static JavaGraphics receiver() {
    JavaObject* g = getNativeReceiver();
    return JavaGraphics{g, lcdui::intField(gId, g), lcdui::TargetOrigin::of(g)};
  }
  // Already in target coordinates, so the origin is not added here, unlike the two clips below.
  RkRect target() const { return RkRect{0, 0, lcdui::intField(gWidth, object), lcdui::intField(gHeight, object)}; }
  // Reads the fields anew on each call, so setUpperClip sees the values it has just stored.
  RkRect upperClip() const {
    return origin.targetRect(lcdui::intField(gUpperX, object), lcdui::intField(gUpperY, object),
                             lcdui::intField(gUpperW, object), lcdui::intField(gUpperH, object));
  }
  RkRect javaClip() const {
    return origin.targetRect(lcdui::intField(gClipX, object), lcdui::intField(gClipY, object),
                             lcdui::intField(gClipW, object), lcdui::intField(gClipH, object));
  }
  // The rectangle of parameters 1 to 4 (x, y, width, height) on the target.
  RkRect rectangleParameter() const {
    return origin.targetRect(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3),
                             nativeIntParameter(4));
  }
};

// The overlap of two rectangles; false (result untouched) when they do not overlap.
bool intersect(const RkRect& a, const RkRect& b, RkRect* out) {
  // Edges are summed in 64 bits, because x + width may pass the int range: 2147483640 + 100 would
  // wrap to a negative right edge. The overlap itself is no larger than either rectangle, so it
  // fits an int again.
  std::int64_t left = std::max<std::int64_t>(a.x, b.x), top = std::max<std::int64_t>(a.y, b.y);
  std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
  std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
  // Rectangles that only touch do not overlap: 0..10 and 10..20 give left 10 and right 10.
  if (right <= left || bottom <= top) return false;
  *out = RkRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
  return true;
}

// The clip translated, inside the upper clip and the target.
RkRect nativeClipOf(const JavaGraphics& g, const RkRect& clip) {
  RkRect upper;
  // A clip with nothing in common with the target still comes back as a rectangle of size zero, so
  // the callers always have a clip to set and need no failure path.
  if (!intersect(g.upperClip(), g.target(), &upper)) return RkRect{0, 0, 0, 0};
  RkRect result;
  if (!intersect(clip, upper, &result)) return RkRect{upper.x, upper.y, 0, 0};
  return result;
}

// Must run after each change of the Java clip fields. translate and setOrigin do without it, since
// they shift the clip fields against the origin and the clip stays put on the target.
void updateNativeClip(const JavaGraphics& g) {
  RkRect clip = nativeClipOf(g, g.javaClip());
  RkGraphicsSetClip(g.handle, &clip);
}

// Coordinates here are relative to the origin, as Java sees them. The four fields are written
// before updateNativeClip, which reads them back through javaClip.
void storeJavaClip(const JavaGraphics& g, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  lcdui::setIntField(gClipX, g.object, x);
  lcdui::setIntField(gClipY, g.object, y);
  lcdui::setIntField(gClipW, g.object, w);
  lcdui::setIntField(gClipH, g.object, h);
  updateNativeClip(g);
}

// A drawing call inside the destination rectangle, with the clip put back afterwards.
class ScopedClip {
 public:
  ScopedClip(const JavaGraphics& g, const RkRect& destination) : handle_(g.handle) {
    RkGraphicsGetClip(handle_, &saved_);
    // Zero size is the starting point, so a destination wholly outside the current clip draws
    // nothing. Otherwise the overlap is used: destination 10,10 20x20 under clip 0,0 15x15 gives
    // 10,10 5x5.
    RkRect clip{saved_.x, saved_.y, 0, 0};
    RkRect inside;
    if (intersect(destination, saved_, &inside)) clip = nativeClipOf(g, inside);
    RkGraphicsSetClip(handle_, &clip);
  }
  // The Java clip fields are not touched by the narrowing, so without this the native clip would
  // stay at the last destination and no longer match them.
  ~ScopedClip() { RkGraphicsSetClip(handle_, &saved_); }

 private:
  RkGraphicsHandle handle_;
  RkRect saved_;
};

// Zero passes as the default, top left. Otherwise exactly one horizontal bit is needed, and the
// bits left by verticalMask must equal one of the verticals; a bit outside both masks is ignored.
// So LEFT alone (4) fails for want of a vertical, HCENTER|LEFT|TOP (21) fails on its horizontal 5,
// and LEFT|TOP (20) passes.
bool validAnchor(std::int32_t anchor, std::int32_t verticalMask, std::initializer_list<std::int32_t> verticals) {
  if (anchor == 0) return true;
  if (anchor < 0 || anchor >= 128) return false;
  std::int32_t horizontal = anchor & 0x0D;
  if (horizontal != kHCenter && horizontal != kLeft && horizontal != kRight) return false;
  std::int32_t vertical = anchor & verticalMask;
  return std::find(verticals.begin(), verticals.end(), vertical) != verticals.end();
}
bool validTextAnchor(std::int32_t anchor) { return validAnchor(anchor, 0x70, {kTop, kBottom, kBaseline}); }
bool validImageAnchor(std::int32_t anchor) { return validAnchor(anchor, 0x32, {kVCenter, kTop, kBottom}); }

// The distance to add to x so that the anchor point falls on it. Halves round toward zero: width 7
// with HCENTER gives -3. LEFT and anchor 0 need no shift.
std::int32_t horizontalOffset(std::int32_t anchor, std::int32_t width) {
  if (anchor & kHCenter) return -(width / 2);
  if (anchor & kRight) return -width;
  return 0;
}

std::int32_t imageVerticalOffset(std::int32_t anchor, std::int32_t height) {
  if (anchor & kBottom) return -height;
  if (anchor & kVCenter) return -(height / 2);
  return 0;
}

std::int32_t positive(std::int32_t v) { return v > 0 ? v : 0; }

// The shift from the anchor line to the top of the text; negative metrics count as zero. With
// leading 2, ascent 10 and descent 3, BOTTOM gives -15, BASELINE -10 and TOP 0. Without a usable
// font there is nothing to measure and y stays.
std::int32_t textVerticalOffset(const GfxFont* font, std::int32_t anchor) {
  if (!font || font == GfxInvalidFont()) return 0;
  if (anchor & kBottom) return -(positive(font->leading) + positive(font->ascent) + positive(font->descent));
  if (anchor & kBaseline) return -positive(font->ascent);
  return 0;
}

// Shared end of the four text natives, which check the anchor and the range beforehand. x and y
// arrive relative to the origin; the anchor shift is applied first and the origin last. The text
// must stay pinned by the caller until this returns.
void drawText(const JavaGraphics& g, const char16_t* text, std::int32_t count, std::int32_t x, std::int32_t y,
              std::int32_t anchor) {
  if (count <= 0) return;
  GfxContext* context = RkGraphicsFromHandle(g.handle);
  if (!context) return;
  GfxFont* font = context->font;
  bool hasFont = font && font != GfxInvalidFont();
  // Without a valid font the width counts as zero and x is not shifted, but the string is still
  // passed on to the porting function.
  std::int32_t width = hasFont ? RkFontCharsWidth(RkFontToHandle(font), text, count) : 0;
  if (width != 0) x = javaIntAdd(x, horizontalOffset(anchor, width));
  y = javaIntAdd(y, textVerticalOffset(font, anchor));
  RkGraphicsDrawString(g.handle, text, count, g.origin.targetX(x), g.origin.targetY(y));
}

void checkTextAnchor(std::int32_t anchor) {
  if (!validTextAnchor(anchor)) lcdui::throwPlain(kIllegalArgument);
}

// Field and context are set together so that getGrayScale, which reads only the field, agrees with
// what is drawn. The top byte is dropped: 0xFF112233 is kept as 0x112233.
void storeColor(const JavaGraphics& g, std::int32_t rgb) {
  lcdui::setIntField(gRgb, g.object, rgb & 0xFFFFFF);
  RkGraphicsSetColor(g.handle, static_cast<std::uint32_t>(rgb & 0xFFFFFF));
}

void checkComponent(std::int32_t value) {
  if (value < 0 || value > 255) lcdui::throwPlain(kIllegalArgument);
}

// Start and end angles of drawArc/fillArc.
void arcAngles(std::int32_t start, std::int32_t arc, std::int32_t* s, std::int32_t* e) {
  // Widened before abs, because the smallest int has no positive counterpart in 32 bits.
  if (std::abs(static_cast<std::int64_t>(arc)) > 359) {
    *s = 0;
    *e = 360;
    return;
  }
  // The sum is kept in 64 bits, since start may be any int. Its unreduced value is also what
  // decides the swap below; after the reduction to 0..359 the direction of the arc could no longer
  // be told.
  std::int64_t end = std::int64_t{start} + arc;
  std::int32_t a = static_cast<std::int32_t>(start % 360), b = static_cast<std::int32_t>(end % 360);
  // The remainder keeps the sign of its left operand, so negatives are lifted by 360. Start 90
  // with arc -120 ends at -30: a is 90, b becomes 330, and the swap gives 330 to 90. Start 350
  // with arc 20 gives 350 to 10, so the end may be smaller than the start.
  if (a < 0) a += 360;
  if (b < 0) b += 360;
  if (end < start) std::swap(a, b);
  *s = a;
  *e = b;
}

struct ImageArgument {
  JavaObject* object;
  RkImageHandle handle;
  std::int32_t width, height;
  bool isMutable;
};

// Reads the fields of the object directly, so callers rule out null first.
ImageArgument imageArgument(JavaObject* image) {
  return ImageArgument{image, lcdui::intField(imageId, image), lcdui::intField(imageWidth, image),
                       lcdui::intField(imageHeight, image), lcdui::booleanField(imageMutable, image)};
}

void drawWholeImage(const JavaGraphics& g, const ImageArgument& image, std::int32_t x, std::int32_t y,
                    std::int32_t transform) {
  lcdui::PinnedArray pinned(reinterpret_cast<JavaArray*>(image.object));
  // Mutable images take the plain draw, which copyArea also uses; the others take the blending
  // one. The pin above lasts until the draw has returned.
  if (image.isMutable) RkGraphicsDrawImage(g.handle, image.handle, x, y, transform);
  else RkGraphicsDrawImageBlend(g.handle, image.handle, x, y, transform);
}

}  // namespace

int LcduiDestroyGraphics(void* object) {
  RkGraphicsHandle handle = lcdui::intField(gId, object);
  // 0 and -1 both mean that the object holds no context; -1 is the value nativeGetInvalidHandle
  // gives to Java.
  if (handle != 0 && handle != -1) RkGraphicsDestroy(handle);
  return 0;
}

std::int32_t LcduiTextAnchorIsValid(std::int32_t anchor) { return validTextAnchor(anchor); }
std::int32_t LcduiImageAnchorIsValid(std::int32_t anchor) { return validImageAnchor(anchor); }
void LcduiArcAngles(std::int32_t start, std::int32_t arc, std::int32_t* s, std::int32_t* e) {
  arcAngles(start, arc, s, e);
}

extern "C" {

void Java_javax_microedition_lcdui_Graphics_initializeFieldIndex() {
  if (!nativeFindClass(kGraphics)) {
    nxc_printf("Could not get class Graphics.\n");
    return;
  }
  // Goes through the indexes of Graphics only, once the class is known to be found. Those of Image
  // are not in the list and are first used by imageArgument.
  for (FieldIndex* f : {&gWidth, &gHeight, &gId, &gIdScreen, &gClipX, &gClipY, &gClipW, &gClipH, &gOriginX,
                        &gOriginY, &gUpperX, &gUpperY, &gUpperW, &gUpperH, &gRgb})
    f->get();
}

void Java_javax_microedition_lcdui_Graphics_registNativeFinalizer() {
  lcdui::registerFinalizer(&graphicsFinalizer, kGraphics, LcduiDestroyGraphics);
}

void Java_javax_microedition_lcdui_Graphics_nativeGetInvalidHandle() { pushIntResult(-1); }

// Image handle 0 asks for a context on the display's screen, any other except -1 for one on that
// image. With -1 no context is created, and the native ends in OutOfMemoryError just as when
// creation fails.
void Java_javax_microedition_lcdui_Graphics_nativeCreateGraphics() {
  RkImageHandle image = nativeIntParameter(0);
  RkGraphicsHandle handle = -1;
  if (image == 0) {
    RkDisplayInfo info;
    RkDisplayGetInfo(&info);
    if (info.screen == 0) throwWithMessage("java/lang/RuntimeException", "virtual screen cannot be used.");
    handle = RkGraphicsCreate(static_cast<RkImageHandle>(info.screen));
  } else if (image != -1) {
    handle = RkGraphicsCreate(image);
  }
  if (handle == -1 || handle == 0) throwOutOfMemoryError();
  pushIntResult(handle);
}

void Java_javax_microedition_lcdui_Graphics_nativeSetFont() {
  JavaGraphics g = JavaGraphics::receiver();
  std::int32_t font = nativeIntParameter(1);
  GfxContext* context = RkGraphicsFromHandle(g.handle);
  // Both handles must resolve, or the context keeps the font it had. drawText later measures with
  // the font held in the context, not with a Java field.
  if (GfxFont* f = RkFontFromHandle(font); context && f) GfxContextSetFont(context, f);
}

void Java_javax_microedition_lcdui_Graphics_setColor__III() {
  std::int32_t r = nativeIntParameter(1), gr = nativeIntParameter(2), b = nativeIntParameter(3);
  // All three are checked before anything is stored, so a bad component leaves the old colour.
  // Valid ones are packed as 0xRRGGBB: 255, 128, 0 gives 0xFF8000.
  checkComponent(r);
  checkComponent(gr);
  checkComponent(b);
  storeColor(JavaGraphics::receiver(), r << 16 | gr << 8 | b);
}

void Java_javax_microedition_lcdui_Graphics_setColor__I() {
  storeColor(JavaGraphics::receiver(), nativeIntParameter(1));
}

void Java_javax_microedition_lcdui_Graphics_setGrayScale() {
  std::int32_t v = nativeIntParameter(1);
  checkComponent(v);
  // The multiplication copies the value into all three components: 0x80 becomes 0x808080.
  storeColor(JavaGraphics::receiver(), v * 0x010101);
}

void Java_javax_microedition_lcdui_Graphics_getGrayScale() {
  std::int32_t rgb = lcdui::intField(gRgb, getNativeReceiver());
  // The weights add up to 1024, which the shift by 10 divides out, so a grey comes back exactly as
  // set. Pure red gives 255 * 306 >> 10 = 76.
  pushIntResult((((rgb >> 16) & 0xFF) * 306 + ((rgb >> 8) & 0xFF) * 601 + (rgb & 0xFF) * 117) >> 10);
}

void Java_javax_microedition_lcdui_Graphics_getDisplayColor() {
  auto c = static_cast<std::uint32_t>(nativeIntParameter(1)) & 0xFFFFFF;
  pushIntResult(static_cast<std::int32_t>(RkDisplayGetDisplayColor(c) & 0xFFFFFF));
}

void Java_javax_microedition_lcdui_Graphics_setStrokeStyle() {
  std::int32_t style = nativeIntParameter(1);
  if (style != 0 && style != 1) lcdui::throwPlain(kIllegalArgument);
  if (GfxContext* c = RkGraphicsFromHandle(JavaGraphics::receiver().handle)) GfxContextSetStrokeStyle(c, style);
}

void Java_javax_microedition_lcdui_Graphics_getStrokeStyle() {
  GfxContext* c = RkGraphicsFromHandle(JavaGraphics::receiver().handle);
  // A missing context reads as 0, the solid style.
  pushIntResult(c && GfxContextGetStrokeStyle(c) == 1 ? 1 : 0);
}

void Java_javax_microedition_lcdui_Graphics_drawLine() {
  JavaGraphics g = JavaGraphics::receiver();
  RkGraphicsDrawLine(g.handle, g.origin.targetX(nativeIntParameter(1)), g.origin.targetY(nativeIntParameter(2)),
                     g.origin.targetX(nativeIntParameter(3)), g.origin.targetY(nativeIntParameter(4)));
}

void Java_javax_microedition_lcdui_Graphics_drawRect() {
  JavaGraphics g = JavaGraphics::receiver();
  RkRect r = g.rectangleParameter();
  // Zero passes here but not in fillRect: a MIDP outline covers width + 1 by height + 1 pixels, so
  // a zero size still leaves a line or a dot, while a fill of zero size covers nothing.
  if (r.width < 0 || r.height < 0) return;
  RkGraphicsDrawRect(g.handle, &r);
}

void Java_javax_microedition_lcdui_Graphics_fillRect() {
  JavaGraphics g = JavaGraphics::receiver();
  RkRect r = g.rectangleParameter();
  if (r.width <= 0 || r.height <= 0) return;
  RkGraphicsFillRect(g.handle, &r);
}

static void roundRect(bool fill) {
  JavaGraphics g = JavaGraphics::receiver();
  RkRect r = g.rectangleParameter();
  if (fill ? (r.width <= 0 || r.height <= 0) : (r.width < 0 || r.height < 0)) return;
  // Corner arcs are capped at the rectangle, and if either is below 1 both become 0, which means
  // square corners. In a 20x10 rectangle arcs of 30 and 4 become 20 and 4; arcs of 8 and 0 become
  // 0 and 0.
  std::int32_t aw = std::min(nativeIntParameter(5), r.width), ah = std::min(nativeIntParameter(6), r.height);
  if (aw < 1 || ah < 1) aw = ah = 0;
  if (fill) RkGraphicsFillRoundRect(g.handle, &r, aw, ah);
  else RkGraphicsDrawRoundRect(g.handle, &r, aw, ah);
}

void Java_javax_microedition_lcdui_Graphics_drawRoundRect() { roundRect(false); }
void Java_javax_microedition_lcdui_Graphics_fillRoundRect() { roundRect(true); }

static void arc(bool fill) {
  JavaGraphics g = JavaGraphics::receiver();
  RkRect r = g.rectangleParameter();
  std::int32_t start = nativeIntParameter(5), extent = nativeIntParameter(6);
  // An extent of 0 has to stop here, because arcAngles would turn it into equal start and end
  // angles. The size rule is that of roundRect.
  if (extent == 0 || (fill ? (r.width <= 0 || r.height <= 0) : (r.width < 0 || r.height < 0))) return;
  std::int32_t s, e;
  arcAngles(start, extent, &s, &e);
  if (fill) RkGraphicsFillArc(g.handle, &r, s, e);
  else RkGraphicsDrawArc(g.handle, &r, s, e);
}

void Java_javax_microedition_lcdui_Graphics_drawArc() { arc(false); }
void Java_javax_microedition_lcdui_Graphics_fillArc() { arc(true); }

void Java_javax_microedition_lcdui_Graphics_fillTriangle() {
  JavaGraphics g = JavaGraphics::receiver();
  std::int32_t xs[3], ys[3];
  for (int i = 0; i < 3; ++i) {
    xs[i] = g.origin.targetX(nativeIntParameter(1 + 2 * i));
    ys[i] = g.origin.targetY(nativeIntParameter(2 + 2 * i));
  }
  // Compares the pairs 0-1, 1-2 and 2-0: when two corners coincide nothing is drawn. Three
  // distinct corners on one line are still passed on.
  for (int i = 0; i < 3; ++i)
    if (xs[i] == xs[(i + 1) % 3] && ys[i] == ys[(i + 1) % 3]) return;
  RkGraphicsFillTriangle(g.handle, xs, ys, 3);
}

void Java_javax_microedition_lcdui_Graphics_drawString() {
  JavaString* string = lcdui::stringParameter(1);
  std::int32_t x = nativeIntParameter(2), y = nativeIntParameter(3), anchor = nativeIntParameter(4);
  // The lines below use the string without a further test, so they count on throwPlain not
  // returning. Null is reported before a bad anchor.
  if (!string) lcdui::throwPlain(kNullPointer);
  checkTextAnchor(anchor);
  JavaGraphics g = JavaGraphics::receiver();
  lcdui::PinnedString pinned(string);
  drawText(g, pinned.chars(), pinned.length(), x, y, anchor);
}

void Java_javax_microedition_lcdui_Graphics_drawSubstring() {
  JavaString* string = lcdui::stringParameter(1);
  std::int32_t offset = nativeIntParameter(2), length = nativeIntParameter(3);
  std::int32_t x = nativeIntParameter(4), y = nativeIntParameter(5), anchor = nativeIntParameter(6);
  if (!string) lcdui::throwPlain(kNullPointer);
  std::int32_t total = getStringLength(string);
  // Summed in 64 bits: offset 2147483647 with length 1 would otherwise wrap to a negative number
  // and pass. This comes before the anchor check, so a call wrong in both ways gets the index
  // exception.
  if (offset < 0 || length < 0 || std::int64_t{offset} + length > total)
    lcdui::throwPlain("java/lang/StringIndexOutOfBoundsException");
  checkTextAnchor(anchor);
  // Only length 0 can get here with such an offset. The anchor has been checked by then, so a bad
  // one throws even for empty text.
  if (offset == total) return;
  JavaGraphics g = JavaGraphics::receiver();
  lcdui::PinnedString pinned(string);
  drawText(g, pinned.chars() + offset, length, x, y, anchor);
}

void Java_javax_microedition_lcdui_Graphics_drawChar() {
  // Keeps the low 16 bits. The address of this local is the text passed to drawText, which is done
  // with it on return.
  auto unit = static_cast<char16_t>(nativeIntParameter(1));
  std::int32_t x = nativeIntParameter(2), y = nativeIntParameter(3), anchor = nativeIntParameter(4);
  checkTextAnchor(anchor);
  drawText(JavaGraphics::receiver(), &unit, 1, x, y, anchor);
}

void Java_javax_microedition_lcdui_Graphics_drawChars() {
  JavaArray* chars = lcdui::arrayParameter(1);
  std::int32_t offset = nativeIntParameter(2), length = nativeIntParameter(3);
  std::int32_t x = nativeIntParameter(4), y = nativeIntParameter(5), anchor = nativeIntParameter(6);
  if (!chars) lcdui::throwPlain(kNullPointer);
  // The anchor is checked before the range here, the reverse of drawSubstring, so a call wrong in
  // both ways gets IllegalArgumentException.
  checkTextAnchor(anchor);
  auto total = static_cast<std::int32_t>(chars->length);
  if (offset < 0 || length < 0 || std::int64_t{offset} + length > total) lcdui::throwPlain(kArrayIndex);
  if (offset == total) return;
  JavaGraphics g = JavaGraphics::receiver();
  lcdui::PinnedArray pinned(chars);
  drawText(g, reinterpret_cast<const char16_t*>(chars->chars()) + offset, length, x, y, anchor);
}

void Java_javax_microedition_lcdui_Graphics_drawImage() {
  JavaObject* image = lcdui::objectParameter(1);
  std::int32_t x = nativeIntParameter(2), y = nativeIntParameter(3), anchor = nativeIntParameter(4);
  if (!image) lcdui::throwPlain(kNullPointer);
  if (!validImageAnchor(anchor)) lcdui::throwPlain(kIllegalArgument);
  JavaGraphics g = JavaGraphics::receiver();
  ImageArgument img = imageArgument(image);
  // The anchor refers to the size of the whole image: 15x9 centred both ways on 50,50 is drawn
  // from 43,46.
  x = javaIntAdd(g.origin.targetX(x), horizontalOffset(anchor, img.width));
  y = javaIntAdd(g.origin.targetY(y), imageVerticalOffset(anchor, img.height));
  drawWholeImage(g, img, x, y, 0);
}

void Java_javax_microedition_lcdui_Graphics_drawRegion() {
  JavaObject* image = lcdui::objectParameter(1);
  std::int32_t xs = nativeIntParameter(2), ys = nativeIntParameter(3), w = nativeIntParameter(4),
               h = nativeIntParameter(5), transform = nativeIntParameter(6), xd = nativeIntParameter(7),
               yd = nativeIntParameter(8), anchor = nativeIntParameter(9);
  if (!image) lcdui::throwPlain(kNullPointer);
  ImageArgument img = imageArgument(image);
  // An image without a native handle is reported as if it were null.
  if (img.handle == 0 || img.handle == -1) lcdui::throwPlain(kNullPointer);
  JavaGraphics g = JavaGraphics::receiver();
  // gIdScreen holds the image this Graphics draws on, the one copyArea copies from, so an image
  // cannot be drawn onto itself.
  if (img.handle == lcdui::intField(gIdScreen, g.object) || !validImageAnchor(anchor) || transform < 0 || transform > 7)
    lcdui::throwPlain(kIllegalArgument);
  xd = g.origin.targetX(xd);
  yd = g.origin.targetY(yd);
  // An empty region is no error and draws nothing, but a negative side throws even if the other is
  // 0. Anchor and transform are checked earlier, so they throw for an empty region too.
  if (w < 1 || h < 1) {
    if (w >= 0 && h >= 0) return;
    lcdui::throwPlain(kIllegalArgument);
  }
  if (xs < 0 || ys < 0 || std::int64_t{xs} + w > img.width || std::int64_t{ys} + h > img.height)
    lcdui::throwPlain(kIllegalArgument);
  // Transforms 4 to 7 include a quarter turn, so the region lands with its sides exchanged, 30x10
  // as 10x30, and the anchor has to work on the turned size.
  bool swapped = transform >= 4;
  std::int32_t dw = swapped ? h : w, dh = swapped ? w : h;
  xd = javaIntAdd(xd, horizontalOffset(anchor, dw));
  yd = javaIntAdd(yd, imageVerticalOffset(anchor, dh));
  // Where the whole image goes so that the region lands at (xd, yd): each edge of the
  // image lies this far (zero or less) beyond the region's; the region is inside the
  // image, so each fits an int.
  const std::int32_t left = -xs, top = -ys, right = w + xs - img.width, bottom = h + ys - img.height;
  std::int32_t x = 0, y = 0;
  // Picks the source edges that end up at the left and at the top of the result. Take a 100x50
  // image, region 10,5 20x15 and destination 200,100: left is -10, top -5, right -70, bottom -30.
  // Transform 2 mirrors, so x is 200 - 70 = 130 and y is 95. Transform 5 turns clockwise, which
  // brings the bottom edge to the left: x is 170 and y is 90.
  switch (transform) {
    case 0: x = javaIntAdd(xd, left), y = javaIntAdd(yd, top); break;
    case 1: x = javaIntAdd(xd, left), y = javaIntAdd(yd, bottom); break;
    case 2: x = javaIntAdd(xd, right), y = javaIntAdd(yd, top); break;
    case 3: x = javaIntAdd(xd, right), y = javaIntAdd(yd, bottom); break;
    case 4: x = javaIntAdd(xd, top), y = javaIntAdd(yd, left); break;
    case 5: x = javaIntAdd(xd, bottom), y = javaIntAdd(yd, left); break;
    case 6: x = javaIntAdd(xd, top), y = javaIntAdd(yd, right); break;
    default: x = javaIntAdd(xd, bottom), y = javaIntAdd(yd, right); break;
  }
  // The whole image is drawn next, so this clip is what keeps everything outside the region from
  // showing.
  ScopedClip clip(g, RkRect{xd, yd, dw, dh});
  drawWholeImage(g, img, x, y, transform);
}

void Java_javax_microedition_lcdui_Graphics_drawRGB() {
  JavaArray* rgb = lcdui::arrayParameter(1);
  std::int32_t offset = nativeIntParameter(2), scan = nativeIntParameter(3), x = nativeIntParameter(4),
               y = nativeIntParameter(5), w = nativeIntParameter(6), h = nativeIntParameter(7),
               processAlpha = nativeIntParameter(8);
  if (!rgb) lcdui::throwPlain(kNullPointer);
  // Comes before the range checks, so an empty area never throws, whatever the offset and scan.
  if (w < 1 || h < 1) return;
  std::int64_t length = rgb->length;
  if (offset < 0 || offset >= length) lcdui::throwPlain(kArrayIndex);
  // The distance in the array between the starts of the first and last rows. A negative scan walks
  // backwards, so the last row then holds the lowest index: offset 25, scan -10, w 5 and h 3 give
  // span 20, first 5 and last 29, which needs an array of at least 30.
  std::int64_t span = (std::int64_t{h} - 1) * std::abs(std::int64_t{scan});
  if (span >= length) lcdui::throwPlain(kArrayIndex);
  std::int64_t first = scan < 0 ? offset - span : offset;
  std::int64_t last = scan < 0 ? std::int64_t{offset} + w - 1 : std::int64_t{offset} + w - 1 + span;
  if (first < 0 || last >= length || last < first) lcdui::throwPlain(kArrayIndex);
  JavaGraphics g = JavaGraphics::receiver();
  x = g.origin.targetX(x);
  y = g.origin.targetY(y);
  RkRect target = g.target();
  // Cuts off what lies beyond the right and bottom edges; what lies left of or above the target is
  // left to the clip. It has to follow the range checks, which apply to the size the caller asked
  // for.
  w = static_cast<std::int32_t>(std::min<std::int64_t>(w, std::int64_t{target.width} - x));
  h = static_cast<std::int32_t>(std::min<std::int64_t>(h, std::int64_t{target.height} - y));
  if (w < 1 || h < 1) return;
  ScopedClip clip(g, RkRect{x, y, w, h});
  lcdui::PinnedArray pinned(rgb);
  const auto* values = reinterpret_cast<const std::uint32_t*>(rgb->data) + offset;
  // With a scan shorter than the row, rows share pixels, and scan 0 repeats a single one, so each
  // row is passed on as an image of its own, one line high. Otherwise one call takes all the rows.
  if (std::abs(std::int64_t{scan}) < w) {
    for (std::int32_t i = 0; i < h; ++i) RkGraphicsDrawRgb(g.handle, values + std::int64_t{i} * scan, w, w, x, javaIntAdd(y, i), processAlpha);
  } else {
    auto count = static_cast<std::int32_t>(std::abs(std::int64_t{scan}) * h);
    RkGraphicsDrawRgb(g.handle, values, count, scan, x, y, processAlpha);
  }
}

void Java_javax_microedition_lcdui_Graphics_copyArea() {
  JavaGraphics g = JavaGraphics::receiver();
  RkImageHandle screen = lcdui::intField(gIdScreen, g.object);
  // A zero image handle marks a Graphics without an image to copy from, and MIDP wants
  // IllegalStateException when the target is the display.
  if (screen == 0) lcdui::throwPlain("java/lang/IllegalStateException");
  std::int32_t xs = nativeIntParameter(1), ys = nativeIntParameter(2), w = nativeIntParameter(3),
               h = nativeIntParameter(4), xd = nativeIntParameter(5), yd = nativeIntParameter(6),
               anchor = nativeIntParameter(7);
  // Unlike in drawImage, a bad anchor is not refused but replaced, each direction by itself: 7 has
  // the horizontal bits 5, which become LEFT, and keeps its VCENTER.
  if (anchor < 0) anchor = kTop | kLeft;
  std::int32_t horizontal = anchor & 0x0D, vertical = anchor & 0x32;
  if (horizontal != kHCenter && horizontal != kLeft && horizontal != kRight) horizontal = kLeft;
  if (vertical != kVCenter && vertical != kTop && vertical != kBottom) vertical = kTop;
  anchor = horizontal | vertical;
  if (w <= 0 || h <= 0) {
    if (w >= 0 && h >= 0) return;
    lcdui::throwPlain(kIllegalArgument);
  }
  xs = g.origin.targetX(xs), ys = g.origin.targetY(ys), xd = g.origin.targetX(xd), yd = g.origin.targetY(yd);
  RkRect target = g.target();
  // The source must lie wholly on the target, checked after the origin is added; the destination
  // may go beyond it and is clipped.
  if (xs < 0 || ys < 0 || std::int64_t{xs} + w > target.width || std::int64_t{ys} + h > target.height)
    lcdui::throwPlain(kIllegalArgument);
  xd = javaIntAdd(xd, horizontalOffset(anchor, w));
  yd = javaIntAdd(yd, imageVerticalOffset(anchor, h));
  ScopedClip clip(g, RkRect{xd, yd, w, h});
  // Draws the target's own image on itself, shifted so that (xs, ys) falls on (xd, yd): from x 10
  // to x 50 the image is placed at 40. The clip limits the effect to w by h.
  RkGraphicsDrawImage(g.handle, screen, javaIntSub(xd, xs), javaIntSub(yd, ys), 0);
}

void Java_javax_microedition_lcdui_Graphics_translate() {
  JavaGraphics g = JavaGraphics::receiver();
  std::int32_t dx = nativeIntParameter(1), dy = nativeIntParameter(2);
  // Java's int arithmetic, which wraps, as the Java code of Graphics computes it.
  lcdui::setIntField(gOriginX, g.object, javaIntAdd(g.origin.x, dx));
  lcdui::setIntField(gOriginY, g.object, javaIntAdd(g.origin.y, dy));
  // Both clips are stored relative to the origin, so they move against it and keep their place on
  // the target: origin 10 and clip 0 become 15 and -5 after a translation by 5, still 10 on the
  // target.
  for (auto [field, d] : {std::pair{&gClipX, dx}, {&gClipY, dy}, {&gUpperX, dx}, {&gUpperY, dy}})
    lcdui::setIntField(*field, g.object, javaIntSub(lcdui::intField(*field, g.object), d));
}

void Java_javax_microedition_lcdui_Graphics_setOrigin() {
  JavaGraphics g = JavaGraphics::receiver();
  std::int32_t x = nativeIntParameter(1), y = nativeIntParameter(2);
  // Old origin minus new, hence added to the clips rather than subtracted as in translate. Going
  // from 10 to 4 gives 6, and a clip at 0 moves to 6, still 10 on the target.
  std::int32_t dx = javaIntSub(g.origin.x, x), dy = javaIntSub(g.origin.y, y);
  lcdui::setIntField(gOriginX, g.object, x);
  lcdui::setIntField(gOriginY, g.object, y);
  for (auto [field, d] : {std::pair{&gClipX, dx}, {&gClipY, dy}, {&gUpperX, dx}, {&gUpperY, dy}})
    lcdui::setIntField(*field, g.object, javaIntAdd(lcdui::intField(*field, g.object), d));
}

void Java_javax_microedition_lcdui_Graphics_clipRect() {
  JavaGraphics g = JavaGraphics::receiver();
  std::int32_t x = nativeIntParameter(1), y = nativeIntParameter(2), w = nativeIntParameter(3),
               h = nativeIntParameter(4);
  if (w < 0 || h < 0) {
    storeJavaClip(g, 0, 0, 0, 0);
    return;
  }
  std::int64_t cx = lcdui::intField(gClipX, g.object), cy = lcdui::intField(gClipY, g.object);
  std::int64_t cw = lcdui::intField(gClipW, g.object), ch = lcdui::intField(gClipH, g.object);
  // Works in Java coordinates, with sums in 64 bits. The comparisons are strict, so rectangles
  // that only touch go on to the code below: a clip of 0..10 cut with x 10 and width 5 becomes a
  // clip at 10 of width 0.
  if (std::int64_t{x} + w < cx || x > cx + cw || std::int64_t{y} + h < cy || y > cy + ch) {
    storeJavaClip(g, 0, 0, 0, 0);
    return;
  }
  std::int64_t left = std::max<std::int64_t>(x, cx), right = std::min<std::int64_t>(std::int64_t{x} + w, cx + cw);
  std::int64_t top = std::max<std::int64_t>(y, cy), bottom = std::min<std::int64_t>(std::int64_t{y} + h, cy + ch);
  storeJavaClip(g, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top));
}

void Java_javax_microedition_lcdui_Graphics_setClip() {
  JavaGraphics g = JavaGraphics::receiver();
  std::int32_t x = nativeIntParameter(1), y = nativeIntParameter(2), w = nativeIntParameter(3),
               h = nativeIntParameter(4);
  // A negative size becomes an empty clip at the origin. Unlike clipRect this may enlarge the
  // clip, but nativeClipOf still holds it inside the upper clip.
  if (w < 0 || h < 0) x = y = w = h = 0;
  storeJavaClip(g, x, y, w, h);
}

void Java_javax_microedition_lcdui_Graphics_setUpperClip() {
  JavaGraphics g = JavaGraphics::receiver();
  lcdui::setIntField(gUpperX, g.object, nativeIntParameter(1));
  lcdui::setIntField(gUpperY, g.object, nativeIntParameter(2));
  lcdui::setIntField(gUpperW, g.object, nativeIntParameter(3));
  lcdui::setIntField(gUpperH, g.object, nativeIntParameter(4));
  RkRect current;
  RkGraphicsGetClip(g.handle, &current);
  // Narrows the native clip in force instead of computing it from the Java clip, so this call can
  // only shrink it; a larger upper clip shows at the next setClip or clipRect. A clip already
  // empty is left alone.
  if (current.width > 0 && current.height != 0) {
    RkRect upper, clipped{0, 0, 0, 0};
    if (intersect(current, g.upperClip(), &upper)) intersect(upper, g.target(), &clipped);
    RkGraphicsSetClip(g.handle, &clipped);
  }
}

void Java_javax_microedition_lcdui_Graphics_clearRect() {
  JavaGraphics g = JavaGraphics::receiver();
  RkRect all = g.target();
  // The clip is opened to the whole target before the fill, which it would otherwise limit. White
  // is stored like any other colour and stays the current one afterwards.
  RkGraphicsSetClip(g.handle, &all);
  storeColor(g, 0xFFFFFF);
  RkGraphicsFillRect(g.handle, &all);
}

}  // extern "C"
