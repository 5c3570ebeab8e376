// Control type names: the fixed codes follow what a handler offers, extension codes need
// both the handler's typed control and a registered record.
#include <gtest/gtest.h>

#include <string>

#include "media/natives/control_type_names.h"

namespace quor {
namespace {

std::string NameOf(const MediaHandler& h, std::int32_t type) {
  std::int32_t length = -1;
  const char* name = mediaControlName(&h, type, &length);
  return name ? std::string(name, static_cast<std::size_t>(length)) : "(none)";
}

const MediaVolumeFunctions kVolume{};
const int kPitch = 0, kFunctions = 0;
const MediaControllerTable kPitchOnly = [] {
  MediaControllerTable t;
  t.pitch = &kPitch;
  return t;
}();
const MediaTypedControl kTyped[] = {{0x10000041, &kFunctions}, {-5, &kFunctions}};
const MediaTypedControlList kTypedList{2, kTyped};
const MediaExtension kExtension{nullptr, nullptr, &kTypedList};

MediaHandler Bare() { return MediaHandler{}; }

MediaHandler Offering() {
  MediaHandler h{};
  h.volumeFunctions = &kVolume;
  h.controllers = &kPitchOnly;
  h.extension = &kExtension;
  return h;
}

TEST(ControlTypeNames, FixedCodesAreNamedOnlyWhenTheHandlerHasTheControl) {
  struct Case {
    std::int32_t type;
    const char* bare;
    const char* offering;
  } cases[] = {
      {1, "(none)", "Volume"},   {5, "(none)", "Pitch"},   {3, "(none)", "(none)"}, {4096, "ToneSeq", "ToneSeq"},
      {4480, "(none)", "(none)"}, {0xFFFF, "(none)", "(none)"}, {6, "(none)", "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(Bare(), c.type), c.bare) << c.type;
    EXPECT_EQ(NameOf(Offering(), c.type), c.offering) << c.type;
  }
  EXPECT_EQ(mediaControlName(nullptr, 4096, nullptr), nullptr);
}

TEST(ControlTypeNames, ExtensionCodesNeedTheTypedControlAndARegisteredName) {
  static MediaControlTypeName audio3d{nullptr, 0x10000041, "CvclAudio3D", 11};
  static MediaControlTypeName negative{nullptr, -5, "Minus", 5};
  static MediaControlTypeName reverb{nullptr, 0x10000042, "CvclReverb", 10};
  EXPECT_EQ(NameOf(Offering(), 0x10000041), "(none)") << "not registered yet";
  EXPECT_EQ(enterControlType(audio3d), 0x10000041);
  EXPECT_EQ(enterControlType(audio3d), 0x10000041);  // entered once
  enterControlType(negative);
  enterControlType(reverb);
  EXPECT_EQ(audio3d.link, nullptr) << "the first record ends the list";
  EXPECT_EQ(NameOf(Offering(), 0x10000041), "CvclAudio3D");
  EXPECT_EQ(NameOf(Offering(), -5), "Minus") << "negative codes are extension codes";
  EXPECT_EQ(NameOf(Offering(), 0x10000042), "(none)") << "the handler lists no reverb";
  EXPECT_EQ(NameOf(Bare(), 0x10000041), "(none)");
  const char* name = "untouched";
  std::int32_t length = 99;
  EXPECT_FALSE(getControlTypeName(&kTypedList, 0x10000042, &name, &length));
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(length, 99);
}

}  // namespace
}  // namespace quor
