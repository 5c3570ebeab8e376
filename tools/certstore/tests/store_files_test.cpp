// Store files that are missing, empty, short, damaged or of another kind.
#include "tools/certstore/tests/certstore_test_support.h"

#include <gtest/gtest.h>

using namespace certstore_test;

namespace {

// Feeds the program files that are not usable stores and checks that each kind gets its own
// answer. A missing file, an empty one, one under four bytes, one that does not parse and one that
// is too large are told apart by message, stream and exit code. Most tests run the same file
// through the shared table of reading modes, and some add import to it. Refused files are compared
// afterwards, since a mode that rewrites must not touch what it could not read.
class CertstoreStoreFiles : public ::testing::Test {
 protected:
  // The length comes from the string object, so contents with zero bytes inside are written whole.
  std::string makeFile(const std::string& name, const std::string& contents) {
    std::string path = dir.file(name);
    writeBytes(path, std::vector<std::uint8_t>(contents.begin(), contents.end()));
    return path;
  }
  ScratchDir dir;
};

// The reading modes with their arguments before the store file name.
const std::vector<std::vector<std::string>> kReadingModes = {{"-L"}, {"-E", "/dev/null"}, {"-R"}};

// Takes the arguments by value, so the shared mode table is not changed by the append.
std::vector<std::string> withStore(std::vector<std::string> args, const std::string& store) {
  args.push_back(store);
  return args;
}

}  // namespace

// Only import may create a store; the reading modes exit 1 when it is missing.
TEST_F(CertstoreStoreFiles, MissingStoreCannotBeOpenedForReading) {
  std::string store = dir.file("missing.p7b");
  for (const auto& mode : kReadingModes) {
    RunResult result = runCertstore(withStore(mode, store));
    EXPECT_EQ(result.err, "certstore: cannot open '" + store + "': No such file or directory\n") << mode[0];
    EXPECT_EQ(result.exitCode, 1);
  }
}

// An empty file is no error here: the notice goes to stdout and the exit code is 0. The text is
// matched letter for letter.
TEST_F(CertstoreStoreFiles, EmptyStoreFileIsANoticeOnStdout) {
  std::string store = makeFile("empty.p7b", "");
  for (const auto& mode : kReadingModes) {
    RunResult result = runCertstore(withStore(mode, store));
    EXPECT_EQ(result.out, "Ths store file '" + store + "' is empty.\n") << mode[0];
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
  }
  // Checked after the loop, so it also shows that -R did not write an empty bundle into the file.
  EXPECT_EQ(fs::file_size(store), 0u);
}

// One and three bytes are too short to be read as a store. Import is added to the modes because it
// accepts zero bytes as new but must refuse these.
TEST_F(CertstoreStoreFiles, ShortFilesAreBrokenForEveryMode) {
  for (const std::string& contents : {std::string("\x30"), std::string("\x30\x82\x01")}) {
    std::string store = makeFile("short.p7b", contents);
    auto modes = kReadingModes;
    modes.push_back({"-I", alpha().pem});
    for (const auto& mode : modes) {
      RunResult result = runCertstore(withStore(mode, store));
      EXPECT_EQ(result.err, "certstore: The file '" + store + "' is broken.\n") << mode[0];
      EXPECT_EQ(result.exitCode, 1);
    }
    // By now remove and import have both run on the file, so this covers the modes that could have
    // rewritten it.
    EXPECT_EQ(readText(store), contents);
  }
}

// The inputs range from plain text to well-formed DER of the wrong kind, such as a bare
// certificate and a PKCS #7 message that holds only data. The four-byte string needs its explicit
// length, because a literal ending in a zero byte would otherwise be cut to three and count as
// broken instead.
TEST_F(CertstoreStoreFiles, FilesThatAreNotAPkcs7StoreAreInvalid) {
  std::string bundle = opensslStore(dir, "good.p7b", {&alpha()});
  std::vector<std::uint8_t> truncated = readBytes(bundle);
  // Cutting the tail leaves an outer DER length that promises more bytes than the file has.
  truncated.resize(truncated.size() - 10);
  writeBytes(dir.file("truncated.p7b"), truncated);
  std::string pkcs7Data = dir.file("data.p7");
  shell("printf hello > " + dir.file("msg") + " && openssl cms -data_create -binary -outform DER -in " +
        dir.file("msg") + " -out " + pkcs7Data);
  // Four bytes is the shortest file that is read as a store: a DER SEQUENCE holding a NULL.
  const std::vector<std::string> stores = {makeFile("four.p7b", std::string("\x30\x02\x05\x00", 4)),
                                           makeFile("text.p7b", "not a store at all"), alpha().der,
                                           alpha().pem, dir.file("truncated.p7b"), pkcs7Data};
  for (const std::string& store : stores) {
    auto modes = kReadingModes;
    modes.push_back({"-I", beta().pem});
    for (const auto& mode : modes) {
      // Two of the inputs are alpha's own files, which other tests share, so a mode that wrote to
      // them would also spoil later tests.
      std::vector<std::uint8_t> before = readBytes(store);
      RunResult result = runCertstore(withStore(mode, store));
      EXPECT_EQ(result.err, "certstore: '" + store + "': invalid pkcs7 file\n") << store << " " << mode[0];
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(readBytes(store), before);
    }
  }
}

// On Linux a folder can be opened for reading and fails only on the read, so the read error has to
// be reported as well.
TEST_F(CertstoreStoreFiles, AFolderIsNotAStore) {
  for (const auto& mode : std::vector<std::vector<std::string>>{{"-L"}, {"-I", alpha().pem}}) {
    RunResult result = runCertstore(withStore(mode, dir.path().string()));
    EXPECT_EQ(result.err, "certstore: cannot open '" + dir.path().string() + "': Is a directory\n");
    EXPECT_EQ(result.exitCode, 1);
  }
}

// An endless device or a huge file is refused after a bounded read, in little memory,
// whether it is named as the store or as the certificate to import.
TEST_F(CertstoreStoreFiles, EndlessAndHugeFilesAreRefusedWithoutReadingThemWhole) {
  std::string store = opensslStore(dir, "good.p7b", {&alpha()});
  std::string huge = dir.file("huge.p7b");
  // truncate makes a sparse file, so the 17 MiB take up almost no disk space.
  shell("truncate -s 17M " + huge);
  struct Case {
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {{"-L", "/dev/zero"}, "/dev/zero"},
      {{"-E", "/dev/null", "/dev/zero"}, "/dev/zero"},
      {{"-I", alpha().pem, "/dev/zero"}, "/dev/zero"},
      {{"-I", "/dev/zero", store}, "/dev/zero"},
      {{"-L", huge}, huge},
  };
  RunOptions small;
  // 512 shifted left by 20 is 536870912 bytes, or 512 MiB of address space. Reading an endless
  // device without a bound would run into this limit instead of giving the expected message.
  small.memoryLimit = 512L << 20;
  std::vector<std::uint8_t> before = readBytes(store);
  for (const Case& c : cases) {
    RunResult result = runCertstore(c.args, small);
    // The message must blame the oversized file, which in the import cases is the store once and
    // the certificate once.
    EXPECT_EQ(result.err, "certstore: cannot open '" + c.named + "': File too large\n") << c.args[0] << " " << c.named;
    EXPECT_EQ(result.exitCode, 1);
  }
  EXPECT_EQ(readBytes(store), before);
}
