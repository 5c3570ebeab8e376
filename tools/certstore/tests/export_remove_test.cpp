// Exporting and removing certificates by index, and rewriting the store safely.
#include "tools/certstore/tests/certstore_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace certstore_test;

namespace {

// Runs the real program's export and remove modes against a store that openssl builds, so the code
// under test never makes its own input. Each test gets a fresh folder and a fresh store with alpha
// at index 1, beta at 2 and gamma at 3, and may change it freely. Outcomes are read back in up to
// three ways: a second run with -L, openssl's own parser, and a plain byte comparison.
class CertstoreExportRemove : public ::testing::Test {
 protected:
  void SetUp() override { store = opensslStore(dir, "CertStoreSSL.p7b", {&alpha(), &beta(), &gamma()}); }
  ScratchDir dir;
  std::string store;
};

}  // namespace

// With no -N the first certificate is taken, and with no -T the output is PEM. Comparing whole
// files means the export must reproduce the test certificate's file exactly, not just an
// equivalent encoding.
TEST_F(CertstoreExportRemove, ExportsByIndexAsPemByDefaultOrDer) {
  struct Case { std::vector<std::string> options; std::string expectedFile; };
  const std::vector<Case> cases = {
      {{}, alpha().pem},
      {{"-N", "2"}, beta().pem},
      {{"-N", "3", "-T", "PEM"}, gamma().pem},
      {{"-T", "DER"}, alpha().der},
      {{"--number=2", "--type=der"}, beta().der},
  };
  for (const Case& c : cases) {
    std::string out = dir.file("exported.cer");
    // The case's options land after the store name, so this also needs options to be accepted
    // behind the file operand.
    std::vector<std::string> args{"-E", out, store};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult result = runCertstore(args);
    EXPECT_EQ(result.out + result.err, "") << c.expectedFile;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readBytes(out), readBytes(c.expectedFile)) << c.expectedFile;
    // Removed so that the next case cannot pass on a file left by this one.
    fs::remove(out);
  }
}

