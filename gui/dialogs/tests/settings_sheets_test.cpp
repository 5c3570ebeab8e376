// The handset, application and option settings sheets on the default project: one
// field changed on every page reaches the project file exactly as the settings library
// writes the same change; refused values show their message and reach nothing.
#include <QComboBox>
#include <QLineEdit>

#include <fstream>
#include <functional>
#include <sstream>

#include "dialog_test_support.h"
#include "handset_setting_sheet.h"
#include "java_setting_sheet.h"
#include "option_setting_sheet.h"
#include "project_paths.h"
#include "settings_commands.h"
#include "status_setting_sheet.h"

namespace {

// One user action on a page and the same change made on the record.
struct PageEdit {
  // Zero-based position of the page in its sheet. The status sheet has fewer pages in some modes,
  // so there the number depends on the mode.
  int page;
  std::function<void(CDialogForm&)> act;
  // Must produce exactly what act leads to, including values the page changes by itself when it is
  // saved.
  std::function<void(CProjectData&)> expect;
};

std::string FileBytes(const std::string& path) {
  // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
  // string, so callers check the save first.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SheetTest : public DialogTest {
 protected:
  // Runs the edits through the sheet, presses OK, applies it and saves the project; then
  // saves the record edited directly and compares the two files.
  template <typename Sheet, typename Apply>
  void ExpectEditsReachFile(unsigned caption, const std::vector<PageEdit>& edits, Apply apply) {
    // Copied before the sheet opens but after the test has prepared the project, so both records
    // start from the same state.
    CProjectData expected(*project_);
    std::string before = Bytes(*project_);
    {
      Sheet sheet(caption, nullptr);
      sheet.show();
      for (const PageEdit& edit : edits) {
        // Pages are edited through the active page, so each one is brought to the front first.
        // This also runs the step of leaving the previous page after its edit.
        ASSERT_TRUE(sheet.SetActivePage(edit.page)) << "page " << edit.page;
        edit.act(*sheet.GetActivePage());
        edit.expect(expected);
      }
      ASSERT_TRUE(sheet.PressOk()) << (boxes_.empty() ? "" : boxes_.back().text);
      EXPECT_EQ(sheet.result(), IDOK);
      // OK alone leaves the values in the sheet; apply carries them into the project. It needs the
      // sheet still alive, hence the call inside this block.
      apply(sheet, *project_);
    }
    EXPECT_TRUE(project_->IsModified());
    ASSERT_TRUE(SaveProjectFile(*project_));
    std::string path = ResolveProjectPath(project_->GetProjectFilePath());
    // Read now, because the expected record is a copy with the same project path and its save
    // below overwrites this file.
    std::string sheetFile = FileBytes(path);
    ASSERT_TRUE(SaveProjectFile(expected));
    std::string libraryFile = FileBytes(path);
    // Compared with == inside EXPECT_TRUE, so a difference does not print two whole project files.
    EXPECT_TRUE(sheetFile == libraryFile) << "the sheet's file differs from the library's";
    // Guards against edits that repeat the default values; the two files would then agree without
    // proving anything.
    EXPECT_NE(Bytes(*project_), before);
    // The file opens again with the edited values.
    std::unique_ptr<CProjectData> reopened = LoadProjectFile(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(Bytes(*reopened), Bytes(expected));
  }

  // A refused value: OK keeps the sheet open with the message, the project is unchanged.
  template <typename Sheet>
  void ExpectRefused(int page, const std::function<void(CDialogForm&)>& act, const std::string& message) {
    // The project must be unmodified when this helper is called, since it expects the flag to be
    // clear at the end and does not reset it.
    std::string before = Bytes(*project_);
    Sheet sheet(0, nullptr);
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePage(page));
    act(*sheet.GetActivePage());
    // Cleared after the edit, so that just the messages caused by OK are compared.
    boxes_.clear();
    EXPECT_FALSE(sheet.PressOk()) << message;
    EXPECT_EQ(Texts(), std::vector<std::string>{message});
    EXPECT_EQ(sheet.GetActiveIndex(), page) << "the page stays in front";
    EXPECT_EQ(Bytes(*project_), before);
    EXPECT_FALSE(project_->IsModified());
  }
};

TEST_F(SheetTest, HandsetSheetChangesOneFieldPerPage) {
  SetMode(2, true);
  // Answers the font dialog in the user's place; returning true accepts the choice. The size is in
  // tenths of a point, so 245 stands for 24.5, and the record is expected to hold 24.
  SetFontDialogResponder([](FontChoice& choice) {
    choice.faceName = "IPAGothic";
    choice.pointSizeTenths = 245;
    return true;
  });
  // All edits run in one sheet, one after the other, so no edit may make a later one impossible or
  // alter its result. Flags are flipped with ^= 1, which matches a click whatever the default is.
  const std::vector<PageEdit> edits = {
      {0, [](CDialogForm& f) { Type(f, 13102, "300"); }, [](CProjectData& p) { p.m_handset.m_mainDisplay.m_width = 300; }},
      {1, [](CDialogForm& f) { Type(f, 13211, "4096"); }, [](CProjectData& p) { p.m_handset.m_javaVm.m_heapSizeKb = 4096; }},
      {2, [](CDialogForm& f) { Click(f, 13312); },
       [](CProjectData& p) {
         p.m_handset.m_useFont.m_fonts[0].m_faceName = "IPAGothic";
         p.m_handset.m_useFont.m_fonts[0].m_size = 24;
       }},
      {3, [](CDialogForm& f) { Click(f, 13415); },
       [](CProjectData& p) { p.m_handset.m_optionPack.m_flags[OptionPack::kIrda] ^= 1; }},
      {4, [](CDialogForm& f) { Type(f, 13510, "MyPlatform"); },
       [](CProjectData& p) { p.m_handset.m_systemProperty.m_platform = "MyPlatform"; }},
      {5, [](CDialogForm& f) { Type(f, 13711, "-1"); }, [](CProjectData& p) { p.m_handset.m_storage.m_handsetFreeSize = -1; }},
      {6, [](CDialogForm& f) { Choose(f, 13807, 0); }, [](CProjectData& p) { p.m_handset.m_ext.m_3dEngineGeneration = 0; }},
      {7, [](CDialogForm& f) { Type(f, 13819, "200"); }, [](CProjectData& p) { p.m_handset.m_ext.m_cameras[0].m_width = 200; }},
      {8, [](CDialogForm& f) { Type(f, 13902, "Friends"); },
       [](CProjectData& p) { p.m_handset.m_addressSupport.m_groups[0] = "Friends"; }},
      {9, [](CDialogForm& f) { Type(f, 1053, "123456789012345"); },
       [](CProjectData& p) { p.m_handset.m_imei.m_imei = "123456789012345"; }},
      {10, [](CDialogForm& f) { Type(f, 1054, "09012345678"); },
       [](CProjectData& p) { p.m_handset.m_myPhoneNumber.m_number = "09012345678"; }},
      {11, [](CDialogForm& f) { Choose(f, 1058, 3); }, [](CProjectData& p) { p.m_handset.m_speed.m_speed = 3; }},
  };
  ExpectEditsReachFile<CHandsetSettingSheet>(32012, edits, ApplyHandsetSettingSheet);
  // Removed again because the responder is not part of the sheet and would answer font dialogs in
  // later tests.
  SetFontDialogResponder({});
}

TEST_F(SheetTest, HandsetSheetRefusesBadValuesWithTheirMessages) {
  SetMode(2);
  struct Case {
    int page;
    std::function<void(CDialogForm&)> act;
    std::string message;
  };
  // In the font rows 13311, 13321 and 13331 are Small, Medium and Large. With 10, 12, 10 Large is
  // not above Medium; with 12, 10, 11 Large is fine and Medium is below Small. Each row breaks one
  // rule, since exactly one message is expected. The two size messages on page 5 differ in how
  // their last word is written, and the comparison is exact.
  const Case cases[] = {
      {0, [](CDialogForm& f) { Type(f, 13108, "250"); }, "260 から 1024 までの整数を入力してください。"},
      {0, [](CDialogForm& f) { Type(f, 13102, "119"); }, "120 から 1024 までの整数を入力してください。"},
      {1, [](CDialogForm& f) { Type(f, 13221, "3073"); }, "50 から 3072 までの整数を入力してください。"},
      {2, [](CDialogForm& f) { Type(f, 13311, "10"); Type(f, 13321, "12"); Type(f, 13331, "10"); },
       "LargeフォントはMediumフォントより大きく設定してください。"},
      {2, [](CDialogForm& f) { Type(f, 13311, "12"); Type(f, 13321, "10"); Type(f, 13331, "11"); },
       "MediumフォントはSmallフォントより大きく設定してください。"},
      {4, [](CDialogForm& f) { Type(f, 13530, "日本"); }, "半角英数字で入力してください。"},
      {4, [](CDialogForm& f) { f.SetChecked(13541, true); Type(f, 13542, ""); }, "入力必須項目が入力されていません。"},
      {5, [](CDialogForm& f) { Type(f, 13712, "2147483648"); }, "-1 から 2147483647 までの数字を入力してください。"},
      {5, [](CDialogForm& f) { Type(f, 13711, "12x"); }, "-1 から 2147483647 までの数字を入力して下さい。"},
      {6, [](CDialogForm& f) { Type(f, 13811, "日本語"); }, "半角英数字で入力してください。"},
      {7, [](CDialogForm& f) { f.SetChecked(13843, false); f.SetChecked(13844, false); },
       "非制限モードとメールモードのどちらかを設定して下さい。"},
      {8, [](CDialogForm& f) { Type(f, 13905, ""); }, "入力必須項目が入力されていません。"},
      {8, [](CDialogForm& f) { Type(f, 13911, "ｶﾅ"); }, "半角英数字で入力してください。"},
      {9, [](CDialogForm& f) { Type(f, 1053, "12a"); }, "半角数字で入力してください。"},
      {10, [](CDialogForm& f) { Type(f, 1054, "0901-2345"); }, "半角数字で入力してください。"},
  };
  // Every case opens a sheet of its own, so a refused value cannot influence the next case.
  for (const Case& c : cases) ExpectRefused<CHandsetSettingSheet>(c.page, c.act, c.message);
}

TEST_F(SheetTest, OptionPackRulesAndModeDependentControls) {
  SetMode(0);
  CHandsetSettingSheet sheet(32012, nullptr);
  sheet.show();
  ASSERT_TRUE(sheet.SetActivePage(3));
  // Refers to the page in front at this moment; after another SetActivePage the page has to be
  // fetched anew.
  CDialogForm& options = *sheet.GetActivePage();
  EXPECT_FALSE(options.IsItemShown(13429)) << "LocationAPI only in OperatorDomain";
  EXPECT_FALSE(options.IsItemShown(13433)) << "SIP disabled";
  // Both boxes are cleared first so that the click is sure to check 13411. The rule under test
  // then checks 13410 too and locks it, as the larger package includes the smaller.
  options.SetChecked(13411, false);
  options.SetChecked(13410, false);
  Click(options, 13411);
  EXPECT_TRUE(options.IsChecked(13411));
  EXPECT_TRUE(options.IsChecked(13410));
  EXPECT_FALSE(options.IsItemEnabled(13410));
  Click(options, 13411);  // unchecks Unit1+Unit2
  EXPECT_TRUE(options.IsItemEnabled(13410));
  EXPECT_TRUE(options.IsChecked(13410)) << "Unit1 stays checked";
  // Starts with one Bluetooth package on and the other off, the state in which checking the second
  // has to clear the first.
  options.SetChecked(13412, true);
  options.SetChecked(13427, false);
  Click(options, 13427);  // checks it
  EXPECT_TRUE(options.IsChecked(13427));
  EXPECT_FALSE(options.IsChecked(13412)) << "the Bluetooth packages exclude each other";
  options.SetChecked(13418, false);  // TV off: page 7 disables its TV controls
  ASSERT_TRUE(sheet.SetActivePage(4));
  EXPECT_FALSE(sheet.GetActivePage()->IsItemShown(13540)) << "no user agent in Universal mode";
  ASSERT_TRUE(sheet.SetActivePage(6));
  CDialogForm& middleware = *sheet.GetActivePage();
  for (int id : {13826, 13827, 13828, 13831}) EXPECT_FALSE(middleware.IsItemEnabled(id)) << id;
  EXPECT_FALSE(middleware.IsItemShown(13812));
}

TEST_F(SheetTest, TvReservationQuestionActsOnTheOpenProject) {
  TVReserve reserve;
  project_->m_status.m_tv.AddReserve(reserve);
  // Two reservations, so the count can show whether No kept both and Yes removed both.
  project_->m_status.m_tv.AddReserve(reserve);
  project_->m_handset.m_optionPack.m_flags[OptionPack::kTv] = 1;
  // A single TV category is on, which makes clearing its box the case that has to be refused.
  project_->m_handset.m_ext.m_tvKinds = 1;
  {
    CHandsetSettingSheet sheet(32012, nullptr);
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePage(6));
    CDialogForm& page = *sheet.GetActivePage();
    // Clearing the only category is refused.
    Click(page, 13826);
    EXPECT_TRUE(page.IsChecked(13826));
    EXPECT_EQ(Texts(), std::vector<std::string>{"どれか１つをチェックして下さい。"});
    boxes_.clear();
    // The fixture gives this answer to the question box. With No the list returns to entry 3 and
    // both reservations stay.
    answer_ = IDNO;
    Choose(page, 13831, 4);
    EXPECT_EQ(page.Item<QComboBox>(13831)->currentIndex(), 3) << "No undoes the change";
    EXPECT_EQ(project_->m_status.m_tv.m_reserveCount, 2);
    answer_ = IDYES;
    // The same choice again, now confirmed: the list keeps entry 4, and the reservations are
    // removed from the project at once, without waiting for OK.
    Choose(page, 13831, 4);
    EXPECT_EQ(page.Item<QComboBox>(13831)->currentIndex(), 4);
    EXPECT_EQ(project_->m_status.m_tv.m_reserveCount, 0);
    EXPECT_TRUE(page.IsItemEnabled(13832));
    // One question for each of the two choices, counted from the clear above.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "予約リストは全てクリアされ、録画状態はNOT_RECORDINGとなります。\nよろしいですか？");
    page.SetItemText(13832, "18");
    page.Item<CStepSpinButtonCtrl>(13833)->Click(1);
    EXPECT_EQ(page.ItemText(13832).toStdString(), "19");
    EXPECT_EQ(page.ItemText(13834).toStdString(), "1");
    // Cancelling discards the page's values but cannot bring the reservations back, which is why
    // the project counts as modified afterwards.
    sheet.PressCancel();
  }
  EXPECT_TRUE(project_->IsModified()) << "the reservations were cleared although the sheet was cancelled";
}

