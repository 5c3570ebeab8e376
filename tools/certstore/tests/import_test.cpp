// Importing PEM and DER certificates into new and existing stores.
#include "tools/certstore/tests/certstore_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace certstore_test;

namespace {

// Imports certificates into a store that starts out missing, empty or already filled, and checks
// the result with the program's own listing and with openssl. The fixture only fixes a path; the
// store itself comes into being through an import or a test's own setup. Refused imports are
// judged by message, exit code and, where a valid store existed, unchanged bytes.
class CertstoreImport : public ::testing::Test {
 protected:
  ScratchDir dir;
  // Uses dir in its initializer, so dir must stay declared above it.
  std::string store = dir.file("CertStoreSSL.p7b");
};

}  // namespace

// Success is silent on both streams. Reading the store with openssl as well shows that it is valid
// outside this program too.
TEST_F(CertstoreImport, CreatesAMissingStoreWithTheCertificate) {
  RunResult result = runCertstore({"-I", alpha().pem, store});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(runCertstore({"-L", store}).out, expectedList({&alpha()}));
  EXPECT_EQ(subjectsReadByOpenssl(store), std::vector<std::string>{alpha().subject});
}

// Import takes a file of zero bytes as a new store, while the reading modes only print a notice
// for one.
TEST_F(CertstoreImport, ZeroByteStoreCountsAsNew) {
  writeBytes(store, {});
  EXPECT_EQ(runCertstore({"-I", alpha().pem, store}).exitCode, 0);
  EXPECT_EQ(runCertstore({"-L", store}).out, expectedList({&alpha()}));
}

// Each import uses a different argument form: short options, an explicit DER type, and long
// options placed after the store name. New entries go to the end, so the listing follows the order
// of import.
TEST_F(CertstoreImport, PemAndDerImportsAppendInOrderAndMatchOpensslsOwnStore) {
  EXPECT_EQ(runCertstore({"-I", alpha().pem, store}).exitCode, 0);
  EXPECT_EQ(runCertstore({"-T", "DER", "-I", beta().der, store}).exitCode, 0);
  EXPECT_EQ(runCertstore({store, "--import=" + gamma().pem, "--type=PEM"}).exitCode, 0);
  EXPECT_EQ(runCertstore({"-L", store}).out, expectedList({&alpha(), &beta(), &gamma()}));
  EXPECT_EQ(subjectsReadByOpenssl(store),
            (std::vector<std::string>{alpha().subject, beta().subject, gamma().subject}));
  // Byte for byte the bundle that `openssl crl2pkcs7` makes of the same certificates.
  EXPECT_EQ(readBytes(store), readBytes(opensslStore(dir, "reference.p7b", {&alpha(), &beta(), &gamma()})));
}

TEST_F(CertstoreImport, ImportsIntoAStoreMadeByOpenssl) {
  // The name equals the one in the fixture's path, so this creates the very file that store points
  // to.
  opensslStore(dir, "CertStoreSSL.p7b", {&alpha()});
  EXPECT_EQ(runCertstore({"-I", beta().pem, store}).exitCode, 0);
  EXPECT_EQ(runCertstore({"-L", store}).out, expectedList({&alpha(), &beta()}));
}

// The second case offers beta as DER although it was imported as PEM, so the duplicate check has
// to compare certificates and not file contents. A duplicate exits 1 and leaves the store as it
// was.
TEST_F(CertstoreImport, RefusesACertificateAlreadyThereInEitherForm) {
  ASSERT_EQ(runCertstore({"-I", alpha().pem, store}).exitCode, 0);
  ASSERT_EQ(runCertstore({"-I", beta().pem, store}).exitCode, 0);
  std::vector<std::uint8_t> before = readBytes(store);
  struct Case { std::vector<std::string> args; std::string file; };
  for (const Case& c : {Case{{"-I", alpha().pem, store}, alpha().pem},
                        Case{{"-I", beta().der, "-T", "DER", store}, beta().der}}) {
    RunResult result = runCertstore(c.args);
    EXPECT_EQ(result.err, "certstore: '" + c.file + "': same cert in '" + store + "'\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(readBytes(store), before);
  }
}

// The file type is not detected: a DER file without -T is read as PEM and refused, and a PEM file
// with -T DER is refused as well. All four cases exit 1 and leave the store's bytes unchanged.
TEST_F(CertstoreImport, CertificateFileErrors) {
  ASSERT_EQ(runCertstore({"-I", alpha().pem, store}).exitCode, 0);
  std::vector<std::uint8_t> before = readBytes(store);
  std::string garbage = dir.file("garbage.cer");
  writeBytes(garbage, {'n', 'o', 't', ' ', 'a', ' ', 'c', 'e', 'r', 't'});
  std::string missing = dir.file("missing.cer");
  struct Case { std::vector<std::string> args; std::string err; };
  const std::vector<Case> cases = {
      {{"-I", missing, store}, "certstore: cannot open '" + missing + "': No such file or directory\n"},
      {{"-I", garbage, store}, "certstore: '" + garbage + "': invalid cert file\n"},
      {{"-I", beta().der, store}, "certstore: '" + beta().der + "': invalid cert file\n"},
      {{"-I", beta().pem, "-T", "DER", store}, "certstore: '" + beta().pem + "': invalid cert file\n"},
  };
  for (const Case& c : cases) {
    RunResult result = runCertstore(c.args);
    // args[1] is the certificate file, which tells the cases apart.
    EXPECT_EQ(result.err, c.err) << c.args[1];
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(readBytes(store), before);
  }
}

// Both inputs are bad on purpose. Only the error for the certificate file may appear, which pins
// the order in which the two are handled.
TEST_F(CertstoreImport, CertificateFileIsOpenedBeforeTheStoreIsRead) {
  writeBytes(store, {'j', 'u', 'n', 'k', 'j', 'u', 'n', 'k'});
  std::string missing = dir.file("missing.cer");
  EXPECT_EQ(runCertstore({"-I", missing, store}).err,
            "certstore: cannot open '" + missing + "': No such file or directory\n");
}

// A missing store normally counts as new, so the missing folder only shows up when the result is
// written. That failure must reach the user with exit code 1.
TEST_F(CertstoreImport, MissingStoreInAMissingFolderIsReportedNotLost) {
  std::string nowhere = dir.file("no/such/folder/store.p7b");
  RunResult result = runCertstore({"-I", alpha().pem, nowhere});
  EXPECT_EQ(result.err, "certstore: cannot write '" + nowhere + "': No such file or directory\n");
  EXPECT_EQ(result.exitCode, 1);
}

// The store name has no folder part here, so the program must work out where to write from a bare
// file name. The working folder applies to the child only, which is why the checks use the full
// path.
TEST_F(CertstoreImport, RelativeStoreNameInTheWorkingFolder) {
  RunOptions options;
  options.workingDir = dir.path().string();
  EXPECT_EQ(runCertstore({"-I", alpha().pem, "CertStoreSSL.p7b"}, options).exitCode, 0);
  EXPECT_EQ(subjectsReadByOpenssl(store), std::vector<std::string>{alpha().subject});
  // One entry means the store alone, with no temporary file left next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