// The store holds three entries, so 4 is the first index past the end. A missing index is reported
// on stderr but still exits 0, and the output file must not even be created.
TEST_F(CertstoreExportRemove, ExportOfAMissingIndexWritesNothing) {
  std::string out = dir.file("exported.cer");
  RunResult result = runCertstore({"-E", out, "-N", "4", store});
  EXPECT_EQ(result.err, "certstore: index number '4' dosen't exist in '" + store + "'\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(fs::exists(out));
}

// Unlike a missing index, an output file that cannot be created exits 1.
TEST_F(CertstoreExportRemove, ExportThatCannotBeWrittenIsAnError) {
  std::string out = dir.file("missing-folder/exported.cer");
  RunResult result = runCertstore({"-E", out, store});
  EXPECT_EQ(result.err, "certstore: cannot write '" + out + "': No such file or directory\n");
  EXPECT_EQ(result.exitCode, 1);
}

// Indices close up after each removal: taking 2 leaves alpha and gamma, the default index 1 then
// takes alpha, and gamma, now number 1, goes last. The removals use ASSERT because each later step
// depends on the one before.
TEST_F(CertstoreExportRemove, RemoveRenumbersDownToAnEmptyStoreThatStillLists) {
  ASSERT_EQ(runCertstore({"-R", "-N", "2", store}).exitCode, 0);
  EXPECT_EQ(runCertstore({"-L", store}).out, expectedList({&alpha(), &gamma()}));
  ASSERT_EQ(runCertstore({"-R", store}).exitCode, 0);
  EXPECT_EQ(runCertstore({"-L", store}).out, expectedList({&gamma()}));
  EXPECT_EQ(subjectsReadByOpenssl(store), std::vector<std::string>{gamma().subject});
  ASSERT_EQ(runCertstore({"--remove", "--number=1", store}).exitCode, 0);

  RunResult listed = runCertstore({"-L", store});
  EXPECT_EQ(listed.out + listed.err, "");
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_TRUE(subjectsReadByOpenssl(store).empty());
  // The emptied store is the same bundle openssl makes of no certificates, and takes imports again.
  EXPECT_EQ(readBytes(store), readBytes(opensslStore(dir, "none.p7b", {})));
  EXPECT_EQ(runCertstore({"-I", beta().pem, store}).exitCode, 0);
  EXPECT_EQ(runCertstore({"-L", store}).out, expectedList({&beta()}));
}

// Comparing bytes rather than the listing also catches a needless rewrite that changes the
// encoding.
TEST_F(CertstoreExportRemove, RemoveOfAMissingIndexLeavesTheStoreAlone) {
  std::vector<std::uint8_t> before = readBytes(store);
  RunResult result = runCertstore({"-R", "-N", "7", store});
  EXPECT_EQ(result.err, "certstore: index number '7' dosen't exist in '" + store + "'\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(readBytes(store), before);
}

// Passing RLIMIT_FSIZE normally raises SIGXFSZ, which kills the process by default. The expected
// message and exit code 1 require the program to survive that and see the failed write as an
// ordinary error.
TEST_F(CertstoreExportRemove, FailedRewriteKeepsTheOldStoreAndSaysSo) {
  std::vector<std::uint8_t> before = readBytes(store);
  RunOptions smallFiles;
  smallFiles.fileSizeLimit = 100;  // far below one certificate
  // Dropping gamma still leaves two certificates to write, so the new store must hit the 100-byte
  // limit.
  RunResult removed = runCertstore({"-R", "-N", "3", store}, smallFiles);
  EXPECT_EQ(removed.err, "certstore: cannot write '" + store + "': File too large\n");
  EXPECT_EQ(removed.exitCode, 1);
  opensslStore(dir, "one.p7b", {&alpha()});
  RunResult imported = runCertstore({"-I", beta().pem, dir.file("one.p7b")}, smallFiles);
  EXPECT_EQ(imported.err, "certstore: cannot write '" + dir.file("one.p7b") + "': File too large\n");
  EXPECT_EQ(imported.exitCode, 1);

  EXPECT_EQ(readBytes(store), before);
  EXPECT_EQ(runCertstore({"-L", dir.file("one.p7b")}).out, expectedList({&alpha()}));
  // No half-written file is left beside the stores.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The mode is set explicitly so that the result does not depend on the umask. Running through the
// link has to change the file it points to and leave the link itself a link.
TEST_F(CertstoreExportRemove, RewriteKeepsPermissionsAndFollowsALink) {
  ASSERT_EQ(chmod(store.c_str(), 0640), 0);
  std::string link = dir.file("link.p7b");
  fs::create_symlink(store, link);
  ASSERT_EQ(runCertstore({"-R", link}).exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(runCertstore({"-L", store}).out, expectedList({&beta(), &gamma()}));
  struct stat status;
  ASSERT_EQ(stat(store.c_str(), &status), 0);
  // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(CertstoreExportRemove, RewriteKeepsTheOwnerWhenRunByRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  // Numeric ids need no matching accounts. They differ from root's, so a replacement file left
  // with its creator's ownership would show.
  ASSERT_EQ(chown(store.c_str(), 12345, 23456), 0);
  ASSERT_EQ(runCertstore({"-R", store}).exitCode, 0);
  struct stat status;
  ASSERT_EQ(stat(store.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 12345u);
  EXPECT_EQ(status.st_gid, 23456u);
}

TEST_F(CertstoreExportRemove, DevicesAreWrittenInPlaceNotReplaced) {
  // /dev/null reads as an empty, thus new, store; it must not be renamed over.
  EXPECT_EQ(runCertstore({"-I", alpha().pem, "/dev/null"}).exitCode, 0);
  EXPECT_EQ(runCertstore({"-E", "/dev/null", store}).exitCode, 0);
  // A rename over the path would leave a regular file there, which this check would catch.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
