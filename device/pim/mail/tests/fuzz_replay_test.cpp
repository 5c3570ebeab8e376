// Replays the kept mail inputs (hostile files and what the fuzzer found) through the
// fuzzer's body: each must read, write and read back without a fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/pim/mail/fuzz/mail_fuzz_target.h"
#include "device/pim/mail/mail_message.h"

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes exactly as they are in the file; a file that cannot be opened
  // yields an empty vector.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MailFuzzReplay, KeptInputsRunCleanly) {
  const char* folder = std::getenv("QUOR_MAIL_FIXTURES");
  // Must stop the test here, as a path cannot be built from a null pointer.
  ASSERT_NE(folder, nullptr);
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder) / "mail_reader")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<std::uint8_t> bytes = readFile(entry.path());
    pim::RunMailReaderFuzzInput(bytes.data(), bytes.size());
    ++replayed;
  }
  // Without this an empty folder would pass with nothing replayed.
  EXPECT_GT(replayed, 0);
}

TEST(MailFuzzReplay, HugeLinesAndEndlessBoundariesRunCleanly) {
  // 100 MiB of "=" and a final "?" come close to an encoded word without completing one, so the
  // subject must come back whole, less the 9 characters of "Subject: ".
  const std::string hugeLine = "Subject: " + std::string(100u << 20, '=') + "?";
  pim::CMailMessage huge;
  huge.Read(hugeLine);
  EXPECT_EQ(huge.GetHeader().GetSubject().size(), hugeLine.size() - 9);
  std::string endless = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
  // 2000 parts and no closing "--b--", so the last part runs to the end of the input.
  for (int i = 0; i < 2000; ++i) endless += "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n";
  pim::RunMailReaderFuzzInput(reinterpret_cast<const std::uint8_t*>(endless.data()), endless.size());
}

}  // namespace
