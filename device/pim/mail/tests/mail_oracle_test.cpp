// Python's email package as the oracle of the mail file form: every sample mail, read into
// the model and written back, must read in Python as the same message as the original,
// and the model's subject and attachment bytes must be what Python reads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "device/pim/codec/utf16_text.h"
#include "device/pim/mail/mail_message.h"
#include "device/pim/mail/tests/mail_samples.h"

namespace {

using namespace pim;
using pim_test::mailSamples;

class MailOracle : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X characters, so it needs this string's own
    // writable buffer. Each test gets a folder of its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "pim_mail_oracle_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string save(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the script is started on it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // One JSON line per file, from the oracle script.
  std::vector<std::string> describe(const std::vector<std::string>& paths) {
    const char* script = std::getenv("QUOR_MAIL_ORACLE");
    // The quotes keep a path with blanks together as one argument of the shell command.
    std::string command = std::string("python3 '") + (script ? script : "") + "'";
    for (const std::string& p : paths) command += " '" + p + "'";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that does not open gives no lines, which the callers catch by asserting the number of
    // lines.
    if (!pipe) return lines;
    std::string line;
    // The character is held as an int, so that EOF stays distinct from a byte 0xFF. A line counts
    // once its line feed has come; text after the last one is dropped.
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += static_cast<char>(c);
      }
    }
    // pclose waits for the script and returns its exit status, so a script that fails is reported
    // even if it printed lines first.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
  }

  std::filesystem::path folder_;
};

// Lower-case digits, two per byte, to match the hex text in the script's JSON. The unsigned loop
// variable keeps the shift from giving a negative index for bytes from 0x80 up.
std::string hexOf(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return hex;
}

TEST_F(MailOracle, WrittenMailsReadAsTheOriginals) {
  for (const auto& sample : mailSamples()) {
    SCOPED_TRACE(sample.name);
    CMailMessage mail;
    mail.Read(sample.bytes);
    const std::string original = save(std::string(sample.name) + ".eml", sample.bytes);
    const std::string written = save(std::string(sample.name) + "_written.eml", mail.ToBytes());
    const std::vector<std::string> views = describe({original, written});
    ASSERT_EQ(views.size(), 2u);
    // Compares Python's view of both files and not their bytes, so a different layout is fine as
    // long as the message reads the same.
    EXPECT_EQ(views[1], views[0]);
    // The model's subject, in Shift_JIS, is what Python decodes.
    if (sample.subjectAsPython) {
      EXPECT_NE(views[0].find("\"subject_cp932\": \"" + hexOf(mail.GetHeader().GetSubject()) + "\""),
                std::string::npos)
        << views[0];
    }
    for (std::size_t i = 0; i < mail.GetBody().GetCount(); ++i) {
      const CMimePart* part = mail.GetBody().GetPart(i);
      // Text parts are passed over, since the model may hold them in Shift_JIS and not in the
      // bytes of the file; attachments are compared byte for byte.
      if (!part->IsAttachment()) continue;
      EXPECT_NE(views[0].find("\"hex\": \"" + hexOf(part->GetBodyBytes()) + "\""), std::string::npos)
        << part->GetFileName();
    }
  }
}

TEST_F(MailOracle, ComposedMailReadsInPython) {
  CMailMessage mail;
  CMailHeader& header = mail.GetHeader();
  header.Add(kHeaderTo, pim_test::kNihongoSjis + "<hanako@example.jp>,Jiro<jiro@example.jp>");
  header.Add(kHeaderSendStatus, "0");
  header.Add(kHeaderOmbrelContentType, "mms");
  header.Add(kHeaderDate, "Thu, 2 Jan 2025 03:04:05 +0900");
  std::string subject;
  // Adds " and " after the repeats 0, 3, 6 and 9, which makes a subject of 92 bytes that switches
  // several times between Japanese and ASCII.
  for (int i = 0; i < 12; ++i) subject += pim_test::kNihongoSjis + (i % 3 ? "" : " and ");
  header.Add(kHeaderSubject, subject);
  header.Add(kHeaderContentType, "multipart/mixed; boundary=------20250102030405_MULTIPART_MIXED_");
  header.Add(kHeaderMimeVersion, "1.0");
  header.Add(kHeaderContentTransferEncoding, "7bit");
  // Set by hand, because it is otherwise Parse that sets the flag and this mail is composed
  // without reading one.
  mail.GetBody().SetMultipart(true);
  CMimePart* text = mail.GetBody().AddPart();
  text->GetHeaders().Add(kHeaderContentType, "text/plain; charset=\"ISO-2022-JP\"");
  text->GetHeaders().Add(kHeaderContentTransferEncoding, "7bit");
  // Given in Shift_JIS although the header names ISO-2022-JP; WriteBody converts it on the way
  // out.
  text->SetBodyBytes(pim_test::kNihongoSjis + "\r\nbody");
  CMimePart* photo = mail.GetBody().AddPart();
  photo->GetHeaders().Add(kHeaderContentType, "image/jpeg");
  photo->GetHeaders().Add(kHeaderContentTransferEncoding, "base64");
  photo->GetHeaders().Add(kHeaderContentDisposition, "attachment; filename=\"photo.jpg\"");
  photo->SetBodyBytes(pim_test::jpegBytes());
  const std::vector<std::string> views = describe({save("composed.eml", mail.ToBytes())});
  ASSERT_EQ(views.size(), 1u);
  EXPECT_NE(views[0].find("\"subject_cp932\": \"" + hexOf(subject) + "\""), std::string::npos) << views[0];
  EXPECT_NE(views[0].find("\"text\": \"\\u65e5\\u672c\\u8a9e\\"), std::string::npos) << views[0];
  EXPECT_NE(views[0].find("\"hex\": \"" + hexOf(pim_test::jpegBytes()) + "\""), std::string::npos);
  // The blanks before "<" and after the comma are not in the header as composed above; they belong
  // to the form in which the script reports addresses.
  EXPECT_NE(views[0].find("\"To\": \"\\u65e5\\u672c\\u8a9e <hanako@example.jp>, Jiro <jiro@example.jp>\""),
            std::string::npos)
    << views[0];
}

}  // namespace