TEST_F(SheetTest, ApplicationSheetChangesOneFieldPerPage) {
  project_->m_java.m_device.m_backlight = 0;  // shows "消灯" and is saved as 2
  const std::vector<PageEdit> edits = {
      {0, [](CDialogForm& f) { Type(f, 12141, "3"); },
       [](CProjectData& p) {
         p.m_java.m_device.m_volume = 3;
         // The edit does not touch the backlight; it changes because the page writes its shown
         // entry back, so the expected record must change with it.
         p.m_java.m_device.m_backlight = 2;
       }},
      {1, [](CDialogForm& f) { Type(f, 12240, "8080"); }, [](CProjectData& p) { p.m_java.m_network.m_proxyPort = 8080; }},
      {2, [](CDialogForm& f) { Type(f, 12320, "4321"); }, [](CProjectData& p) { p.m_java.m_irda.m_obexPort = 4321; }},
      {3, [](CDialogForm& f) { Type(f, 12410, "BTx"); }, [](CProjectData& p) { p.m_java.m_irda.m_btSimulatorName = "BTx"; }},
  };
  ExpectEditsReachFile<CJavaSettingSheet>(32011, edits, ApplyJavaSettingSheet);
}

TEST_F(SheetTest, ApplicationSheetChecksAndEnabling) {
  // Each refused value lies just outside its range, 65536 above 65535 and 100 above 99. The proxy
  // name fails because its letters are full-width.
  ExpectRefused<CJavaSettingSheet>(1, [](CDialogForm& f) { Type(f, 12240, "65536"); },
                                   "0 から 65535 までの整数を入力してください。");
  ExpectRefused<CJavaSettingSheet>(1, [](CDialogForm& f) { Type(f, 12230, "ｐｒｏｘｙ"); }, "半角英数字で入力してください。");
  ExpectRefused<CJavaSettingSheet>(0, [](CDialogForm& f) { Type(f, 12152, "100"); },
                                   "1 から 99 までの整数を入力してください。");
  // Set after the refusal checks, which use the default project. The proxy stays switched on while
  // the connection is off, so the three disabled fields show that the connection decides.
  project_->m_java.m_network.m_connected = 0;
  project_->m_java.m_network.m_useProxy = 1;
  CJavaSettingSheet sheet(32011, nullptr);
  sheet.show();
  ASSERT_TRUE(sheet.SetActivePage(1));
  for (int id : {12220, 12230, 12240}) EXPECT_FALSE(sheet.GetActivePage()->IsItemEnabled(id)) << id;
  // Five characters are enough for 65535, the largest port.
  EXPECT_EQ(sheet.GetActivePage()->Item<QLineEdit>(12240)->maxLength(), 5);
  ASSERT_TRUE(sheet.SetActivePage(3));
  EXPECT_FALSE(sheet.GetActivePage()->IsItemEnabled(12410)) << "no Bluetooth package in the default handset";
}

