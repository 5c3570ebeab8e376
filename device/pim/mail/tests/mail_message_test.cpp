// Whole mails: the sample files read into the model field by field, written back and read
// again; multipart edge cases; mail ids from file names.
#include <gtest/gtest.h>

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/utf16_text.h"
#include "device/pim/mail/mail_message.h"
#include "device/pim/mail/tests/mail_samples.h"

namespace {

using namespace pim;
using namespace pim_test;

// The samples are built once, on first use, and live until the program ends, so the returned
// reference stays valid. An unknown name throws and fails the test that asked for it.
const MailSample& sample(const char* name) {
  static const std::vector<MailSample> samples = mailSamples();
  for (const MailSample& s : samples)
    if (std::string(s.name) == name) return s;
  throw std::runtime_error(name);
}

TEST(MailMessage, MultipartWithJapaneseSubjectAndJpeg) {
  CMailMessage mail;
  mail.Read(sample("multipart_jpeg").bytes);
  // The subject is held in Shift_JIS. The two checks after this one take it to UTF-16 and back
  // without loss, and compare it with the readable characters.
  EXPECT_EQ(mail.GetHeader().GetSubject(), kNihongoSjis + kNihongoSjis);
  EXPECT_EQ(Utf16ToSjisText(SjisToUtf16Text(mail.GetHeader().GetSubject())), mail.GetHeader().GetSubject());
  EXPECT_EQ(SjisToUtf16Text(mail.GetHeader().GetSubject()), u"日本語日本語");
  std::string boundary;
  EXPECT_EQ(mail.GetContentType(&boundary), kMimeMultipartMixed);
  EXPECT_EQ(boundary, "==b0und4ry==");
  ASSERT_TRUE(mail.GetBody().IsMultipart());
  ASSERT_EQ(mail.GetBody().GetCount(), 2u);
  const CMimePart* text = mail.GetBody().GetPart(0);
  // Line ends inside the text stay, but the one before the next delimiter belongs to that
  // delimiter, so the bytes stop after "two".
  EXPECT_EQ(text->GetBodyBytes(), kNihongoSjis + "\r\nline two");
  EXPECT_FALSE(text->IsAttachment());
  const CMimePart* photo = mail.GetBody().GetPart(1);
  EXPECT_EQ(photo->GetFileName(), "photo.jpg");
  EXPECT_EQ(photo->GetContentType(nullptr), kMimeImage);
  EXPECT_EQ(photo->GetBodyBytes(), jpegBytes());
  // An index past the last part gives null instead of failing.
  EXPECT_EQ(mail.GetBody().GetPart(2), nullptr);
}

TEST(MailMessage, QuotedPrintableAndUnknownCharsetParts) {
  CMailMessage mail;
  mail.Read(sample("quoted_printable_parts").bytes);
  ASSERT_EQ(mail.GetBody().GetCount(), 3u);
  EXPECT_EQ(mail.GetBody().GetPart(0)->GetBodyBytes(),
            "caf\xe9 costs 1=1 and this line is long enough that it needs a soft line break to stay short");
  // Only ISO-2022-JP is converted on reading, so bytes in a charset the code does not handle
  // arrive unchanged.
  EXPECT_EQ(mail.GetBody().GetPart(1)->GetBodyBytes(), "\xa4\xa2\xa4\xa4 martian bytes");
  // The length is spelled out because the first byte is NUL, at which a plain string constructor
  // would stop. The literal is split after \xff because "abc" are hex digits and would be taken
  // into the escape.
  EXPECT_EQ(mail.GetBody().GetPart(2)->GetBodyBytes(), std::string("\0\1\2\r\n\xff" "abc", 9));
  EXPECT_EQ(mail.GetBody().GetPart(2)->GetFileName(), "data.bin");
}

TEST(MailMessage, FoldedHeadersKeepTheirBlanks) {
  CMailMessage mail;
  mail.Read(sample("folded_header").bytes);
  EXPECT_EQ(mail.GetHeader().GetSubject(), "a subject that was folded over two lines");
  // Unfolding removes the line ends but not the blanks that follow them, hence the two spaces
  // after the first comma and the tab after the second.
  EXPECT_EQ(mail.GetHeader().GetValue(kHeaderTo), "one@example.com,  two@example.com,\tthree@example.com");
  EXPECT_FALSE(mail.GetBody().IsMultipart());
  ASSERT_EQ(mail.GetBody().GetCount(), 1u);
  // A single body keeps its final line end, unlike a part of a multipart body, because no
  // delimiter follows to claim it.
  EXPECT_EQ(mail.GetBody().GetPart(0)->GetBodyBytes(), kNihongoSjis + "\r\n");
}

TEST(MailMessage, UnknownCharsetAndMissingBody) {
  CMailMessage unknown;
  unknown.Read(sample("unknown_charset").bytes);
  // An encoded word in an unknown charset is left in its raw form, with the readable text after it
  // intact.
  EXPECT_EQ(unknown.GetHeader().GetSubject(), "=?x-unknown?B?AAEC?= and text");
  EXPECT_EQ(unknown.GetBody().GetPart(0)->GetBodyBytes(), "\x80\x81\x82 unknown\r\n");
  CMailMessage bodiless;
  bodiless.Read(sample("without_body").bytes);
  EXPECT_EQ(bodiless.GetHeader().GetCount(), 4u);
  // A mail without a body still gets one part, an empty one, so callers can ask for part 0.
  ASSERT_EQ(bodiless.GetBody().GetCount(), 1u);
  EXPECT_EQ(bodiless.GetBody().GetPart(0)->GetBodySize(), 0);
}

TEST(MailMessage, EverySampleSurvivesAWriteAndARead) {
  for (const MailSample& s : mailSamples()) {
    SCOPED_TRACE(s.name);
    CMailMessage first;
    first.Read(s.bytes);
    CMailMessage second;
    second.Read(first.ToBytes());
    // The counts are asserted, not just expected, because the loops below index both mails by the
    // count of the first.
    ASSERT_EQ(second.GetHeader().GetCount(), first.GetHeader().GetCount());
    for (std::size_t i = 0; i < first.GetHeader().GetCount(); ++i) {
      EXPECT_EQ(second.GetHeader().GetField(i).GetName(), first.GetHeader().GetField(i).GetName());
      EXPECT_EQ(second.GetHeader().GetField(i).GetValue(), first.GetHeader().GetField(i).GetValue());
    }
    ASSERT_EQ(second.GetBody().GetCount(), first.GetBody().GetCount());
    EXPECT_EQ(second.GetBody().IsMultipart(), first.GetBody().IsMultipart());
    for (std::size_t i = 0; i < first.GetBody().GetCount(); ++i)
      EXPECT_EQ(second.GetBody().GetPart(i)->GetBodyBytes(), first.GetBody().GetPart(i)->GetBodyBytes());
    // The two written forms are compared with each other and not with the sample, as writing may
    // lay a mail out differently, for instance with other line lengths. Once written, a mail must
    // not change any more.
    EXPECT_EQ(second.ToBytes(), first.ToBytes());
  }
}

TEST(MailMessage, Iso2022JpTextInBase64IsConvertedBothWays) {
  // The same word as kNihongoSjis, in ISO-2022-JP and then base64. Its 16 characters fit on one
  // line, so the search below can look for them unbroken.
  const std::string base64Jis = "GyRCRnxLXDhsGyhC";
  CMailMessage mail;
  mail.Read("Content-Type: text/plain; charset=iso-2022-jp\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
            base64Jis + "\r\n");
  EXPECT_EQ(mail.GetBody().GetPart(0)->GetBodyBytes(), kNihongoSjis);
  const std::string written = mail.ToBytes();
  // The first CR LF ends the base64 line and the second is the empty line WriteBody adds after
  // such a body. Finding the same characters shows that Shift_JIS went back to ISO-2022-JP before
  // encoding.
  EXPECT_NE(written.find(base64Jis + "\r\n\r\n"), std::string::npos) << written;
}

TEST(MailMessage, MultipartEdgeCases) {
  CMailMessage unclosed;
  // No "--b--" follows, so the second part reaches to the end of the input. The empty line right
  // after each delimiter line ends a header section without fields.
  unclosed.Read("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\none\r\n--b\r\n\r\ntwo to the end");
  ASSERT_EQ(unclosed.GetBody().GetCount(), 2u);
  EXPECT_TRUE(unclosed.GetBody().IsMultipart());
  EXPECT_EQ(unclosed.GetBody().GetPart(1)->GetBodyBytes(), "two to the end");
  CMailMessage noDelimiter;
  // The type promises parts, but "--b" does not occur, so Parse falls back to one part and takes
  // the multipart flag back.
  noDelimiter.Read("Content-Type: multipart/mixed; boundary=b\r\n\r\nplain text only");
  ASSERT_EQ(noDelimiter.GetBody().GetCount(), 1u);
  EXPECT_FALSE(noDelimiter.GetBody().IsMultipart());
  EXPECT_EQ(noDelimiter.GetBody().GetPart(0)->GetBodyBytes(), "plain text only");
  CMailMessage headerless;
  // The closing delimiter ends the first part and must not open a second one.
  headerless.Read("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n");
  ASSERT_EQ(headerless.GetBody().GetCount(), 1u);
  EXPECT_EQ(headerless.GetBody().GetPart(0)->GetContentType(nullptr), kMimeTextOther);
}

// A part read without body bytes says why, in words that name the line or coding at fault.
TEST(MailMessage, APartWithoutBodyBytesSaysWhy) {
  // Each row holds a label for failures, the raw part and the exact reason expected. The rows
  // cover a body that decodes, an empty one, headers that never end, and bodies that base64 or
  // quoted-printable cannot decode. The image part that stops right after its empty line counts as
  // properly ended, so its reason is the empty body and not its headers.
  struct Case {
    const char* what;
    std::string part;
    std::string reason;
  } cases[] = {
      {"a body", "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC", ""},
      {"an empty body", "Content-Type: image/png\r\n\r\n", "its body is empty"},
      {"cut inside a field", "Content-Type: image/png\r\nContent-Transfer-Encod",
       "no empty line follows its header fields, the last of which is the line \"Content-Transfer-Encod\", so it "
       "has no body"},
      {"a line without a colon", "Content-Type: image/png\r\n\xAF\r\nAAEC\r\n",
       "no empty line ends its header fields, so it has no body: the line \"\\xAF\" after its Content-Type header is "
       "no header field (it has no colon)"},
      {"no base64 character", "Content-Transfer-Encoding: base64\r\n\r\n\r\n  !?",
       "its base64 body (Content-Transfer-Encoding: base64) does not decode: it holds no base64 character: the first "
       "byte, \"!\" at line 2, column 3 of the body, is none"},
      {"one base64 character", "Content-Transfer-Encoding: base64\r\n\r\nQ",
       "its base64 body (Content-Transfer-Encoding: base64) does not decode: its only base64 character makes no "
       "whole byte"},
      {"padding first", "Content-Transfer-Encoding: base64\r\n\r\n==AA",
       "its base64 body (Content-Transfer-Encoding: base64) does not decode: it begins with the padding \"=\" at line "
       "1, column 1 of the body"},
      {"a bad text escape", "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n=G1",
       "its quoted-printable body (Content-Transfer-Encoding: quoted-printable) does not decode: the escape \"=G1\" "
       "at line 1, column 1 of the body is no \"=XX\" of two hex digits"},
  };
  for (const Case& c : cases) {
    // A fresh part for each row, so that no headers or reason carry over from the row before.
    CMimePart part;
    part.Read(c.part);
    EXPECT_EQ(part.GetEmptyBodyReason(), c.reason) << c.what;
  }
}

TEST(MailMessage, Base64PartOfAHundredBytesIsWrittenInLinesOfEighty) {
  CMimePart part;
  part.GetHeaders().Add(kHeaderContentType, "application/octet-stream");
  part.GetHeaders().Add(kHeaderContentTransferEncoding, "base64");
  part.SetBodyBytes(std::string(100, 'z'));
  CMemoryOutputStream out;
  // The encoding comes from the arguments here, not from the headers added above.
  part.WriteBody(kTransferBase64, kMimeApplication, "", out);
  std::string written;
  out.ToString(written);
  // 100 bytes make 34 groups of three, the last one padded, and so 136 characters: a line of 80, a
  // line of 56, a line end after each, and the empty line at the end.
  ASSERT_EQ(written.size(), 80u + 2 + 56 + 2 + 2);
  EXPECT_EQ(written.substr(80, 2), "\r\n");
  EXPECT_EQ(written.substr(written.size() - 4), "\r\n\r\n");
}

TEST(MailMessage, BinaryQuotedPrintableUsesSoftLineBreaks) {
  CMimePart part;
  std::string bytes;
  // The values 0 to 199 take in NUL, CR, LF, the "=" itself and bytes above ASCII, which are the
  // ones a quoted-printable writer can get wrong.
  for (int i = 0; i < 200; ++i) bytes += static_cast<char>(i);
  part.SetBodyBytes(bytes);
  CMemoryOutputStream out;
  part.WriteBody(kTransferQuotedPrintable, kMimeApplication, "", out);
  std::string written;
  out.ToString(written);
  CMimePart back;
  back.GetHeaders().Add(kHeaderContentType, "application/octet-stream");
  back.GetHeaders().Add(kHeaderContentTransferEncoding, "quoted-printable");
  back.Read("Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
            written);
  EXPECT_EQ(back.GetBodyBytes(), bytes);
  // Measures each written line without its CR LF. The limit of 76 includes the "=" of a soft
  // break, which follows at most 75 characters. With no CR LF left, end is the size, and the step
  // of two ends the loop.
  for (std::size_t at = 0, end; at < written.size(); at = end + 2) {
    end = written.find("\r\n", at);
    if (end == std::string::npos) end = written.size();
    EXPECT_LE(end - at, 76u);
  }
}

TEST(MailId, FromFileNames) {
  // The id counts seconds from the start of 1990 with each month taken as 31 days, so one year is
  // 12 * 31 * 24 * 3600 = 32140800. Both endings give the same id for the same time. The rows with
  // -1 break one rule each: a letter among the digits, minute 60, a year before 1990, month 13,
  // day 0, hour 24, more text after the ending, and an empty name.
  struct Case {
    const char* name;
    std::int32_t id;
  } cases[] = {
    {"19900101000000.eml", 0},
    {"19900101000001.emn", 1},
    {"19910101000000.eml", 32140800},
    {"20250102030405.eml", ((((35 * 12 + 0) * 31 + 1) * 24 + 3) * 60 + 4) * 60 + 5},
    {"20250102030405.emn", ((((35 * 12 + 0) * 31 + 1) * 24 + 3) * 60 + 4) * 60 + 5},
    {"2025010203040a.eml", -1},
    {"20250102036005.eml", -1},
    {"19891231235959.eml", -1},
    {"20251301000000.eml", -1},
    {"20250100000000.eml", -1},
    {"20250101240000.eml", -1},
    {"20250102030405.eml.bak", -1},
    {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MailIdFromFileName(c.name), c.id) << c.name;
}

}  // namespace
