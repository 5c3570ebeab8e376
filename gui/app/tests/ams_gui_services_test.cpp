// The project's font page as the font engine receives it at power-on, and the project's
// data folders as the handset's data-folder mapping receives them.
#include <gtest/gtest.h>

#include "ams/appbase/ams_host_services.h"
#include "ams_gui_services.h"
#include "settings/project_data.h"
#include "settings/handset_setting.h"

namespace {

TEST(ProjectFontSettings, ANewProjectGivesTheHandsetDefaults) {
  UseFont fonts;
  GfxFontSetting out[4];
  ProjectFontSettings(fonts, out);
  const int sizes[4] = {20, 20, 12, 14};  // large, medium, small, project font
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].face, "ＭＳ ゴシック") << i;  // stored as Shift_JIS, handed on as UTF-8
    EXPECT_EQ(out[i].size, sizes[i]) << i;
    EXPECT_EQ(out[i].pitch, 0) << i;
    EXPECT_EQ(out[i].charSet, 128) << i;
  }
}

TEST(ProjectFontSettings, FacesPitchAndSizesCarryOverWithinBounds) {
  UseFont fonts;
  fonts.m_fonts[UseFont::kLarge].m_faceName = "IPAGothic";
  fonts.m_fonts[UseFont::kLarge].m_size = 30;
  fonts.m_fonts[UseFont::kMedium].m_faceName = "\x82\xa0";  // "あ" in Shift_JIS
  fonts.m_fonts[UseFont::kMedium].m_pitchAndFamily = 2;
  fonts.m_fonts[UseFont::kSmall].m_faceName = "\x81";  // a lead byte alone: not Shift_JIS
  fonts.m_fonts[UseFont::kSmall].m_size = 0;
  fonts.m_fonts[UseFont::kFourth].m_size = 70000;
  GfxFontSetting out[4];
  ProjectFontSettings(fonts, out);
  EXPECT_EQ(out[0].face, "IPAGothic");
  EXPECT_EQ(out[0].size, 30);
  EXPECT_EQ(out[1].face, "あ");
  EXPECT_EQ(out[1].pitch, 2);
  EXPECT_EQ(out[2].face, GfxFontGetSetting(kGfxFontSettingSmall).face);
  EXPECT_EQ(out[2].size, 1);
  EXPECT_EQ(out[3].size, 1024);
}

// The data folders the handset maps "/ms/" and "/mc/" into: the open project's folders.
TEST(AmsGuiServices, DataFoldersFollowTheOpenProject) {
  InstallAmsGuiServices();
  std::string storage = "unset", card = "unset";
  SetCurrentProject(nullptr);
  EXPECT_FALSE(NAppAmsHost().projectDataFolders(&storage, &card)) << "no project";
  CProjectData project("folders");
  project.SetPath(kPathHandsetStorage, "/data/handset");
  project.SetPath(kPathMemoryCard, "/data/card");
  SetCurrentProject(&project);
  ASSERT_TRUE(NAppAmsHost().projectDataFolders(&storage, &card));
  EXPECT_EQ(storage, "/data/handset");
  EXPECT_EQ(card, "/data/card");
  SetCurrentProject(nullptr);
  NAppSetAmsHostServices(nullptr);
}

// The memory card's support, write state and the free sizes come from the handset's
// storage page.
TEST(AmsGuiServices, StorageStateFollowsTheOpenProject) {
  InstallAmsGuiServices();
  bool supported = false;
  std::int32_t state = -9, handsetFree = -9, cardFree = -9;
  SetCurrentProject(nullptr);
  EXPECT_FALSE(NAppAmsHost().projectStorage(&supported, &state, &handsetFree, &cardFree)) << "no project";
  CProjectData project("storage");
  project.m_handset.m_storage.m_externalSupported = 1;
  project.m_handset.m_storage.m_cardWriteAttribute = 1;  // write-protected
  project.m_handset.m_storage.m_handsetFreeSize = 4096;
  project.m_handset.m_storage.m_cardFreeSize = 8192;
  SetCurrentProject(&project);
  ASSERT_TRUE(NAppAmsHost().projectStorage(&supported, &state, &handsetFree, &cardFree));
  EXPECT_TRUE(supported);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(handsetFree, 4096);
  EXPECT_EQ(cardFree, 8192);
  project.m_handset.m_storage.m_externalSupported = 0;
  ASSERT_TRUE(NAppAmsHost().projectStorage(&supported, &state, &handsetFree, &cardFree));
  EXPECT_FALSE(supported);
  SetCurrentProject(nullptr);
  NAppSetAmsHostServices(nullptr);
}

}  // namespace