TEST_F(SheetTest, OptionSheetChangesOneFieldPerPage) {
  // Page 1 chooses the third domain, whose button is shown in this mode and hidden in mode 0.
  SetMode(2);
  const std::vector<PageEdit> edits = {
      {0, [](CDialogForm& f) { Click(f, 14122); }, [](CProjectData& p) { p.m_option.m_httpLog ^= 1; }},
      {1, [](CDialogForm& f) { Click(f, 14213); }, [](CProjectData& p) { p.m_option.m_installDomainChoice = 3; }},
  };
  ExpectEditsReachFile<COptionSettingSheet>(32013, edits, ApplyOptionSettingSheet);
}

TEST_F(SheetTest, OptionSheetLogPathAndDomains) {
  // An empty path is refused although the user touched nothing, so the action passed below does
  // nothing.
  project_->m_option.m_logFile.clear();
  ExpectRefused<COptionSettingSheet>(0, [](CDialogForm&) {}, "ログファイルの位置を設定してください。");
  project_->m_option.m_logFile = ".\\log.txt";
  COptionSettingSheet sheet(32013, nullptr);
  sheet.show();
  ASSERT_TRUE(sheet.SetActivePage(0));
  EXPECT_FALSE(sheet.GetActivePage()->IsItemEnabled(14120));
  EXPECT_FALSE(sheet.GetActivePage()->IsItemEnabled(14121));
  // Turns logging on: the path edit and its browse button were disabled before, and the button has
  // to be usable for the click further down.
  Click(*sheet.GetActivePage(), 14110);
  EXPECT_TRUE(sheet.GetActivePage()->IsItemEnabled(14121));
  // The file that the file dialog will return. As it lies in the project folder, it must be shown
  // relative to it and with backslashes, as ".\\logs\\out.txt".
  chosenFile_ = project_->GetPath(kPathProjectFolder) + "/logs/out.txt";
  Click(*sheet.GetActivePage(), 14121);
  // Stops here if the dialog was not asked for, since the next line reads the first call.
  ASSERT_EQ(fileCalls_.size(), 1u);
  EXPECT_EQ(fileCalls_[0].title, "QUORログファイル選択");
  EXPECT_EQ(sheet.GetActivePage()->ItemText(14120).toStdString(), ".\\logs\\out.txt");
  ASSERT_TRUE(sheet.SetActivePage(1));
  EXPECT_FALSE(sheet.GetActivePage()->IsItemShown(14213)) << "three choices outside OperatorDomain";
  EXPECT_TRUE(sheet.GetActivePage()->IsItemShown(COptionSettingDialog02::kOperatorDomainNote)) << "and why";
  EXPECT_EQ(sheet.GetActivePage()->ItemText(COptionSettingDialog02::kOperatorDomainNote).toStdString(),
            "Operator Domainは実行モードがOperatorDomainのときだけ選べます。");
  SetMode(2);
  // A new sheet, built after the mode change, is used to look at the domain page again.
  COptionSettingSheet operatorSheet(32013, nullptr);
  operatorSheet.show();
  ASSERT_TRUE(operatorSheet.SetActivePage(1));
  EXPECT_TRUE(operatorSheet.GetActivePage()->IsItemShown(14213));
  EXPECT_FALSE(operatorSheet.GetActivePage()->IsItemShown(COptionSettingDialog02::kOperatorDomainNote));
}

