/*
 * Exercises the host file helpers and the headless GUI services against the real file system,
 * standard output and real threads. The directory test builds its tree in a fresh temporary folder
 * and removes it at the end. The console test changes process-wide state (installed services, log
 * sink, log threshold) and takes it down again, so that later tests in the same process do not
 * inherit it.
 */
#include "vm/platform/log/emu_log.h"
#include "psai_test_support.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string makeTempFolder() {
  // mkdtemp replaces the X characters in place, so the pattern has to be a writable array, not a
  // pointer to a literal.
  char pattern[] = "/tmp/psai_gui_test.XXXXXX";
  return std::string(mkdtemp(pattern)) + "/";
}

}  // namespace

TEST(HostFiles, EnsureDirectoryChecksOrCreatesWithParents) {
  std::string root = makeTempFolder();
  std::string deep = root + "a/b/c";
  // With creation off the call must fail and leave nothing behind. The parents a and a/b are still
  // missing then, so the creating call below has to make all three levels.
  EXPECT_EQ(EnsureDirectory(deep.c_str(), false), ENSURE_DIRECTORY_FAILED);
  EXPECT_FALSE(FileExists(deep.c_str()));
  EXPECT_EQ(EnsureDirectory(deep.c_str(), true), ENSURE_DIRECTORY_CREATED);
  EXPECT_EQ(EnsureDirectory((deep + "/").c_str(), false), ENSURE_DIRECTORY_EXISTS);
  EXPECT_TRUE(FileExists(deep.c_str()));
  std::string file = root + "plain";
  close(creat(file.c_str(), 0600));
  EXPECT_TRUE(FileExists(file.c_str()));
  EXPECT_EQ(EnsureDirectory(file.c_str(), true), ENSURE_DIRECTORY_FAILED);  // a file is in the way
  EXPECT_EQ(EnsureDirectory((file + "/sub").c_str(), true), ENSURE_DIRECTORY_FAILED);
  EXPECT_EQ(EnsureDirectory("", true), ENSURE_DIRECTORY_FAILED);
  std::system(("rm -rf " + root).c_str());
}

TEST(HostFiles, ProgramFilePathIsBesideThisProgram) {
  std::string path = GetProgramFilePath("vmsetting.txt");
  EXPECT_EQ(path, GetProgramFolderPath() + "vmsetting.txt");
  EXPECT_TRUE(FileExists((GetProgramFolderPath() + "psai_gui_services_test").c_str()));
}

TEST(HeadlessGui, ConsoleAndLogGoToStandardOutput) {
  PsaiInstallHeadlessGui();
  // The setter returns the previous threshold, which is handed back once the output is captured.
  int threshold = EmuLogSetThreshold(EMU_LOG_ERROR);
  testing::internal::CaptureStdout();
  PsaiConsolePutChar('o');
  PsaiConsolePutChar('k');
  PsaiConsolePutChar('\n');
  EmuLogError("PsaiFile.cpp", 12, "visible");
  EmuLogInfo("PsaiFile.cpp", 13, "hidden");
  std::string out = testing::internal::GetCapturedStdout();
  EmuLogSetThreshold(threshold);
  EmuLogSetSink(nullptr, nullptr);
  PsaiSetGuiServices(nullptr);
  EXPECT_EQ(out.substr(0, 3), "ok\n");
  EXPECT_NE(out.find(") visible [PsaiFile.cpp:12]\n"), std::string::npos);
  EXPECT_EQ(out.find("hidden"), std::string::npos);
}

TEST(HeadlessGui, FoldersEndWithASlashAndNoProjectIsOpenAtFirst) {
  PsaiHeadlessGui gui;
  EXPECT_EQ(gui.programFolder(), GetProgramFolderPath());
  EXPECT_EQ(gui.projectAppFolder(), "");
  gui.setProjectAppFolder("/tmp/project/sapp");
  EXPECT_EQ(gui.projectAppFolder(), "/tmp/project/sapp/");
}

namespace {

std::int32_t quick(std::uintptr_t) { return 5; }

}  // namespace

TEST(HeadlessGui, CloseHandleInThreadJoinsAFinishedThread) {
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr),
            0);
  PsaiDefaultHeadlessGui().closeHandleInThread(thread);
  // A PSAI thread that returns is closed the same way once it is deleted.
  PsaiEmptyAllPools();
  PsaiThreadId id = PsaiThreadCreate(quick, 0, 2, 0);
  PsaiThreadStart(id);
  EXPECT_EQ(PsaiThreadDelete(id), 0);
  // The pool entry may be given back only after the delete has returned, hence the polling.
  EXPECT_TRUE(eventually([] { return PsaiThreadPool().getUsed() == 0; }));
}
