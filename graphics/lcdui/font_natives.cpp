// Natives of javax/microedition/lcdui/Font over the font porting functions. A Font keeps
// its engine record's address in _nId; default fonts and the invalid handle are never
// released by the finalizer.
#include "graphics/font/rk_font.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "vm/execution/exceptions.h"
#include "vm/platform/RkPorting.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

// Creates, measures and releases the engine fonts behind Java Font objects. initializeIndex has to
// run first: it loads the system heights that nativeCreateFont uses to turn a Java size into a
// pixel height and nativeGetSize uses to turn a height back into a size. The text-width natives
// check the range, pin the Java text while the engine reads it, and clamp the result. Some natives
// take the font from the receiver's _nId, others get the handle as parameter 0.
FieldIndex fontId{"javax/microedition/lcdui/Font", "_nId", "I"};
FieldIndex fontIsDefault{"javax/microedition/lcdui/Font", "isDefault", "Z"};
RkFontHeights systemHeights{};
NativeFinalizerRecord fontFinalizer{};

constexpr const char* kArrayIndex = "java/lang/ArrayIndexOutOfBoundsException";
constexpr const char* kStringIndex = "java/lang/StringIndexOutOfBoundsException";

RkFontHandle receiverFont() { return lcdui::intField(fontId, getNativeReceiver()); }

// Finalizer of a Font. The isDefault flag is all that tells a default font from an owned one, so
// it must be set before the object can be finalized.
int releaseFont(void* object) {
  RkFontHandle handle = lcdui::intField(fontId, object);
  if (handle != -1 && handle != 0 && !lcdui::booleanField(fontIsDefault, object)) RkFontRelease(handle);
  return 0;
}

// offset in 0..length, then count >= 0 with offset + count in 0..length (no wrap).
void checkRange(const char* className, const char* countFormat, std::int32_t offset, std::int32_t count,
                std::int32_t length) {
  // The offset is tested first, so it is the one named when both are wrong. An offset equal to the
  // length passes, with a count of 0.
  if (offset < 0 || offset > length) lcdui::throwWithNumber(className, "offset: %ld", offset);
  // Added in 64 bits because offset 1 with count 2147483647 would overflow 32. For length 5 and
  // offset 3, count 2 ends at 5 and passes, while count 3 ends at 6 and throws.
  std::int64_t end = static_cast<std::int64_t>(offset) + count;
  if (count < 0 || end > length || end < 0) lcdui::throwWithNumber(className, countFormat, count);
}

// A negative width from the engine reaches Java as 0.
std::int32_t nonNegative(std::int32_t width) { return width < 0 ? 0 : width; }

}  // namespace

