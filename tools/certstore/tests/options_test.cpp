// Option errors: their exact messages, streams and exit codes.
#include "tools/certstore/tests/certstore_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace certstore_test;

namespace {

// Pins down how the command line is parsed: which message each mistake gives, on which stream and
// with which exit code, and which spellings and orders are accepted. The table cases hold the
// arguments after the program name, and each runs against a valid store of two certificates, so a
// failure can only come from the options. Unknown options, missing option arguments and a wrong
// number of modes exit 0, while bad or repeated values and a missing store name exit 1.
struct OptionCase {
  std::vector<std::string> args;
  std::string err;
  int exitCode;
};

class CertstoreOptions : public ::testing::Test {
 protected:
  void SetUp() override { store = opensslStore(dir, "store.p7b", {&alpha(), &beta()}); }
  ScratchDir dir;
  std::string store;
};

}  // namespace

// Each case must give exactly one message and nothing on stdout. In the case with both -N 0 and -T
// XYZ there are also two modes, yet only XYZ is reported, so option values are judged before the
// mode count. In -N -3 the -3 is taken as the value of -N, not as another option.
TEST_F(CertstoreOptions, BadOptionsAndModesGiveTheirMessages) {
  const std::vector<OptionCase> cases = {
      {{"-L", "-R", store}, "certstore: operation mode was indicated two or more times\n", 0},
      {{"-L", "-L", store}, "certstore: operation mode was indicated two or more times\n", 0},
      {{"-T", "DER", store}, "certstore: operation mode is not indicated\n", 0},
      {{"-N", "1", store}, "certstore: operation mode is not indicated\n", 0},
      {{"-T", "XYZ", "-L", store}, "certstore: unknown option value -- XYZ\n", 1},
      {{"-T", "PEM", "-T", "DER", "-L", store}, "certstore: already indicated cert type\n", 1},
      {{"-N", "1", "-N", "2", "-L", store}, "certstore: already indicated index number\n", 1},
      {{"-N", "0", "-L", store}, "certstore: invalid option value -- 0\n", 1},
      {{"-N", "2x", "-L", store}, "certstore: invalid option value -- 2x\n", 1},
      {{"-N", "-3", "-L", store}, "certstore: invalid option value -- -3\n", 1},
      {{"-N", "", "-L", store}, "certstore: invalid option value -- \n", 1},
      // -T is applied before -N, whatever their order on the command line.
      {{"-N", "0", "-T", "XYZ", "-L", "-R", store}, "certstore: unknown option value -- XYZ\n", 1},
      {{"-x", "-L", store}, "certstore: invalid option -- 'x'\n", 0},
      {{"--bogus", "-L", store}, "certstore: unrecognized option '--bogus'\n", 0},
      {{store, "-I"}, "certstore: option requires an argument -- 'I'\n", 0},
      {{store, "--export"}, "certstore: option '--export' requires an argument\n", 0},
      {{"--list=yes", store}, "certstore: option '--list' doesn't allow an argument\n", 0},
      {{"-L"}, "certstore: missing pkcs7 filename\n", 1},
      {{"-R", "-N", "2"}, "certstore: missing pkcs7 filename\n", 1},
  };
  for (const OptionCase& c : cases) {
    RunResult result = runCertstore(c.args);
    // Many cases share a message, so the full argument list is shown to identify the one that
    // failed.
    std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.err, c.err) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_EQ(result.exitCode, c.exitCode) << shown;
  }
}

// --li works as an unambiguous prefix of --list, as getopt_long allows. Of several operands the
// first is the store, and the rest are ignored.
TEST_F(CertstoreOptions, OptionsAndStoreFileComeInAnyOrder) {
  const std::string expected = expectedList({&alpha(), &beta()});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-L", store}, {store, "-L"}, {"--list", store, "ignored-extra"}, {store, "--li"}}) {
    RunResult result = runCertstore(args);
    EXPECT_EQ(result.out, expected) << args.front();
    EXPECT_EQ(result.exitCode, 0);
  }
}

TEST_F(CertstoreOptions, NumberAndTypeValuesAcceptTheirUsualSpellings) {
  // rfind with position 0 can match only at the very start, so this is a starts-with test. It
  // shows that +2 selects entry 2.
  EXPECT_EQ(runCertstore({"-N", "+2", "-L", store}).out.rfind("\n[Index 2]\n", 0), 0u);
  EXPECT_EQ(runCertstore({"--number=2", "-L", store}).out.rfind("\n[Index 2]\n", 0), 0u);
  // The type value is accepted in lower case. With no -N the export takes alpha, the first entry.
  EXPECT_EQ(runCertstore({"-E", dir.file("a.der"), "-T", "der", store}).exitCode, 0);
  EXPECT_EQ(readBytes(dir.file("a.der")), readBytes(alpha().der));
}

TEST_F(CertstoreOptions, HugeIndexSaturatesInsteadOfWrappingToAnotherCertificate) {
  // 2^32 + 1 would become 1 if cut to 32 bits, and remove the first certificate.
  RunResult result = runCertstore({"-R", "-N", "4294967297", store});
  // The message shows the clamped value, the largest signed 32-bit number, rather than the digits
  // that were typed.
  EXPECT_EQ(result.err, "certstore: index number '2147483647' dosen't exist in '" + store + "'\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(subjectsReadByOpenssl(store), (std::vector<std::string>{alpha().subject, beta().subject}));
}

// With this variable set, getopt normally stops at the first operand and would leave -L unread
// behind the store name. The child inherits it from the test process.
TEST_F(CertstoreOptions, PermutesEvenWhenTheEnvironmentAsksForPosixOrder) {
  setenv("POSIXLY_CORRECT", "1", 1);
  RunResult result = runCertstore({store, "-L"});
  // Cleared before the check so that later tests in the same process do not inherit it.
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(result.out, expectedList({&alpha(), &beta()}));
}