// Builds a reservation whose kind and channel are the same in each case, so only the times vary.
// They are written as year, month, day, hour and minute in twelve digits: "203001011000" is 1
// January 2030, 10:00.
TVReserve Reserve(const char* start, const char* end) {
  TVReserve reserve;
  reserve.m_kind = 1;
  reserve.m_channelKind = 1;
  reserve.m_channel = 5;
  reserve.m_start = start;
  reserve.m_end = end;
  return reserve;
}

TEST_F(SheetTest, StatusSheetChangesOneFieldPerPage) {
  // The page numbers below rely on this mode, in which the sheet has its Location API pages. In
  // mode 0 the TV page is number 2 instead of 4.
  SetMode(2);
  // Page 5 edits the first reservation, so one must exist before the sheet and the expected copy
  // are made.
  project_->m_status.m_tv.AddReserve(Reserve("203001011000", "203001011030"));
  const std::vector<PageEdit> edits = {
      {0, [](CDialogForm& f) { Type(f, 11103, "50"); }, [](CProjectData& p) { p.m_status.m_handset.m_battery = 50; }},
      {1, [](CDialogForm& f) { Type(f, 11210, "1000"); }, [](CProjectData& p) { p.m_status.m_location.m_latitude = 1000; }},
      {2, [](CDialogForm& f) { Type(f, 11304, "90.5"); }, [](CProjectData& p) { p.m_status.m_compass.m_azimuth = 90.5f; }},
      {3, [](CDialogForm& f) { Type(f, 11361, "35.5"); },
       [](CProjectData& p) { p.m_status.m_jsr179Location.m_latitude = 35.5; }},
      {4, [](CDialogForm& f) { Type(f, 11411, "13"); }, [](CProjectData& p) { p.m_status.m_tv.m_prefecture = 13; }},
      {5, [](CDialogForm& f) { Type(f, 11560, "News"); }, [](CProjectData& p) { p.m_status.m_tv.m_reserves[0].m_title = "News"; }},
      {6, [](CDialogForm& f) { Type(f, 11611, "50"); }, [](CProjectData& p) { p.m_status.m_device.m_micMaxVolume = 50; }},
  };
  ExpectEditsReachFile<CStatusSettingSheet>(32010, edits, ApplyStatusSettingSheet);
}

