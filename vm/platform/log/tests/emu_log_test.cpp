#include "vm/platform/log/emu_log.h"
#include "vm/platform/log/log_capture.h"
#include "vm/platform/log/trace_tag.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace {

void writeAt(int level, const char* base, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  EmuLogWrite(level, base, line, format, args);
  va_end(args);
}

// True when the text has the form's length and characters, each '#' of the form
// standing for one digit. (A hand-made matcher: std::regex alone made this test
// the slowest file of the build to compile.)
bool matchesForm(const std::string& text, const std::string& form) {
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (form[i] == '#' ? !digit : text[i] != form[i]) return false;
  }
  return true;
}

}  // namespace

TEST(EmuLog, FormMatcherTakesDigitsForHashesOnly) {
  EXPECT_TRUE(matchesForm("[12:34]", "[##:##]"));
  EXPECT_FALSE(matchesForm("[12:3x]", "[##:##]"));
  EXPECT_FALSE(matchesForm("[12:345]", "[##:##]"));
  EXPECT_FALSE(matchesForm("(12:34]", "[##:##]"));
}

TEST(EmuLog, LineHasLevelTimeThreadMessageAndPlace) {
  EmuLogCapture capture;
  EmuLogError("C:\\src\\emu\\MainFrm.cpp", 123, "value %d of %s", 7, "x");
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  std::string tid = std::to_string(static_cast<long>(syscall(SYS_gettid)));
  // tid is made of digits, so it matches itself in the form.
  EXPECT_TRUE(matchesForm(lines[0], "[ERROR:####/##/## ##:##:##.###](" + tid + ") value 7 of x [MainFrm.cpp:123]\n"))
      << lines[0];
}

TEST(EmuLog, LevelNamesAreFiveCharactersWide) {
  EmuLogCapture capture;
  const char* expected[] = {"[DEBUG:", "[INFO :", "[WARN :", "[ERROR:", "[FATAL:"};
  for (int level = 0; level <= 4; ++level) writeAt(level, "f.cpp", 1, "m");
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 5u);
  for (int level = 0; level <= 4; ++level) EXPECT_EQ(lines[level].substr(0, 7), expected[level]);
}

TEST(EmuLog, ThresholdErrorPassesOnlyErrorAndFatal) {
  EmuLogCapture capture(EMU_LOG_ERROR);
  EmuLogDebug("a.cpp", 1, "debug");
  EmuLogInfo("a.cpp", 2, "info");
  writeAt(EMU_LOG_WARN, "a.cpp", 3, "warn");
  EmuLogError("a.cpp", 4, "error");
  writeAt(EMU_LOG_FATAL, "a.cpp", 5, "fatal");
  EXPECT_EQ(capture.messages(), (std::vector<std::string>{"error", "fatal"}));
}

TEST(EmuLog, SetThresholdReturnsThePreviousOne) {
  int original = EmuLogSetThreshold(EMU_LOG_WARN);
  EXPECT_EQ(EmuLogSetThreshold(original), EMU_LOG_WARN);
}

TEST(EmuLog, LevelsOutsideTheRangeAndNullFormatsWriteNothing) {
  EmuLogCapture capture;
  writeAt(-1, "a.cpp", 1, "low");
  writeAt(5, "a.cpp", 1, "high");
  writeAt(EMU_LOG_ERROR, "a.cpp", 1, nullptr);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(EmuLog, WithoutASinkNothingIsWrittenAndNothingFails) {
  EmuLogSetSink(nullptr, nullptr);
  EmuLogError("a.cpp", 1, "dropped %d", 1);
  EmuLogCapture capture;
  EXPECT_TRUE(capture.lines().empty());
}

TEST(EmuLog, BaseNameIsTheTextAfterTheLastSeparator) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {
      {"C:\\work\\emu\\VmIf.cpp", "VmIf.cpp"},
      {"/work/main/vm/platform/PsaiMutex.cpp", "PsaiMutex.cpp"},
      {"PsaiFile.cpp", "PsaiFile.cpp"},
      {"dir\\", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(EmuLogBaseName(c.path), c.base) << c.path;
}

TEST(TraceTag, SetAndTraceLogTheirFormsAtTheirLevels) {
  EmuLogCapture capture;
  CTraceTag tag(-5, "Vibration", "dev.cpp", 10);
  tag.Trace("dev.cpp", 11);
  tag.Set(0, "dev.cpp", 12);
  tag.Trace("dev.cpp", 13);
  tag.Set(9, "dev.cpp", 14);
  tag.Trace("dev.cpp", 15);
  EXPECT_EQ(capture.messages(),
            (std::vector<std::string>{"TAG='Vibration' SET='-5'", "TAG='Vibration' TRACE='-5'",
                                      "TAG='Vibration' SET='0'", "TAG='Vibration' TRACE=OK",
                                      "TAG='Vibration' SET='9'", "TAG='Vibration' TRACE='9'"}));
  auto lines = capture.lines();
  EXPECT_EQ(lines[1].substr(0, 7), "[ERROR:");
  EXPECT_EQ(lines[3].substr(0, 7), "[DEBUG:");
}

TEST(TraceTag, ErrorThresholdKeepsOnlyNegativeTraces) {
  CTraceTag quiet(0, "Zero", "dev.cpp", 1);
  CTraceTag failing(-1, "Neg", "dev.cpp", 1);
  EmuLogCapture capture(EMU_LOG_ERROR);
  quiet.Trace("dev.cpp", 2);
  failing.Trace("dev.cpp", 3);
  EXPECT_EQ(capture.messages(), (std::vector<std::string>{"TAG='Neg' TRACE='-1'"}));
}

TEST(TraceTag, LongNamesAreCutTo63Characters) {
  std::string name(70, 'n');
  CTraceTag tag(1, name.c_str(), "dev.cpp", 1);
  EXPECT_EQ(std::string(tag.name()), name.substr(0, 63));
}
