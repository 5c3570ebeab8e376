// The outside libraries a run of build/bin/vmrun maps, read from /proc/PID/maps while the
// program sleeps: a run that prints a line maps none of the heavy ones; text maps FreeType
// and fontconfig and nothing of sound; a tone maps FluidSynth; a missing FreeType gives a
// line on standard error and the run goes on, its text measured by size alone (fontconfig
// still maps FreeType for itself). The threads it started, read from /proc/PID/task: a
// run that prints a line starts no timer thread.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Sleeper {
  std::string output, errors, maps;
  std::vector<std::string> threadNames;
  bool reachedSleep = false;
};

void drain(int fd, std::string* into) {
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) into->append(buffer, static_cast<std::size_t>(n));
}

// Runs the program until it prints "sleeping" (30 s at most), reads the process's maps,
// then kills it.
Sleeper runUntilAsleep(const std::string& program, const std::vector<std::pair<std::string, std::string>>& env) {
  Sleeper run;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    setenv("QUOR_SOUND_SINK", "null", 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    execl(QUOR_VMRUN, QUOR_VMRUN, "-classpath", QUOR_TEST_CLASSES, program.c_str(), static_cast<char*>(nullptr));
    _exit(126);
  }
  close(out[1]);
  close(err[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!run.reachedSleep && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{out[0], POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
    run.reachedSleep = run.output.find("sleeping\n") != std::string::npos;
  }
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  run.maps.assign(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>());
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) run.threadNames.push_back(name);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  drain(out[0], &run.output);
  drain(err[0], &run.errors);
  close(out[0]);
  close(err[0]);
  return run;
}

bool maps(const Sleeper& run, const std::string& library) { return run.maps.find("/" + library) != std::string::npos; }

// The libraries that only some runs need.
const char* const kOnFirstUse[] = {"libfluidsynth.so", "libfreetype.so", "libfontconfig.so", "libEGL.so",
                                   "libGLESv1_CM.so",  "libOSMesa.so",   "libssl.so",        "libcrypto.so",
                                   "libmng.so"};

TEST(VmrunLibraries, ARunThatPrintsALineMapsNoneOfTheLibrariesOfLaterUse) {
  Sleeper run = runUntilAsleep("SleepLong", {});
  ASSERT_TRUE(run.reachedSleep) << run.output << run.errors;
  ASSERT_FALSE(run.maps.empty());
  for (const char* library : kOnFirstUse) EXPECT_FALSE(maps(run, library)) << library << " is mapped";
}

TEST(VmrunLibraries, ARunThatPrintsALineStartsNoTimerThread) {
  Sleeper run = runUntilAsleep("SleepLong", {});
  ASSERT_TRUE(run.reachedSleep) << run.output << run.errors;
  ASSERT_FALSE(run.threadNames.empty());
  for (const std::string& name : run.threadNames) EXPECT_NE(name, "psai-timer");
}

TEST(VmrunLibraries, TextMapsTheFontLibrariesAndNothingOfSound) {
  Sleeper run = runUntilAsleep("TextThenSleep", {});
  ASSERT_TRUE(run.reachedSleep) << run.output << run.errors;
  EXPECT_EQ(run.output, "measured: true\ndrawn: true\nsleeping\n");
  EXPECT_TRUE(maps(run, "libfreetype.so"));
  EXPECT_TRUE(maps(run, "libfontconfig.so"));
  EXPECT_FALSE(maps(run, "libfluidsynth.so"));
  EXPECT_FALSE(maps(run, "libssl.so"));
}

TEST(VmrunLibraries, AToneMapsFluidSynthAndNoFont) {
  Sleeper run = runUntilAsleep("ToneThenSleep", {});
  ASSERT_TRUE(run.reachedSleep) << run.output << run.errors;
  EXPECT_EQ(run.output, "played\nsleeping\n");
  EXPECT_TRUE(maps(run, "libfluidsynth.so"));
  EXPECT_FALSE(maps(run, "libfreetype.so"));
}

TEST(VmrunLibraries, AMissingFreeTypeIsReportedAtTheFirstTextAndTheRunGoesOn) {
  Sleeper run = runUntilAsleep("TextThenSleep", {{"QUOR_TEST_MISSING_LIBRARIES", "libfreetype.so.6"}});
  ASSERT_TRUE(run.reachedSleep) << run.output << run.errors;
  EXPECT_EQ(run.output, "measured: false\ndrawn: false\nsleeping\n");
  EXPECT_NE(run.errors.find("The library libfreetype.so.6 cannot be loaded (libfreetype.so.6.missing: "),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("): text is measured by its size alone and not drawn\n"), std::string::npos)
      << run.errors;
}

}  // namespace
