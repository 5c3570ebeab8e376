// Listing stores of zero, one and three certificates, whole or by index.
#include "tools/certstore/tests/certstore_test_support.h"

#include <gtest/gtest.h>

using namespace certstore_test;

namespace {

// Checks the -L mode on stores built by openssl, first as a whole listing and then for one entry
// chosen with -N. The expected text comes from the shared helper for whole listings and from the
// openssl command for a single certificate.
class CertstoreList : public ::testing::Test {
 protected:
  ScratchDir dir;
};

}  // namespace

// The same file name is built again on each pass, with zero, one and three certificates. An empty
// store gives empty output and still succeeds.
TEST_F(CertstoreList, ListsEveryCertificateWithIssuerSubjectAndSerial) {
  struct Case { std::vector<const TestCertificate*> certificates; };
  for (const Case& c : {Case{{}}, Case{{&alpha()}}, Case{{&alpha(), &beta(), &gamma()}}}) {
    std::string store = opensslStore(dir, "store.p7b", c.certificates);
    RunResult result = runCertstore({"-L", store});
    EXPECT_EQ(result.out, expectedList(c.certificates));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
  }
}

// The low half of gamma's serial is read as a signed 32-bit number: 0x89ABCDEF is 2309737967, and
// less 4294967296 that gives -1985229329.
TEST_F(CertstoreList, SerialBeyond32BitsIsListedByItsLow32Bits) {
  std::string store = opensslStore(dir, "store.p7b", {&gamma()});
  EXPECT_NE(runCertstore({"-L", store}).out.find("\nserial: -1985229329\n"), std::string::npos);
}

TEST_F(CertstoreList, IndexPrintsTheWholeCertificateOfThatEntryOnly) {
  std::string store = opensslStore(dir, "store.p7b", {&alpha(), &beta(), &gamma()});
  RunResult result = runCertstore({"-L", "-N", "2", store});
  // -noout leaves out the PEM block, so only the text dump remains. The name option must match the
  // program's own name format, since the two outputs are compared exactly.
  std::string dump = shell("openssl x509 -noout -text -nameopt compat -in " + beta().pem);
  EXPECT_EQ(result.out, "\n[Index 2]\n" + dump);
  EXPECT_EQ(result.exitCode, 0);
}

// With two entries, 3 is just past the end and 5 lies further out. Both are reported on stderr
// with exit code 0.
TEST_F(CertstoreList, MissingIndexIsReportedAndStillSucceeds) {
  std::string store = opensslStore(dir, "store.p7b", {&alpha(), &beta()});
  for (std::string number : {"3", "5"}) {
    RunResult result = runCertstore({"-L", "-N", number, store});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "certstore: index number '" + number + "' dosen't exist in '" + store + "'\n");
    EXPECT_EQ(result.exitCode, 0);
  }
}