extern "C" {

void Java_javax_microedition_lcdui_Font_initializeIndex() {
  if (!nativeFindClass("javax/microedition/lcdui/Font")) {
    // A missing class is just reported; the system heights are still loaded below, as they do not
    // depend on the fields.
    nxc_printf("Could not get class Font.\n");
  } else {
    fontId.get();
    fontIsDefault.get();
  }
  RkFontGetSystemHeights(&systemHeights);
}

void Java_javax_microedition_lcdui_Font_registNativeFinalizer() {
  lcdui::registerFinalizer(&fontFinalizer, "javax/microedition/lcdui/Font", releaseFont);
}

void Java_javax_microedition_lcdui_Font_nativeCreateFont() {
  std::int32_t flags = nativeIntParameter(0);
  std::int32_t size = nativeIntParameter(1);
  // Any size other than small or large is treated as medium, so an unknown value does not fail
  // here.
  std::int32_t height = size == kJavaSizeSmall   ? systemHeights.small
                        : size == kJavaSizeLarge ? systemHeights.large
                                                 : systemHeights.medium;
  // Also the outcome while systemHeights is still all zero, that is, before initializeIndex has
  // run.
  if (height < 1) lcdui::throwPlain("java/lang/IllegalArgumentException");
  RkFontHandle font = RkFontCreate(height, flags);
  // -1 is the engine's failure value; throwing here keeps it from being stored as a font handle.
  if (font == -1) throwOutOfMemoryError();
  pushIntResult(font);
}

void Java_javax_microedition_lcdui_Font_charWidth() {
  // Measures a single UTF-16 unit, so the halves of a surrogate pair are measured separately.
  auto unit = static_cast<char16_t>(nativeIntParameter(1));
  pushIntResult(nonNegative(RkFontCharWidth(receiverFont(), unit)));
}

void Java_javax_microedition_lcdui_Font_charsWidth() {
  JavaArray* chars = lcdui::arrayParameter(1);
  std::int32_t offset = nativeIntParameter(2);
  std::int32_t length = nativeIntParameter(3);
  // Must come before checkRange, whose last argument reads the array's length.
  if (!chars) throwWithMessage("java/lang/NullPointerException", "ch: null");
  checkRange(kArrayIndex, "length: %ld", offset, length, static_cast<std::int32_t>(chars->length));
  RkFontHandle font = receiverFont();
  std::int32_t width;
  {
    // The engine gets a raw pointer into the Java array, so the array stays pinned for the whole
    // call and the pointer is taken after pinning. The block ends the pin before the result is
    // pushed.
    lcdui::PinnedArray pinned(chars);
    width = RkFontCharsWidth(font, reinterpret_cast<const char16_t*>(chars->chars()) + offset, length);
  }
  pushIntResult(nonNegative(width));
}

void Java_javax_microedition_lcdui_Font_substringWidth() {
  JavaString* string = lcdui::stringParameter(1);
  std::int32_t offset = nativeIntParameter(2);
  std::int32_t length = nativeIntParameter(3);
  if (!string) throwWithMessage("java/lang/NullPointerException", "str: null");
  // Same rule as for charsWidth, but with the string exception class and "len" in the message.
  checkRange(kStringIndex, "len: %ld", offset, length, getStringLength(string));
  RkFontHandle font = receiverFont();
  std::int32_t width;
  {
    lcdui::PinnedString pinned(string);
    width = RkFontCharsWidth(font, pinned.chars() + offset, length);
  }
  pushIntResult(nonNegative(width));
}

// The line height is the sum of three parts: ascent 12, descent 3 and leading 1 give 16. The
// baseline position below is the ascent alone, 12 in that case.
void Java_javax_microedition_lcdui_Font_nativeGetHeight() {
  RkFontHandle font = nativeIntParameter(0);
  pushIntResult(RkFontGetAscent(font) + RkFontGetDescent(font) + RkFontGetLeading(font));
}

void Java_javax_microedition_lcdui_Font_nativeGetBaselinePosition() {
  pushIntResult(RkFontGetAscent(nativeIntParameter(0)));
}

void Java_javax_microedition_lcdui_Font_nativeGetDefault() { pushIntResult(RkFontGetDefault(nativeIntParameter(0))); }

void Java_javax_microedition_lcdui_Font_nativeGetType() { pushIntResult(RkFontGetStyle(nativeIntParameter(0))); }

// Compares from small upwards, so if small and medium share a height the answer is small. A height
// that matches none of the three counts as medium.
void Java_javax_microedition_lcdui_Font_nativeGetSize() {
  std::int32_t height = RkFontGetHeight(nativeIntParameter(0));
  pushIntResult(height == systemHeights.small    ? kJavaSizeSmall
                : height == systemHeights.medium ? kJavaSizeMedium
                : height == systemHeights.large  ? kJavaSizeLarge
                                                 : kJavaSizeMedium);
}

// The same -1 that RkFontCreate gives on failure and that releaseFont skips.
void Java_javax_microedition_lcdui_Font_nativeGetInvalidHandle() { pushIntResult(-1); }

// How many characters of the text from start fit the width (font, text, start, width).
// A start outside the text answers 0 rather than reading past it.
void Java_javax_microedition_lcdui_StringItem_nativeGetDrawableCount() {
  RkFontHandle font = nativeIntParameter(0);
  JavaString* text = lcdui::stringParameter(1);
  std::int32_t start = nativeIntParameter(2), width = nativeIntParameter(3);
  if (!text) return pushIntResult(0);
  lcdui::PinnedString pinned(text);
  // A start equal to the length is allowed and leaves 0 characters to fit. With 10 characters and
  // start 4, the engine sees the 6 from index 4 on.
  if (start < 0 || start > pinned.length()) return pushIntResult(0);
  pushIntResult(RkFontFitChars(font, pinned.chars() + start, pinned.length() - start, width));
}

}  // extern "C"
