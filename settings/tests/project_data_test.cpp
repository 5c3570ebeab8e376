/*
 * Checks the project file from end to end: its byte layout, saving, loading, the messages shown on
 * failure, and the translation between stored and host paths. Each test works in a temporary
 * program folder set up by the fixture, saves a CProjectData there and then loads it, damages it
 * or inspects its bytes. Paths also depend on two root variables that take effect when
 * ReadRootEnvironment is called, so a test that changes them must call it again. Failures are told
 * apart by the message number: 32210 to 32213 concern folders and file access, 32230 the contents.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "project_data.h"
#include "project_paths.h"
#include "test_support.h"

namespace {

// Program folder in a temporary folder, no root variables.
class ProjectTest : public ::testing::Test {
 protected:
  // The members below are constructed before SetUp runs, so the root variables are already unset
  // when they are read here.
  void SetUp() override { ReadRootEnvironment(); }
  // Runs before the members are destroyed and after the test body's own EnvScope objects are gone.
  // The variables are therefore unset again, and this read drops any root a test had put in place.
  void TearDown() override { ReadRootEnvironment(); }

  EnvScope noResourceRoot{"QUOR_RES_ROOT", nullptr};
  EnvScope noProjectRoot{"QUOR_PROJECT_ROOT", nullptr};
  ProgramFolderScope program;
  // Collects the messages as pairs of number and text, so a test can check which failure was
  // reported and that nothing was shown on success.
  MessageRecorder messages;

  // The name stands for both the folder and the file, as the loader demands: "demo" gives
  // projects/demo/demo.cjp under the program folder.
  std::string ProjectFile(const std::string& name) {
    return program.dir.path() + "/projects/" + name + "/" + name + ".cjp";
  }
};

TEST_F(ProjectTest, DefaultProjectFileSizeAndFieldOrder) {
  CProjectData project("demo");
  ASSERT_TRUE(SaveProjectFile(project));
  const std::string bytes = ReadFileBytes(ProjectFile("demo"));
  // The two texts whose lengths enter the offsets below. With their one-byte length prefixes
  // already counted in the constants, n moves everything after the project name and m everything
  // after the mail address.
  const size_t n = 4, m = std::strlen(EventInfo::kDefaultMailAddress);
  EXPECT_EQ(bytes.size(), 3148 + n + m);

  CArchive ar(bytes);
  EXPECT_EQ(ar.ReadText(), "QUOR SDK Project data.");
  EXPECT_EQ(ar.ReadInt(), 1000);
  EXPECT_EQ(ar.ReadText(), "demo");
  EXPECT_EQ(ar.ReadText(), ".\\projects");
  // One row for each child window in file order: shown flag, left, top, width, height. Each record
  // starts with its own version, 1000, which the loop reads first.
  const int32_t placements[7][5] = {{1, 0, 0, 286, 374},     {1, 1, 578, 120, 90},  {1, 1, 350, 290, 223},
                                    {1, 295, 372, 525, 245}, {1, 295, 0, 399, 151}, {0, 290, 0, 390, 151},
                                    {0, 280, 0, 280, 141}};
  for (const auto& placement : placements) {
    EXPECT_EQ(ar.ReadInt(), 1000);
    for (int32_t value : placement) EXPECT_EQ(ar.ReadInt(), value);
  }
  // The header adds up to 207 + n: 23 bytes for the magic text with its prefix, 4 for the version,
  // 1 + n for the name, 11 for the projects folder and 7 * 24 for the windows.
  EXPECT_EQ(bytes.size() - ar.Remaining(), 207 + n);
  EXPECT_EQ(ar.ReadInt(), 1002);  // handset settings
  // Each offset is the previous one plus the size of the record between: 207 + 1127 = 1334 for the
  // handset, 1334 + 118 = 1452 for the application settings, and 1452 + 1642 = 3094 for the
  // status, which also brings in m. A change to any record's size shifts all later offsets.
  CArchive atJava(std::string_view(bytes).substr(1334 + n));
  EXPECT_EQ(atJava.ReadInt(), 1000);  // application settings
  EXPECT_EQ(atJava.ReadInt(), 1004);  // its device setting
  CArchive atStatus(std::string_view(bytes).substr(1452 + n));
  EXPECT_EQ(atStatus.ReadInt(), 1000);  // status settings
  CArchive atResource(std::string_view(bytes).substr(3094 + n + m));
  EXPECT_EQ(atResource.ReadText(), ".\\resource");
  EXPECT_EQ(atResource.ReadInt(), 1001);  // option settings
  // The option record takes 43 bytes by default; its version has just been read, so 39 are left.
  EXPECT_EQ(atResource.Remaining(), 39u);

  // The landscape display set by the project, at the end of the handset record.
  CArchive atLandscape(std::string_view(bytes).substr(1334 + n - 28));
  // The last 28 bytes of the handset record are this display, five numbers in 20 bytes, followed
  // by the display status in 8.
  EXPECT_EQ(atLandscape.ReadInt(), 1000);
  EXPECT_EQ(atLandscape.ReadInt(), 320);
  EXPECT_EQ(atLandscape.ReadInt(), 180);
  EXPECT_EQ(atLandscape.ReadInt(), 210);
  EXPECT_EQ(atLandscape.ReadInt(), 30);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ProjectTest, SaveCreatesFoldersAndLoadRestoresEverything) {
  CProjectData project("demo");
  project.m_status.m_handset.m_battery = 42;
  project.GetWindowDef(kWindowPush).SetPlacement(1, 2, 3, 4, true);
  project.SetModified(true);
  ASSERT_TRUE(SaveProjectFile(project));
  EXPECT_FALSE(project.IsModified());
  EXPECT_TRUE(DirectoryExists(program.dir / "projects/demo/sapp"));

  auto loaded = LoadProjectFile(ProjectFile("demo"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetProjectName(), "demo");
  // Loading replaces the stored ".\\projects" with the absolute folder the file was found in,
  // which is why the files differ in that text.
  EXPECT_EQ(loaded->GetStoredProjectsFolder(), program.dir / "projects");
  EXPECT_EQ(loaded->m_status.m_handset.m_battery, 42);
  EXPECT_TRUE(loaded->GetWindowDef(kWindowPush).IsVisible());
  EXPECT_FALSE(loaded->IsModified());
  // Saving the loaded project writes the same bytes apart from the projects folder text.
  ASSERT_TRUE(SaveProjectFile(*loaded));
  auto again = LoadProjectFile(ProjectFile("demo"));
  ASSERT_NE(again, nullptr);
  // Compares the second and third generation, since both hold the absolute folder and must agree
  // byte for byte.
  EXPECT_EQ(StoreBytes(*again), StoreBytes(*loaded));
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ProjectTest, SappIsCreatedOnlyWithANewProjectFolder) {
  std::filesystem::create_directories(program.dir / "projects/old");
  CProjectData existing("old");
  // The result tells the two cases apart: 1 when the project folder was already there, 2 when it
  // had to be made. An existing folder is left without sapp.
  EXPECT_EQ(existing.EnsureFolders(), 1);
  EXPECT_FALSE(DirectoryExists(program.dir / "projects/old/sapp"));
  CProjectData fresh("new");
  EXPECT_EQ(fresh.EnsureFolders(), 2);
  EXPECT_TRUE(DirectoryExists(program.dir / "projects/new/sapp"));
}

// A saved project has every folder its paths name: the handset storage and memory card
// (which reads as inserted only when its folder exists), the mail folders, and the
// resource folder that holds the karaoke, wake-up, landmark and location files.
TEST_F(ProjectTest, SavingMakesTheFoldersThePathsName) {
  CProjectData project("default");
  ASSERT_TRUE(SaveProjectFile(project));
  for (int kind : {kPathReceivedMail, kPathSentMail, kPathHandsetStorage, kPathMemoryCard, kPathInstalledApplications})
    EXPECT_TRUE(DirectoryExists(project.GetPath(kind))) << kind << " " << project.GetPath(kind);
  for (int kind :
       {kPathAddressBook, kPathKaraoke, kPathLandmark, kPathWakeUpParameters, kPathLocation, kPathConsoleLog}) {
    const std::string file = project.GetPath(kind);
    // These kinds name files, which saving need not create, so the check cuts the path at its last
    // slash and looks for the folder.
    EXPECT_TRUE(DirectoryExists(file.substr(0, file.rfind('/')))) << kind << " " << file;
  }
  EXPECT_TRUE(DirectoryExists(program.dir / "resource"));
}

TEST_F(ProjectTest, BrokenFilesGiveTheMessageAndChangeNothing) {
  CProjectData project("demo");
  ASSERT_TRUE(SaveProjectFile(project));
  const std::string good = ReadFileBytes(ProjectFile("demo"));
  std::string wrongMagic = good;
  // Byte 0 is the length prefix, so index 5 is the fifth character of the magic text. The length
  // stays right and the text alone is wrong.
  wrongMagic[5] = 'x';
  // Besides the wrong magic, the file is cut at three places: one byte before its end, at 100
  // bytes, which falls inside the third window record (the windows start at 43 and take 24 each),
  // and at nothing at all.
  const std::string cases[] = {wrongMagic, good.substr(0, good.size() - 1), good.substr(0, 100), std::string()};
  for (const std::string& bytes : cases) {
    messages.messages.clear();
    WriteFileBytes(ProjectFile("demo"), bytes);
    EXPECT_EQ(LoadProjectFile(ProjectFile("demo")), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first, 32230);
    EXPECT_EQ(messages.messages[0].second, "プロジェクトデータの内容が正しくありません");

    // Loading into an open record leaves it untouched.
    CProjectData open("open");
    open.m_status.m_handset.m_battery = 7;
    const std::string path = ProjectFile("demo");
    // This overload fills a record the caller already has. It must read the whole file before
    // touching that record, or a failure halfway would leave a mixture of two projects.
    EXPECT_EQ(LoadProjectFile(&path, open), nullptr);
    EXPECT_EQ(open.GetProjectName(), "open");
    EXPECT_EQ(open.m_status.m_handset.m_battery, 7);
    EXPECT_EQ(ReadFileBytes(ProjectFile("demo")), bytes);
  }
}

// A project whose TV reservation count or location lies outside its range is refused
// with the loader's message, before any sheet can build a list from it.
TEST_F(ProjectTest, OutOfRangeCountsAndLocationsGiveTheMessage) {
  // One field is spoiled at a time, so the refusal can be traced to it. The longitude of exactly
  // 180 lies just past its range, whose upper end is excluded.
  const struct {
    const char* what;
    void (*spoil)(CProjectData&);
  } cases[] = {
      {"reservation count", [](CProjectData& p) { p.m_status.m_tv.m_reserveCount = 0x7FFFFFFF; }},
      {"camera count", [](CProjectData& p) { p.m_handset.m_ext.m_cameraCount = 2737189; }},
      {"latitude", [](CProjectData& p) { p.m_status.m_location.m_latitude = 2147483600; }},
      {"longitude", [](CProjectData& p) { p.m_status.m_jsr179Location.m_longitude = 180; }},
  };
  for (const auto& c : cases) {
    messages.messages.clear();
    CProjectData project("demo");
    c.spoil(project);
    // Saving does not check ranges, which lets the test produce such a file through the ordinary
    // path; the check belongs to loading.
    ASSERT_TRUE(SaveProjectFile(project));
    EXPECT_EQ(LoadProjectFile(ProjectFile("demo")), nullptr) << c.what;
    ASSERT_EQ(messages.messages.size(), 1u) << c.what;
    EXPECT_EQ(messages.messages[0].first, 32230) << c.what;
  }
}

TEST_F(ProjectTest, FixtureTruncatedProjectFile) {
  const std::string fixture = std::string(QUOR_SETTINGS_FIXTURES) + "/truncated_project/truncated_project.cjp";
  // Here the file comes from the fixture folder instead of being written by the test, so the
  // result does not depend on what SaveProjectFile produces.
  EXPECT_EQ(LoadProjectFile(fixture), nullptr);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].first, 32230);
}

TEST_F(ProjectTest, RenamedFileOrFolderFailsThePlaceCheck) {
  CProjectData project("demo");
  ASSERT_TRUE(SaveProjectFile(project));
  std::filesystem::copy_file(ProjectFile("demo"), program.dir / "projects/demo/other.cjp");
  // The contents are good, but the stored name "demo" no longer matches the file name "other".
  // Below, the file name fits and the folder name "moved" does not.
  EXPECT_EQ(LoadProjectFile(program.dir / "projects/demo/other.cjp"), nullptr);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].first, 32230);

  std::filesystem::create_directories(program.dir / "projects/moved");
  std::filesystem::copy_file(ProjectFile("demo"), program.dir / "projects/moved/demo.cjp");
  EXPECT_EQ(LoadProjectFile(program.dir / "projects/moved/demo.cjp"), nullptr);
}

TEST_F(ProjectTest, ProjectNameWithADotLoadsAgain) {
  CProjectData project("con.txt");
  ASSERT_TRUE(SaveProjectFile(project));
  // The file is con.txt.cjp. Just the last extension may be taken off before the name is compared
  // with the stored one; cutting at the first dot would give "con" and fail the place check.
  auto loaded = LoadProjectFile(ProjectFile("con.txt"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetProjectName(), "con.txt");
  EXPECT_EQ(loaded->GetStoredProjectsFolder(), program.dir / "projects");
}

TEST_F(ProjectTest, MissingFileShowsTheOpenMessage) {
  EXPECT_EQ(LoadProjectFile(ProjectFile("none")), nullptr);
  ASSERT_EQ(messages.messages.size(), 1u);
  // A file that cannot be opened has its own number, and the system's reason follows on a second
  // line. Unreadable contents would give 32230 instead.
  EXPECT_EQ(messages.messages[0].first, 32213);
  EXPECT_EQ(messages.messages[0].second, "読み込みファイルオープン失敗 : \n" + std::string(std::strerror(ENOENT)));
}

// Something planted at the project file: the open message names why at once, and a save
// puts the project in its place without writing through a link.
TEST_F(ProjectTest, APlantedProjectFileIsRefusedWithItsReason) {
  namespace fs = std::filesystem;
  CProjectData project("demo");
  ASSERT_TRUE(SaveProjectFile(project));
  const std::string good = ReadFileBytes(ProjectFile("demo"));
  const std::string outside = program.dir.path() + "/outside.cjp";
  const std::string file = ProjectFile("demo");
  struct Plant {
    // The plants return nothing, so ASSERT_EQ can be used inside them. A failed assertion leaves
    // just the lambda, and the loop body carries on.
    std::function<void()> plant;
    const char* reason;
  } plants[] = {
      {[&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "a FIFO, not a regular file"},
      {[&] { fs::create_symlink(outside, file); }, "a symbolic link, never followed"},
      {[&] { fs::create_symlink("/dev/zero", file); }, "a symbolic link, never followed"},
      {[&] { fs::create_directory(file); }, "a folder, not a regular file"},
      {[&] {
         std::ofstream(file).close();
         // Growing the file by resizing avoids writing 2 GiB of data. The size is one more than a
         // signed 32-bit number can hold, so the message also shows that it is not squeezed into
         // one.
         fs::resize_file(file, 2147483648u);
       },
       "2147483648 bytes, more than the 1048576 a settings file may hold"},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.reason);
    // Removes the previous plant itself; for a symbolic link that is the link and not its target.
    fs::remove_all(file);
    // The link's target holds a good project each time, so a loader that followed the link would
    // succeed. The refusal can then be due to nothing but the link.
    WriteFileBytes(outside, good);
    p.plant();
    messages.messages.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadProjectFile(file), nullptr);
    // Opening a FIFO for reading normally waits for a writer, and reading /dev/zero has no end.
    // The time limit turns such a wait into a failure once the call returns.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first, 32213);
    EXPECT_EQ(messages.messages[0].second, std::string("読み込みファイルオープン失敗 : \n") + p.reason);
  }
  // A link at the project file is replaced by the project; what it named stays as it was.
  fs::remove_all(file);
  WriteFileBytes(outside, "outside");
  fs::create_symlink(outside, file);
  project.m_status.m_handset.m_battery = 3;
  ASSERT_TRUE(SaveProjectFile(project));
  // Checked with symlink_status, which looks at the name itself; status would follow a link and
  // report on its target.
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
  EXPECT_EQ(ReadFileBytes(outside), "outside");
  ASSERT_NE(LoadProjectFile(file), nullptr);
}

TEST_F(ProjectTest, FailedSaveKeepsTheFileAndTheModifiedFlag) {
  CProjectData project("demo");
  ASSERT_TRUE(SaveProjectFile(project));
  const std::string path = ProjectFile("demo");
  const std::string before = ReadFileBytes(path);
  project.m_status.m_handset.m_battery = 1;
  project.SetModified(true);

  std::filesystem::create_directory(ReplacementFileName(path));  // the new file cannot be created
  EXPECT_FALSE(SaveProjectFile(project));
  // The flag must stay set, or the user could close the project believing the edit had reached the
  // disk.
  EXPECT_TRUE(project.IsModified());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].first, 32211);
  EXPECT_EQ(ReadFileBytes(path), before);
  // Clears the way for the second failure, in which the new file can be written but the last step,
  // putting it in place, fails with 32212 instead of 32211.
  std::filesystem::remove(ReplacementFileName(path));

  std::filesystem::remove(path);
  std::filesystem::create_directories(path + "/inner");  // written, but cannot replace
  messages.messages.clear();
  EXPECT_FALSE(SaveProjectFile(project));
  EXPECT_TRUE(project.IsModified());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].first, 32212);
  EXPECT_EQ(messages.messages[0].second, "プロジェクトデータ保存エラー");
}

TEST_F(ProjectTest, FolderThatCannotBeCreatedShows32210) {
  // A regular file takes the name of the projects folder, so no folder can be made at or below it
  // and the save stops before writing a project file.
  WriteFileBytes(program.dir / "projects", "a file where the folder should be");
  CProjectData project("demo");
  EXPECT_FALSE(SaveProjectFile(project));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].first, 32210);
  EXPECT_EQ(messages.messages[0].second, "ディレクトリが作成できませんでした");
}

TEST_F(ProjectTest, WindowLayoutIsTheOnlyThingRewrittenAtExit) {
  CProjectData stored("demo");
  stored.m_status.m_handset.m_battery = 30;
  ASSERT_TRUE(SaveProjectFile(stored));
  // Stands for the project open in the program: it starts equal to the file and then gains an
  // unsaved edit and a moved window.
  CProjectData open(stored);
  open.m_status.m_handset.m_battery = 99;  // unsaved edit
  open.GetWindowDef(kWindowConsole).SetPlacement(5, 6, 7, 8, false);
  ASSERT_TRUE(SaveWindowLayoutToProjectFile(open));
  auto loaded = LoadProjectFile(ProjectFile("demo"));
  ASSERT_NE(loaded, nullptr);
  // The battery is still the file's 30 and not the unsaved 99, while the window position comes
  // from the open project. Writing out the open record as a whole would have saved an edit the
  // user never confirmed.
  EXPECT_EQ(loaded->m_status.m_handset.m_battery, 30);
  EXPECT_EQ(loaded->GetWindowDef(kWindowConsole).GetX(), 5);
  EXPECT_FALSE(loaded->GetWindowDef(kWindowConsole).IsVisible());

  WriteFileBytes(ProjectFile("demo"), "garbage");
  // A file that cannot be read as a project is left alone, and the failure is told by the return
  // value without a message.
  EXPECT_FALSE(SaveWindowLayoutToProjectFile(open));
  EXPECT_EQ(ReadFileBytes(ProjectFile("demo")), "garbage");
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ProjectTest, PathKindsWithoutRoots) {
  CProjectData project("demo");
  const std::string p = program.dir.path();
  // Kinds 0, 8 and 14 lie in the project folder and the others in the resource folder. The numbers
  // are written out so that renumbering a constant shows up here, and 15, one past the last kind,
  // gives an empty path.
  const std::pair<int, std::string> cases[] = {
      {0, p + "/projects/demo"},
      {1, p + "/resource/mail/ibox"},
      {2, p + "/resource/mail/obox"},
      {3, p + "/resource/mail/address.csv"},
      {4, p + "/resource/ms"},
      {5, p + "/resource/mc"},
      {6, p + "/resource/ms/dcf.csv"},
      {7, p + "/resource/mc/dcf.csv"},
      {8, p + "/projects/demo/sapp"},
      {9, p + "/resource/karaoke.csv"},
      {10, p + "/resource/landmark.csv"},
      {11, p + "/resource/wakeupparam.csv"},
      {12, p + "/resource/motionsensor.csv"},
      {13, p + "/resource/location.csv"},
      {14, p + "/projects/demo/log.txt"},
      {15, ""},
  };
  for (const auto& [kind, expected] : cases) EXPECT_EQ(project.GetPath(kind), expected) << kind;

  project.m_status.m_mailBox.m_addressBook = "/data/book.csv";
  // An absolute path in the record is returned as it is, without the resource folder in front.
  EXPECT_EQ(project.GetPath(3), "/data/book.csv");
}

TEST_F(ProjectTest, PathKindsWithRoots) {
  EnvScope resources("QUOR_RES_ROOT", "/res/");
  EnvScope projects("QUOR_PROJECT_ROOT", "/work/");
  // Needed because the two variables were set after the fixture's SetUp had read them.
  ReadRootEnvironment();
  EXPECT_EQ(GetProjectRoot(), "/work");
  CProjectData project("demo");
  EXPECT_EQ(project.GetPath(0), "/work/demo");
  EXPECT_EQ(project.GetPath(3), "/res/mail/address.csv");
  EXPECT_EQ(project.GetPath(14), "/work/demo/log.txt");
  EXPECT_EQ(ResolveProjectPath(".\\projects\\demo"), "/work/demo");
  // The leading ".\\projects" is matched as plain text, without asking for a separator after it.
  // What remains, "X\\demo", is joined to the root, giving /work/X/demo.
  EXPECT_EQ(ResolveProjectPath(".\\projectsX\\demo"), "/work/X/demo");
  EXPECT_EQ(ResolveProjectPath(".\\other"), program.dir / "other");
  EXPECT_EQ(project.GetProjectsFolder(), "/work");
  project.SetProjectsFolder("/work");
  // A projects folder equal to the root is stored as the default relative text, so the saved
  // project does not depend on where the root lies.
  EXPECT_EQ(project.GetStoredProjectsFolder(), ".\\projects");
  project.SetResourceFolder("/elsewhere");
  EXPECT_EQ(project.GetResourceFolder(), "/elsewhere");
}

TEST_F(ProjectTest, ProjectRootWithTrailingBackslashAsOnWindows) {
  EnvScope projects("QUOR_PROJECT_ROOT", "D:\\work\\");
  ReadRootEnvironment();
  // The trailing separator is dropped before joining and the backslashes become slashes, so no
  // doubled separator appears in the middle.
  EXPECT_EQ(ResolveProjectPath(".\\projects\\demo"), "D:/work/demo");
}

TEST_F(ProjectTest, SetPathStoresPathsInsideTheBaseRelatively) {
  CProjectData project("demo");
  const std::string resource = program.dir / "resource";
  // The base is cut off and the rest is stored with backslashes behind a leading dot:
  // resource/mail/new.csv becomes .\\mail\\new.csv, which GetPath turns back into the host path.
  EXPECT_EQ(project.SetPath(kPathAddressBook, resource + "/mail/new.csv"), ".\\mail\\new.csv");
  EXPECT_EQ(project.m_status.m_mailBox.m_addressBook, ".\\mail\\new.csv");
  EXPECT_EQ(project.GetPath(kPathAddressBook), resource + "/mail/new.csv");

  // A sibling folder whose name begins like the base stays absolute.
  EXPECT_EQ(project.SetPath(kPathKaraoke, resource + "2/k.csv"), resource + "2/k.csv");
  EXPECT_EQ(project.GetPath(kPathKaraoke), resource + "2/k.csv");

  // The console log is measured against the project folder, not the resource folder, so
  // projects/demo is what gets cut off.
  EXPECT_EQ(project.SetPath(kPathConsoleLog, program.dir / "projects/demo/logs/a.txt"), ".\\logs\\a.txt");
  EXPECT_EQ(project.SetPath(kPathLandmark, resource + "/x.csv"), ".\\x.csv");  // fixed kind: not stored
  EXPECT_EQ(project.GetPath(kPathLandmark), resource + "/landmark.csv");
  EXPECT_TRUE(messages.messages.empty());

  // The base folder itself leaves nothing to store after the cut. The path comes back unchanged
  // with a message, and the record keeps its earlier value.
  EXPECT_EQ(project.SetPath(kPathReceivedMail, resource), resource);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].second, "illegal Path length!!");
  EXPECT_EQ(project.m_status.m_mailBox.m_receivedFolder, ".\\mail\\ibox");
}

TEST_F(ProjectTest, TvKindsNarrowing) {
  struct Case {
    int32_t stored, kinds, kind, channel, expectedKind, expectedChannel;
  };
  // The kinds are a bit mask and the channel kind is a number: kind 1 goes with bit 1, kind 2 with
  // bit 2, kind 3 with bit 4. In the first row the mask goes from 3 to 4, so kind 1 is no longer
  // offered and becomes 3, and channel 5 is raised to 13, the lowest digital one.
  const Case cases[] = {
      {3, 4, 1, 5, 3, 13},                         // analogue+cable → digital only
      {3, 3, 1, 5, 1, 5},                          // the same kinds: nothing
      {1, 3, 1, 5, 1, 5},                          // analogue still supported
      {1, 2, 1, 63, 2, 63},                        // cable takes 63
      {1, 4, 2, 63, 3, 62},                        // digital at most 62
      {2, 1, 2, 40, 1, 40}, {1, 0, 2, 40, 2, 40},  // nothing supported: kept
  };
  for (const Case& c : cases) {
    CProjectData project("demo");
    project.m_handset.m_ext.m_tvKinds = c.stored;
    project.m_status.m_tv.m_channelKind = c.kind;
    project.m_status.m_tv.m_channel = c.channel;
    // The new mask is passed in while m_tvKinds still holds the old one, so the two can be
    // compared; equal masks change nothing.
    project.OnTvKindsChanged(c.kinds);
    EXPECT_EQ(project.m_status.m_tv.m_channelKind, c.expectedKind) << c.kinds;
    EXPECT_EQ(project.m_status.m_tv.m_channel, c.expectedChannel) << c.kinds;
  }
}

TEST_F(ProjectTest, AssignCopiesEverythingAndTheFlag) {
  CProjectData source("a");
  source.m_option.m_httpLog = 1;
  source.SetResourceFolder("/r");
  source.SetModified(true);
  CProjectData target("b");
  // Unlike a save, which clears the modified flag, Assign takes it over along with the name and
  // folders.
  target.Assign(source);
  EXPECT_EQ(target.GetProjectName(), "a");
  EXPECT_EQ(target.m_option.m_httpLog, 1);
  EXPECT_EQ(target.GetStoredResourceFolder(), "/r");
  EXPECT_TRUE(target.IsModified());
}

}  // namespace

namespace {

TEST_F(ProjectTest, LoadingIntoARecordTakesTheStoredVersions) {
  CProjectData project("demo");
  project.m_handset.m_systemProperty.SetVersion(1000);
  project.m_handset.m_systemProperty.m_platform = "Old";
  ASSERT_TRUE(SaveProjectFile(project));
  CProjectData open("other");
  const std::string path = ProjectFile("demo");
  // On success the same record is returned. Its system property began at the current version and
  // must drop to the stored 1000; keeping the newer one would write more texts than the file had.
  ASSERT_EQ(LoadProjectFile(&path, open), &open);
  EXPECT_EQ(open.GetProjectName(), "demo");
  EXPECT_EQ(open.m_handset.m_systemProperty.GetVersion(), 1000);
  EXPECT_EQ(open.m_handset.m_systemProperty.m_platform, "Old");
  // The old three-text layout is what gets written back.
  EXPECT_EQ(StoreBytes(open.m_handset.m_systemProperty), StoreBytes(project.m_handset.m_systemProperty));
}

}  // namespace

namespace {

// "ソフト" and "表示": both have 0x5C as the second byte of their first character.
const char kSoftSjis[] = "\x83\x5c\x83\x74\x83\x67";
const char kHyoujiSjis[] = "\x95\x5c\x8e\xa6";

// The byte 0x5C is also the backslash. Separators must therefore be recognised character by
// character: a plain byte search would split the first character of these names and produce a
// folder that does not exist.
TEST_F(ProjectTest, ShiftJisFolderNamesResolveToUtf8HostPaths) {
  CProjectData project("demo");
  project.SetResourceFolder(std::string(".\\") + kSoftSjis);
  EXPECT_EQ(project.GetPath(kPathAddressBook), program.dir / "ソフト/mail/address.csv");
  EXPECT_EQ(ResolveProjectPath(std::string(".\\") + kHyoujiSjis + "\\x"), program.dir / "表示/x");

  // Works in the other direction: the UTF-8 path is matched against the Shift_JIS resource folder
  // set above, and what remains is stored in Shift_JIS.
  EXPECT_EQ(project.SetPath(kPathAddressBook, program.dir / "ソフト/表示/a.csv"),
            std::string(".\\") + kHyoujiSjis + "\\a.csv");
  EXPECT_EQ(project.GetPath(kPathAddressBook), program.dir / "ソフト/表示/a.csv");
}

TEST_F(ProjectTest, ProjectInAShiftJisFolderSavesAndLoads) {
  CProjectData project("demo");
  // Project records hold Shift_JIS text, so a host path has to be converted before it is set.
  project.SetProjectsFolder(HostTextToStored(program.dir / "表示"));
  ASSERT_TRUE(SaveProjectFile(project));
  const std::string hostFile = program.dir / "表示/demo/demo.cjp";
  ASSERT_TRUE(FileExists(hostFile));
  auto loaded = LoadProjectFile(hostFile);
  ASSERT_NE(loaded, nullptr);
  // The folder found while loading is converted for storage as well. It is absolute and keeps the
  // host's slashes, unlike the relative texts with backslashes.
  EXPECT_EQ(loaded->GetStoredProjectsFolder(), HostTextToStored(program.dir.path()) + "/" + kHyoujiSjis);
  EXPECT_EQ(loaded->GetPath(kPathProjectFolder), program.dir / "表示/demo");
  EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
