// The emulator started where there is no display (no DISPLAY, or one nobody serves):
// one line saying how to run it, and exit code 1 instead of an abort inside Qt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int status = -1;
  std::string err;
};

// Runs the emulator with the display variables given (empty: unset) and the platform
// plugin given (empty: none chosen).
Outcome runWithout(const std::string& display, const std::string& errFile, const std::string& platform = "") {
  pid_t child = fork();
  if (child == 0) {
    if (platform.empty()) unsetenv("QT_QPA_PLATFORM");
    else setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    if (display.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", display.c_str(), 1);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execl(QUOR_EMULATOR, QUOR_EMULATOR, "-direct", static_cast<char*>(nullptr));
    _exit(127);
  }
  Outcome o;
  waitpid(child, &o.status, 0);
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  o.err = text.str();
  return o;
}

TEST(NoDisplay, SaysHowToRunAndExitsOne) {
  const std::string errFile = (std::filesystem::temp_directory_path() /
                               ("quor_no_display_" + std::to_string(getpid()) + ".txt")).string();
  // Display :97 names a server that does not run (its socket is absent).
  for (const std::string display : {"", ":97"}) {
    if (!display.empty() && std::filesystem::exists("/tmp/.X11-unix/X97")) continue;
    Outcome o = runWithout(display, errFile);
    ASSERT_TRUE(WIFEXITED(o.status)) << "display '" << display << "' ended by signal " << WTERMSIG(o.status);
    EXPECT_EQ(WEXITSTATUS(o.status), 1) << display;
    EXPECT_EQ(o.err,
              "quor_emulator: no display to open the window on; run it on a desktop, or headless under "
              "`xvfb-run -a ./run.sh`\n")
        << display;
  }
  std::filesystem::remove(errFile);
}

// A plugin that cannot be had is not a missing display: the line names the plugin.
TEST(NoDisplay, AFailedPlatformPluginIsNamed) {
  const std::string errFile = (std::filesystem::temp_directory_path() /
                               ("quor_bogus_platform_" + std::to_string(getpid()) + ".txt")).string();
  Outcome o = runWithout(":0", errFile, "bogus");
  ASSERT_TRUE(WIFEXITED(o.status)) << "ended by signal " << WTERMSIG(o.status);
  EXPECT_EQ(WEXITSTATUS(o.status), 1);
  EXPECT_EQ(o.err.rfind("quor_emulator: the Qt platform plugin \"bogus\" could not be started\n", 0), 0u) << o.err;
  EXPECT_EQ(o.err.find("no display"), std::string::npos) << o.err;
  std::filesystem::remove(errFile);
}

}  // namespace
