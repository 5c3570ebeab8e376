/*
 * Checks how the start-up settings record goes to and from quor_startup.conf in the program
 * folder, and how it decides what a launch opens. The file tests take a fresh program folder from
 * ProgramFolderScope, place or save a file there, load it, and compare whole records by their
 * serialized bytes. Where messages matter, a MessageRecorder catches the id and text that would be
 * shown. The program folder and the message sink are process-wide state, so both must be set
 * before a load or save and reset afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "project_paths.h"
#include "startup_config.h"
#include "test_support.h"

namespace {

// The layout is a length byte 0E (14) with the magic text, then four-byte little-endian numbers
// and strings with a one-byte length. E9 03 00 00 is version 1001, followed by start mode 0, an
// empty last project, position 0,0, size 904x794 (88 03, 1A 03), maximised 0 and an empty JAD
// folder. That adds up to 15 + 4 + 4 + 1 + 8 + 8 + 4 + 1 = 45 bytes.
const char kDefaultStartupFile[] =
    "0E 51 55 4F 52 20 53 44 4B 20 73 65 74 75 70 E9 03 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 88 03 00 00 1A 03 00 00 00 00 00 00 00";

std::string FixturePath(const char* name) { return std::string(QUOR_SETTINGS_FIXTURES) + "/" + name; }

// Pins the stored format byte by byte. A round trip alone would still pass if reading and writing
// changed together, while files already on disk would stop loading.
TEST(StartupConfig, DefaultFileIsTheFortyFiveKnownBytes) {
  ProgramFolderScope program;
  MessageRecorder messages;
  ASSERT_TRUE(SaveStartupConfig(CCJCLConfig()));
  const std::string bytes = ReadFileBytes(program.dir / "quor_startup.conf");
  EXPECT_EQ(bytes.size(), 45u);
  EXPECT_EQ(Hex(bytes), kDefaultStartupFile);
  EXPECT_TRUE(messages.messages.empty());
}

TEST(StartupConfig, RoundTripKeepsEveryField) {
  ProgramFolderScope program;
  CCJCLConfig config;
  config.SetStartMode(3);
  config.SetLastProject("/home/u/projects/demo/demo.cjp");
  // A negative coordinate has to survive, so the position must be stored and read back as signed
  // numbers.
  config.SetWindowPosition(-4, 17);
  config.SetWindowSize(1024, 700);
  config.SetMaximized(true);
  config.SetLastJadFolder("/home/u/jad");
  ASSERT_TRUE(SaveStartupConfig(config));
  auto loaded = LoadStartupConfig();
  // Comparing serialized bytes covers every stored field at once, but a field that Serialize
  // leaves out would go unnoticed. The JAD folder is therefore also checked through its getter.
  EXPECT_EQ(StoreBytes(*loaded), StoreBytes(config));
  EXPECT_EQ(loaded->GetLastJadFolder(), "/home/u/jad");
}

TEST(StartupConfig, VersionThousandFileReadsAndIsRewrittenAsCurrent) {
  ProgramFolderScope program;
  MessageRecorder messages;
  // The fixture: magic, version 1000, start mode 1, last project "C:\p.cjp", 10,20, 800x600,
  // maximised 1, and no last JAD folder.
  const std::string fixture = ReadFileBytes(FixturePath("startup_v1000.conf"));
  // The 9 is one length byte plus the eight characters of the last project. The sum is 52, and a
  // fixture of another size would make the offsets used below meaningless.
  ASSERT_EQ(fixture.size(), 15u + 4 + 4 + 9 + 8 + 8 + 4);
  WriteFileBytes(program.dir / "quor_startup.conf", fixture);
  auto config = LoadStartupConfig();
  EXPECT_TRUE(messages.messages.empty());
  // Loading raises the version in memory from 1000 to 1001, so the next save writes the current
  // layout without any separate conversion step.
  EXPECT_EQ(config->GetVersion(), 1001);
  EXPECT_EQ(config->GetStartMode(), 1);
  EXPECT_EQ(config->GetLastProject(), "C:\\p.cjp");
  int32_t x, y, cx, cy;
  config->GetWindowPosition(&x, &y);
  config->GetWindowSize(&cx, &cy);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(cx, 800);
  EXPECT_EQ(cy, 600);
  EXPECT_TRUE(config->IsMaximized());
  EXPECT_EQ(config->GetLastJadFolder(), "");

  ASSERT_TRUE(SaveStartupConfig(*config));
  const std::string rewritten = ReadFileBytes(program.dir / "quor_startup.conf");
  // The one extra byte is the zero length of the empty JAD folder, which version 1000 does not
  // store.
  EXPECT_EQ(rewritten.size(), fixture.size() + 1);
  // The version follows the 15 bytes of length and magic. E9 03 00 00 is 1001 in little-endian
  // order.
  EXPECT_EQ(Hex(rewritten.substr(15, 4)), "E9 03 00 00");
}

// A missing file is the normal first start, not damage, so it must give the defaults without a
// message.
TEST(StartupConfig, MissingFileGivesDefaultsSilently) {
  ProgramFolderScope program;
  MessageRecorder messages;
  auto config = LoadStartupConfig();
  EXPECT_EQ(StoreBytes(*config), StoreBytes(CCJCLConfig()));
  EXPECT_TRUE(messages.messages.empty());
}

TEST(StartupConfig, DamagedFilesShowTheMessageAndGiveDefaults) {
  // With the eight-character project the good file has 53 bytes: the start mode at 19 to 22, the
  // project's length byte at 23 and its text at 24 to 31. The damaged variants below rely on these
  // offsets.
  const std::string good = [] {
    CCJCLConfig config;
    config.SetStartMode(1);
    config.SetLastProject("/x/y.cjp");
    return StoreBytes(config);
  }();
  std::string wrongMagic = good;
  // Index 0 holds the length byte, so index 1 is the Q. Changing only its case shows that the
  // magic is compared case-sensitively.
  wrongMagic[1] = 'q';
  std::string badLength = good;
  // F0 is 240 when read as an unsigned length, while only 29 bytes follow it in the file.
  badLength[23] = char(0xF0);  // the last project's length beyond the file
  const char* kCut = "the file ends before its last setting";
  // Dropping the last byte removes just the JAD folder's length, and cutting at 20 leaves one byte
  // of the start mode. Both must count as damage, even though most settings in the first could
  // still be read.
  const std::pair<std::string, const char*> cases[] = {{wrongMagic, "the file is not a start-up file"},
                                                       {good.substr(0, good.size() - 1), kCut},
                                                       {good.substr(0, 20), kCut},
                                                       {badLength, kCut},
                                                       {std::string(), "the file is empty"}};
  for (const auto& [bytes, reason] : cases) {
    // Each case gets its own folder and recorder, so that neither a file nor a message carries
    // over to the next one.
    ProgramFolderScope program;
    MessageRecorder messages;
    WriteFileBytes(program.dir / "quor_startup.conf", bytes);
    testing::internal::CaptureStderr();
    auto config = LoadStartupConfig();
    const std::string said = testing::internal::GetCapturedStderr();
    // No partly read value may leak into the result. In the case that lacks only its last byte,
    // start mode 1 and the project have been read but must still give way to the defaults.
    EXPECT_EQ(StoreBytes(*config), StoreBytes(CCJCLConfig())) << Hex(bytes);
    ASSERT_EQ(messages.messages.size(), 1u) << Hex(bytes);
    EXPECT_EQ(messages.messages[0].first, 32214);
    // The message names the file and what is wrong with it, in the box and on standard error.
    const std::string named = program.dir / "quor_startup.conf" + ": " + reason;
    EXPECT_EQ(messages.messages[0].second, "プロジェクトデータ読み込みエラー\n" + named) << Hex(bytes);
    EXPECT_EQ(said, "The start-up file is damaged, the defaults are taken: " + named + "\n");
    // The damaged file is left as it was.
    EXPECT_EQ(ReadFileBytes(program.dir / "quor_startup.conf"), bytes);
  }
}

// A start-up file that is no regular file (here a FIFO, which must not be waited on) cannot
// be opened: the defaults without the message box, and a line on standard error that names
// the file and why.
TEST(StartupConfig, AFileThatCannotBeOpenedGivesDefaultsAndSaysWhyOnStandardError) {
  ProgramFolderScope program;
  MessageRecorder messages;
  const std::string path = program.dir / "quor_startup.conf";
  // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
  // loader that simply opened the path would hang the test.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  auto config = LoadStartupConfig();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(StoreBytes(*config), StoreBytes(CCJCLConfig()));
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_NE(
      said.find("The start-up file is not read, the defaults are taken: " + path + ": a FIFO, not a regular file\n"),
      std::string::npos)
      << said;
}

// The overload that fills a caller's record differs from the one that returns a record: after
// damage it keeps the fields already read instead of going back to the defaults. The message is
// still shown once.
TEST(StartupConfig, PassedRecordKeepsWhatWasReadBeforeTheFailure) {
  ProgramFolderScope program;
  MessageRecorder messages;
  CCJCLConfig stored;
  stored.SetStartMode(1);
  stored.SetLastProject("/x/y.cjp");
  const std::string bytes = StoreBytes(stored);
  // Cut inside the window position, after the last project.
  WriteFileBytes(program.dir / "quor_startup.conf", bytes.substr(0, 36));
  CCJCLConfig config;
  LoadStartupConfig(config);
  // The project ends at offset 32, so a cut at 36 keeps the horizontal position and loses the
  // vertical one. Everything stored before the position must therefore be present.
  EXPECT_EQ(config.GetStartMode(), 1);
  EXPECT_EQ(config.GetLastProject(), "/x/y.cjp");
  EXPECT_EQ(config.GetMagic(), "QUOR SDK setup");
  EXPECT_EQ(messages.messages.size(), 1u);
}

// Saving writes a replacement file first and then puts it in place of the old one. The two halves
// of the test break one of these steps each, and each step has its own message id.
TEST(StartupConfig, SaveFailuresShowTheirMessagesAndKeepTheOldFile) {
  ProgramFolderScope program;
  MessageRecorder messages;
  const std::string path = program.dir / "quor_startup.conf";
  ASSERT_TRUE(SaveStartupConfig(CCJCLConfig()));
  const std::string before = ReadFileBytes(path);
  CCJCLConfig changed;
  changed.SetStartMode(1);

  // The new file cannot be created (a folder stands in its place).
  std::filesystem::create_directory(ReplacementFileName(path));
  EXPECT_FALSE(SaveStartupConfig(changed));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].first, 32211);
  EXPECT_EQ(messages.messages[0].second,
            "保存ファイルオープン（または作成）失敗 : \n" + std::string(std::strerror(EISDIR)));
  // The failure comes before the old file is touched, so its bytes must be unchanged.
  EXPECT_EQ(ReadFileBytes(path), before);
  std::filesystem::remove(ReplacementFileName(path));

  // The new file was written but cannot replace the old one.
  std::filesystem::remove(path);
  // A file cannot be renamed over a folder, so creating the replacement succeeds and only the last
  // step fails. The inner folder also shows that the save does not clear away what stands at the
  // path.
  std::filesystem::create_directories(path + "/inner");
  messages.messages.clear();
  EXPECT_FALSE(SaveStartupConfig(changed));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].first, 32215);
  EXPECT_EQ(messages.messages[0].second, "システム設定保存エラー");
  EXPECT_TRUE(DirectoryExists(path + "/inner"));
  // A failed replacement must not leave its temporary file behind.
  EXPECT_FALSE(FileExists(ReplacementFileName(path)));
}

// One row holds the start mode, the last project and the parsed command line, followed by the
// command and file expected afterwards. The name only labels a failure.
struct CommandLineCase {
  const char* name;
  int startMode;
  const char* lastProject;
  CCommandLineInfo::ShellCommand command;
  const char* file;
  CCommandLineInfo::ShellCommand expectedCommand;
  const char* expectedFile;
};

TEST(StartupConfig, ApplyToCommandLine) {
  SetProgramFolder("/opt/quor");
  // The variable is removed before ReadRootEnvironment runs, so a value set on the host cannot
  // influence how the relative project path is resolved.
  EnvScope noRoot("QUOR_PROJECT_ROOT", nullptr);
  ReadRootEnvironment();
  using C = CCommandLineInfo;
  // A file on the command line is judged first: a name ending in lower-case .cjp stays, and
  // another becomes a new project with the name cleared, even in mode 9. Without a file the start
  // mode decides. Mode 0 reopens the last project, turning .\projects\demo\demo.cjp into a path
  // with forward slashes below /opt/quor.
  const CommandLineCase cases[] = {
      {"project file kept", 1, "", C::FileOpen, "/p/demo.cjp", C::FileOpen, "/p/demo.cjp"},
      {"upper-case extension is no project", 9, "", C::FileOpen, "/p/demo.CJP", C::FileNew, ""},
      {"other file becomes new", 7, "", C::FileOpen, "/p/a.txt", C::FileNew, ""},
      {"mode 3 wizard", 3, "", C::FileNothing, "", C::FileNew, ""},
      {"mode 0 without last project", 0, "", C::FileNothing, "", C::FileNew, ""},
      {"mode 0 reopens", 0, ".\\projects\\demo\\demo.cjp", C::FileNew, "", C::FileOpen,
       "/opt/quor/projects/demo/demo.cjp"},
      {"other mode keeps", 9, "", C::FileNothing, "", C::FileNothing, ""},
  };
  for (const CommandLineCase& c : cases) {
    CCJCLConfig config;
    config.SetStartMode(c.startMode);
    config.SetLastProject(c.lastProject);
    CCommandLineInfo info;
    info.m_nShellCommand = c.command;
    info.m_strFileName = c.file;
    config.ApplyToCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.expectedCommand) << c.name;
    EXPECT_EQ(info.m_strFileName, c.expectedFile) << c.name;
  }
  SetProgramFolder("");
}

}  // namespace
