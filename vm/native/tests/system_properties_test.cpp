#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/native/system_properties.h"
#include "vm/support/vm_fatal.h"

namespace quor {
namespace {

std::u16string lastKey;
std::u16string answer;
bool answers = false;
int asked = 0;

const std::uint16_t* scriptedPlatform(const std::uint16_t* key, std::int32_t length, std::int32_t* valueLength) {
  ++asked;
  lastKey.assign(reinterpret_cast<const char16_t*>(key), length);
  if (!answers) return nullptr;
  *valueLength = static_cast<std::int32_t>(answer.size());
  return reinterpret_cast<const std::uint16_t*>(answer.data());
}

class SystemPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initPropertyBuffer();
    setPlatformPropertySource(&scriptedPlatform);
    answers = false;
    asked = 0;
  }
  void TearDown() override { setPlatformPropertySource(nullptr); }
};

TEST_F(SystemPropertiesTest, BuiltInTableIsExact) {
  const std::pair<const char*, const char*> cases[] = {
      {"microedition.platform", "j2me"},
      {"microedition.configuration", "CLDC-1.1"},
      {"microedition.configuratio", nullptr},
      {"MICROEDITION.CONFIGURATION", nullptr},
      {" microedition.profiles", nullptr},
      {"microedition.location.version", "1.0"},
      {"Platform", "Ombrel [micro]"},
      {"SHIFT_JIS_InternalEncodingName", "SJIS"},
  };
  for (auto [key, value] : cases) {
    const char* got = lookupSystemProperty(key);
    if (value) {
      ASSERT_NE(got, nullptr) << key;
      EXPECT_STREQ(got, value);
    } else {
      EXPECT_EQ(got, nullptr) << key;
    }
  }
}

TEST_F(SystemPropertiesTest, PlatformAnswersFirstIntoTheSharedBuffer) {
  answers = true;
  answer = u"Shift_JIS";
  const char* first = lookupSystemProperty("microedition.encoding");
  EXPECT_STREQ(first, "Shift_JIS");
  EXPECT_EQ(lastKey, u"microedition.encoding");
  answer = u"caf\u00e9";
  const char* second = lookupSystemProperty("x");
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first, "caf\xc3\xa9");
}

TEST_F(SystemPropertiesTest, EmptyKeyDoesNotAskThePlatform) {
  EXPECT_STREQ(lookupSystemProperty(""), "");
  EXPECT_EQ(asked, 0);
}

TEST_F(SystemPropertiesTest, LongKeyIsCutAtTheBuffer) {
  std::string key(400, 'k');
  EXPECT_EQ(lookupSystemProperty(key.c_str()), nullptr);
  EXPECT_EQ(lastKey.size(), static_cast<std::size_t>(kPropertyKeyUnits));
}

TEST_F(SystemPropertiesTest, AnswerOfTheBufferSizeEndsTheVm) {
  answers = true;
  answer.assign(511, u'a');
  EXPECT_EQ(runInExitFrame([] { EXPECT_EQ(std::string(lookupSystemProperty("k")).size(), 511u); }), 0);
  answer.assign(512, u'a');
  EXPECT_EQ(runInExitFrame([] { lookupSystemProperty("k"); }), kFatalExitCode);
}

}  // namespace
}  // namespace quor
