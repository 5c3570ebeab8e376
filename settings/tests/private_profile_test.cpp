/*
 * Pins down how INI text is looked up and how the emulator's modes follow from it. The first tests
 * parse text held in memory and compare string and integer lookups with expected results, a
 * default standing in for a key that is not found. The last test writes quor_emulator.ini into a
 * temporary program folder, calls ReadEmulatorIni and then asks the getters, which answer from
 * state kept outside the test, so the read has to come first.
 */
#include <gtest/gtest.h>

#include "emulator_mode_settings.h"
#include "private_profile.h"
#include "test_support.h"

namespace {

// The second [SDK] block and the second Dup line show that the first match wins: a lookup of Later
// stops at the first [SDK] and ends with the default.
const char kIni[] =
    "; comment line\r\n"
    "top=ignored\r\n"
    "[SDK]\r\n"
    "ExecutionMode = OperatorDomain \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Inline=a ; not a comment\r\n"
    "Number=  -42abc\r\n"
    "Hex=0x1F\r\n"
    "Letters=abc\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "  [ tv ]  \r\n"
    "settimestate=7\r\n"
    "[SDK]\r\n"
    "Later=hidden by the first section\r\n";

TEST(PrivateProfile, StringSemantics) {
  const CPrivateProfile ini = CPrivateProfile::FromText(kIni);
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"SDK", "ExecutionMode", "OperatorDomain"},
      {"sdk", "executionmode", "OperatorDomain"},  // names ignore case
      {"SDK", "Quoted", "  spaced  "},
      {"SDK", "Single", "x"},
      {"SDK", "Half", "\"open"},
      {"SDK", "Empty", ""},
      {"SDK", "NoEquals", "dflt"},
      {"SDK", "Inline", "a ; not a comment"},
      {"SDK", "Dup", "first"},
      {"SDK", "Missing", "dflt"},
      {"SDK", "Later", "dflt"},
      {"TV", "SetTimeState", "7"},
      {"None", "top", "dflt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.GetString(c.section, c.key, "dflt"), c.expected) << c.key;
  // The default loses its trailing blanks, whereas the quoted value in the table keeps its own.
  EXPECT_EQ(ini.GetString("SDK", "Missing", "trail  "), "trail");
}

TEST(PrivateProfile, ValuesAreCutToTheBuffer) {
  const std::string ini = "[a]\nk=" + std::string(300, 'v') + "\n";
  const CPrivateProfile profile = CPrivateProfile::FromText(ini);
  // The size includes room for a terminating null: 300 characters are cut to 254 by default, and a
  // buffer of 10 leaves nine.
  EXPECT_EQ(profile.GetString("a", "k", "").size(), 254u);
  EXPECT_EQ(profile.GetString("a", "k", "", 10), "vvvvvvvvv");
}

TEST(PrivateProfile, IntegerSemantics) {
  const CPrivateProfile ini = CPrivateProfile::FromText(kIni);
  // Parsing stops at the first character that is not a digit, so "-42abc" gives -42. Text without
  // digits gives 0, but an empty or absent value gives the default.
  EXPECT_EQ(ini.GetInt("SDK", "Number", 5), -42);
  EXPECT_EQ(ini.GetInt("SDK", "Hex", 5), 31);
  EXPECT_EQ(ini.GetInt("SDK", "Letters", 5), 0);
  EXPECT_EQ(ini.GetInt("SDK", "Empty", 5), 5);
  EXPECT_EQ(ini.GetInt("SDK", "Missing", 5), 5);
  EXPECT_EQ(ini.GetInt("tv", "SetTimeState", 1), 7);
}

TEST(PrivateProfile, MissingFileGivesDefaults) {
  TempDir dir;
  EXPECT_EQ(GetPrivateProfileString("SDK", "ExecutionMode", "Universal", dir / "none.ini"), "Universal");
  EXPECT_EQ(GetPrivateProfileInt("TV", "SetTimeState", 1, dir / "none.ini"), 1);
}

struct ModeCase {
  const char* ini;
  int mode;
  bool sipDisabled;
  int tvState;
  bool felica;
};

TEST(EmulatorIni, ModesAreExactAndCaseSensitive) {
  const ModeCase cases[] = {
      {"", 0, true, 1, false},
      {"[SDK]\nExecutionMode=OperatorDomain\nFelicaAPI=TRUE\nSipMode=QUOR_SIP\n[TV]\nSetTimeState=0\n", 2, false, 0,
       true},
      {"[SDK]\nExecutionMode=ContentsProvider\nFelicaAPI=TRUE\n", 1, true, 1, false},  // FeliCa only in mode 2
      {"[SDK]\nExecutionMode=operatordomain\nSipMode=quor_sip\n", 0, true, 1, false},
      {"[SDK]\nExecutionMode=OperatorDomain\nFelicaAPI=true\n", 2, true, 1, false},
  };
  for (const ModeCase& c : cases) {
    ProgramFolderScope program;
    if (*c.ini) WriteFileBytes(program.dir / "quor_emulator.ini", c.ini);
    ReadEmulatorIni();
    EXPECT_EQ(GetExecutionMode(), c.mode) << c.ini;
    EXPECT_EQ(IsSipDisabled(), c.sipDisabled) << c.ini;
    EXPECT_EQ(GetTvSetTimeState(), c.tvState) << c.ini;
    EXPECT_EQ(IsFelicaEnabled(), c.felica) << c.ini;
  }
  // Reading from a program folder without the INI file puts the modes back to their defaults, so
  // later tests do not inherit the last case.
  ProgramFolderScope program;
  ReadEmulatorIni();
}

}  // namespace