TEST_F(SheetTest, StatusSheetRefusesBadValuesAndReservations) {
  SetMode(2);
  // The three values are each just past a limit: 101 over 100, 32400001 over 32400000, and 180
  // over 179.99.
  ExpectRefused<CStatusSettingSheet>(0, [](CDialogForm& f) { Type(f, 11103, "101"); },
                                     "0 から 100 までの整数を入力してください。");
  ExpectRefused<CStatusSettingSheet>(1, [](CDialogForm& f) { Type(f, 11210, "32400001"); },
                                     "-32400000 から 32400000 までの整数を入力してください。");
  ExpectRefused<CStatusSettingSheet>(2, [](CDialogForm& f) { Type(f, 11310, "180"); },
                                     "-180 から 179.99 までの数字を入力してください。");
  struct Case {
    std::vector<TVReserve> reserves;
    const char* title;
    std::string message;  // empty: accepted
  };
  const std::string duration = "予約時間間隔が不正です\n1分以上4時間以内で設定してください";
  // An end at 13:00 and a start at 13:00 may touch, while a start at 12:59 overlaps by a minute.
  // Zero minutes and five hours both break the rule of one minute to four hours. A start of eleven
  // digits is no valid time, and a tab in the title is a control character.
  const Case cases[] = {
      {{Reserve("203001011200", "203001011300"), Reserve("203001011300", "203001011400")}, "", ""},
      {{Reserve("203001011200", "203001011300"), Reserve("203001011259", "203001011400")}, "",
       "予約番号<2>\n予約時間帯が [1]番の予約と重複しています"},
      {{Reserve("203001011200", "203001011200")}, "", "予約番号<1>\n" + duration},
      {{Reserve("203001011200", "203001011700")}, "", "予約番号<1>\n" + duration},
      {{Reserve("20300101120", "203001011300")}, "", "予約番号<1>\n予約開始時間もしくは予約終了時間が不正です"},
      {{Reserve("203001011200", "203001011300")}, "a\tb", "予約番号<1>\nタイトルもしくはTV局名にサポートされない制御文字等が含まれています"},
  };
  for (const Case& c : cases) {
    // The project is shared by all cases, so the reservations of the previous one are removed
    // first.
    project_->m_status.m_tv.ClearReserves();
    for (const TVReserve& reserve : c.reserves) project_->m_status.m_tv.AddReserve(reserve);
    CStatusSettingSheet sheet(32010, nullptr);
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePage(5));
    // Types just where the case gives a title. It goes through the page because Reserve leaves the
    // title empty.
    if (*c.title) Type(*sheet.GetActivePage(), 11560, c.title);
    boxes_.clear();
    EXPECT_EQ(sheet.PressOk(), c.message.empty()) << c.message;
    if (!c.message.empty()) {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    }
  }
}

