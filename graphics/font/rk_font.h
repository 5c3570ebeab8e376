// The font porting functions that the Font natives and the toolkit call: Java style,
// face and size flags to the engine's style word and back, metrics, widths, line
// fitting and break characters; beside them the two extra key names handed to the VM at
// its start (the random-access files' preferred block size is the record-store layer's).
#pragma once

#include <cstdint>

struct GfxFont;

using RkFontHandle = std::int32_t;

// Java constants as the natives use them.
constexpr std::int32_t kJavaFontBold = 1, kJavaFontItalic = 2, kJavaFontUnderlined = 4;
constexpr std::int32_t kJavaFaceMonospace = 32, kJavaFaceProportional = 64;
constexpr std::int32_t kJavaSizeSmall = 8, kJavaSizeMedium = 0, kJavaSizeLarge = 16;

struct RkFontHeights {
  std::int32_t small, medium, large;
};

RkFontHandle RkFontGetDefault(std::int32_t specifier);
void RkFontGetSystemHeights(RkFontHeights* heights);
RkFontHandle RkFontCreate(std::int32_t pixelSize, std::int32_t javaFlags);
void RkFontRelease(RkFontHandle font);
std::int32_t RkFontGetStyle(RkFontHandle font);
std::int32_t RkFontGetLeading(RkFontHandle font);
std::int32_t RkFontGetAscent(RkFontHandle font);
std::int32_t RkFontGetDescent(RkFontHandle font);
std::int32_t RkFontGetHeight(RkFontHandle font);
std::int32_t RkFontCharWidth(RkFontHandle font, char16_t unit);
std::int32_t RkFontCharsWidth(RkFontHandle font, const char16_t* text, std::int32_t count);
// Whether the handle names a font record that exists (natives check handles from Java).
bool RkFontIsLive(RkFontHandle handle);
// A font handle is an opaque host handle (vm/platform/host_handles.h): the font it names
// while the font lives, none for anything else (0 and -1 included); -1 for no font, the
// invalid font or a full table.
GfxFont* RkFontFromHandle(RkFontHandle handle);
RkFontHandle RkFontToHandle(const GfxFont* font);
std::int32_t RkFontFitChars(RkFontHandle font, const char16_t* text, std::int32_t count, std::int32_t width);
std::int32_t RkFontIsBreakChar(char16_t unit);
// The engine's style word of Java flags.
std::uint32_t RkFontStyleWord(std::int32_t javaFlags);

