/*
 * Checks the port and server name settings through their setters and getters: defaults, accepted
 * port texts, the explicit length and the name limit. The settings belong to the process, so the
 * fixture resets them before and after each test and no case depends on another.
 */
#include "net/wma/wma_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WmaSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { WmaResetSettings(); }
  void TearDown() override { WmaResetSettings(); }
};

TEST_F(WmaSettingsTest, Defaults) {
  EXPECT_EQ(WmaGetClientPort(), 10000);
  EXPECT_EQ(WmaGetServerPort(), 10001);
  EXPECT_EQ(WmaGetServerName(), "");
}

TEST_F(WmaSettingsTest, PortTexts) {
  struct Case {
    std::string text;
    int result;
    uint16_t port;
  };
  const Case cases[] = {
      {"12345", 0, 12345},
      {"65535", 0, 65535},
      {"0", 0, 0},
      {"", 0, 0},
      {"00080", 0, 80},
      {"70000", -1, 500},
      {"65536", -1, 500},
      {"10a00", -1, 500},
      {"-1", -1, 500},
      {" 80", -1, 500},
      {"99999999999999999999", -1, 500},
  };
  // Each text starts from port 500, so a refused one shows that the old value stays: "70000" must
  // answer -1 and leave 500, while "00080" gives 80.
  for (const Case& c : cases) {
    for (auto [set, get] :
         {std::pair{&WmaSetClientPort, &WmaGetClientPort}, std::pair{&WmaSetServerPort, &WmaGetServerPort}}) {
      ASSERT_EQ(set("500", 3), 0);
      EXPECT_EQ(set(c.text.data(), c.text.size()), c.result) << '"' << c.text << '"';
      EXPECT_EQ(get(), c.port) << '"' << c.text << '"';
    }
  }
}

TEST_F(WmaSettingsTest, PortTextIsReadOnlyToItsLength) {
  // The text has four characters but the length is 3; reading the x would make the setter answer
  // -1.
  EXPECT_EQ(WmaSetClientPort("123x", 3), 0);
  EXPECT_EQ(WmaGetClientPort(), 123);
}

TEST_F(WmaSettingsTest, ServerNameUpTo255Bytes) {
  const std::string longest(255, 'h');
  ASSERT_EQ(WmaSetServerName(longest.data(), longest.size()), 0);
  EXPECT_EQ(WmaGetServerName(), longest);

  const std::string tooLong(256, 'x');
  EXPECT_EQ(WmaSetServerName(tooLong.data(), tooLong.size()), -1);
  EXPECT_EQ(WmaGetServerName(), longest);

  ASSERT_EQ(WmaSetServerName("peer", 4), 0);
  EXPECT_EQ(WmaGetServerName(), "peer");  // the earlier, longer name is cleared
}

}  // namespace