TEST_F(SheetTest, StatusSheetListsAndModes) {
  for (int mode : {0, 1}) {
    SetMode(mode);
    CStatusSettingSheet sheet(32010, nullptr);
    // Five pages here against seven in mode 2, so the pages behind the missing ones move forward.
    EXPECT_EQ(sheet.GetPageCount(), 5) << "no Location API pages in mode " << mode;
  }
  SetMode(0);
  // A known code: it is shown as its text and must come back from OK as "12". The push history
  // "yes" matches no entry, so the last one is shown and saved as "true".
  project_->m_status.m_quorSystemProperty.m_resumeMode = "12";
  project_->m_status.m_quorSystemProperty.m_pushHistory = "yes";
  project_->m_handset.m_ext.m_tvKinds = 2;  // CATV only
  // Conflicts with the handset, which offers CATV alone. The page must move to what is possible:
  // the kind becomes 2 and the channel goes from 5 to 13, the value that is shown and also kept by
  // OK.
  project_->m_status.m_tv.m_channelKind = 1;
  project_->m_status.m_tv.m_channel = 5;
  CStatusSettingSheet sheet(32010, nullptr);
  sheet.show();
  ASSERT_TRUE(sheet.SetActivePage(0));
  EXPECT_EQ(sheet.GetActivePage()->ItemText(13741).toStdString(), "ResisterAlarmによる再開要求");
  EXPECT_EQ(sheet.GetActivePage()->ItemText(1057).toStdString(), "True") << "an unknown text selects the last entry";
  ASSERT_TRUE(sheet.SetActivePage(2));
  EXPECT_EQ(sheet.GetActivePage()->ItemText(11440).toStdString(), "CATV");
  EXPECT_EQ(sheet.GetActivePage()->ItemText(11431).toStdString(), "13");
  ASSERT_TRUE(sheet.PressOk());
  // Read from the sheet itself, without applying it, so the check covers what OK collected and not
  // the project.
  const CStatusSetting& edited = sheet.GetEditedStatusSetting();
  EXPECT_EQ(edited.m_quorSystemProperty.m_resumeMode, "12");
  EXPECT_EQ(edited.m_quorSystemProperty.m_pushHistory, "true");
  EXPECT_EQ(edited.m_tv.m_channelKind, 2);
  EXPECT_EQ(edited.m_tv.m_channel, 13);
}

}  // namespace
