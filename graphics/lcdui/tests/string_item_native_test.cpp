// StringItem.nativeGetDrawableCount called as the VM calls it: how many characters of a
// String from a start fit a width in a font of the hand-made BDF font (letters 5 pixels,
// the space 5), breaking after the last break character; a null text and a start
// outside the text answer 0 without reading it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/context/gfx_font_hooks.h"
#include "graphics/font/gfx_font.h"
#include "graphics/font/rk_font.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_invoke.h"
#include "vm/tests/vm_test_support.h"

extern "C" void Java_javax_microedition_lcdui_StringItem_nativeGetDrawableCount();

namespace quor {
namespace {

class StringItemNative : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    GfxFontMapFaceToFile("Quor Test Font", QUOR_TEST_FONT);
    GfxFontEngineInstall();
    GfxSystemFontsFree();
    GfxFontSetting settings[4] = {{"Quor Test Font", 8, 0, 128}, {"Quor Test Font", 8, 0, 128},
                                  {"Quor Test Font", 8, 0, 128}, {"Quor Test Font", 8, 0, 128}};
    GfxFontSetSettings(settings);
    font_ = RkFontCreate(8, 0);
    method_ = test::fakeMethod("java/lang/Object", 4, 4, 0);
    method_->accessFlags = ACC_NATIVE | METHOD_NATIVE_BOUND | ACC_STATIC;
    method_->code = toVmWord(reinterpret_cast<void*>(&Java_javax_microedition_lcdui_StringItem_nativeGetDrawableCount));
  }
  void TearDown() override { GfxSystemFontsFree(); }

  // The native's answer for (font, text or null, start, width).
  std::int32_t count(const char* text, std::int32_t start, std::int32_t width) {
    std::uint32_t* entry = vmRegisters.sp;
    JavaString* s = text ? newStringFromUtf8(text, static_cast<std::uint32_t>(std::strlen(text))) : nullptr;
    *++vmRegisters.sp = static_cast<std::uint32_t>(font_);
    *++vmRegisters.sp = toVmWord(s);
    *++vmRegisters.sp = static_cast<std::uint32_t>(start);
    *++vmRegisters.sp = static_cast<std::uint32_t>(width);
    std::uint32_t thrown = catchVmThrow([&] { invokeNativeMethod(method_); });
    EXPECT_EQ(thrown, 0u);
    EXPECT_EQ(vmRegisters.sp, entry + 1) << "one result in place of the four arguments";
    auto result = static_cast<std::int32_t>(*vmRegisters.sp);
    vmRegisters.sp = entry;
    return result;
  }

  RkFontHandle font_ = -1;
  MethodRecord* method_ = nullptr;
};

TEST_F(StringItemNative, CountsWhatFitsFromTheStart) {
  ASSERT_EQ(RkFontCharWidth(font_, u'A'), 5);
  ASSERT_EQ(RkFontCharWidth(font_, u' '), 5);
  struct Case {
    const char* text;
    std::int32_t start, width, fits;
  } cases[] = {
      {"AB AB", 0, 25, 5},   // all of it
      {"AB AB", 0, 24, 3},   // up to the break after the space
      {"AB AB", 0, 14, 2},   // "AB" then the space that would overflow
      {"ABABAB", 0, 24, 0},  // no break before the overflow
      {"AB AB", 3, 10, 2},   // from the start: "AB"
      {"AB AB", 5, 10, 0},   // the start at the end: nothing left
      {"AB AB", 6, 10, 0},   // past the end: not read
      {"AB AB", -1, 10, 0},  // before the start: not read
      {nullptr, 0, 100, 0},  // no text
  };
  for (const Case& c : cases)
    EXPECT_EQ(count(c.text, c.start, c.width), c.fits)
        << (c.text ? c.text : "null") << " from " << c.start << " in " << c.width;
}

}  // namespace
}  // namespace quor
