// Mail files as handsets and mail programs write them, shared by the model and oracle tests.
#pragma once

#include <string>
#include <vector>

namespace pim_test {

// Brace-initialised in mailSamples(): the flag has a default, so a sample that leaves it out gets
// true, and among the samples below just unknown_charset sets it to false.
struct MailSample {
  const char* name;
  std::string bytes;
  // False where the model keeps an encoded word of an unknown charset as written while
  // Python decodes it anyway.
  bool subjectAsPython = true;
};

// These three constants hold the same word: here as Shift_JIS bytes, then as ISO-2022-JP with its
// escape sequences (ESC $ B enters the two-byte set, ESC ( B returns to ASCII), then as an encoded
// word. The base64 text of the last one decodes to exactly the bytes of the second, so they must
// change together.
inline const std::string kNihongoSjis = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語
inline const std::string kNihongoJis = "\x1b$BF|K\\8l\x1b(B";
inline const std::string kNihongoWord = "=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=";

// 300 bytes that begin and end like a JPEG file and hold every byte value.
inline std::string jpegBytes() {
  std::string bytes = "\xff\xd8\xff\xe0";
  // Since 7 is odd, i * 7 modulo 256 takes each byte value once in the first 256 steps; with fewer
  // steps some values would be missing.
  for (int i = 0; i < 292; ++i) bytes += static_cast<char>(i * 7 & 0xFF);
  bytes += "\xff\xd9";
  return bytes;
}

inline std::string base64Lines(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Each pass packs up to three bytes into the low 24 bits of v and writes four characters. The
  // casts to unsigned char keep bytes of 0x80 and above from being sign-extended into the upper
  // bits. The single byte "M" gives v = 0x4D0000 and the text "TQ==".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    // No mask is needed here, because v never exceeds 24 bits and the shift leaves six.
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    // A full line is 76 characters plus CRLF, 78 in all, so the remainder is 76 at sizes 76, 154,
    // 232 and so on. 76 is a multiple of four, so the test after a whole group can't step over it.
    if (text.size() % 78 == 76) text += "\r\n";
  }
  return text + "\r\n";
}

inline std::vector<MailSample> mailSamples() {
  // Adjacent literals are joined before any + is applied, so each + has a std::string on one side.
  // The samples cover a preamble and epilogue around the parts, a soft line break and "=3D" in
  // quoted-printable text, fields folded with blanks and with a tab, charsets that no table knows,
  // and a mail that ends after its last field without the empty line.
  return {
    {"multipart_jpeg",
     "From: \"Taro\" <taro@example.jp>\r\n"
     "To: hanako@example.jp\r\n"
     "Subject: " + kNihongoWord + "\r\n\t" + kNihongoWord + "\r\n"
     "Date: Thu, 2 Jan 2025 03:04:05 +0900\r\n"
     "MIME-Version: 1.0\r\n"
     "Content-Type: multipart/mixed; boundary=\"==b0und4ry==\"\r\n"
     "\r\n"
     "This is a multi-part message in MIME format.\r\n"
     "--==b0und4ry==\r\n"
     "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n"
     "Content-Transfer-Encoding: 7bit\r\n"
     "\r\n" + kNihongoJis + "\r\nline two\r\n"
     "--==b0und4ry==\r\n"
     "Content-Type: image/jpeg; name=\"photo.jpg\"\r\n"
     "Content-Transfer-Encoding: base64\r\n"
     "Content-Disposition: attachment; filename=\"photo.jpg\"\r\n"
     "\r\n" + base64Lines(jpegBytes()) +
     "--==b0und4ry==--\r\n"
     "epilogue\r\n"},
    {"quoted_printable_parts",
     "From: sender@example.com\r\n"
     "To: a@example.com, b@example.com\r\n"
     "Subject: parts\r\n"
     "Date: Fri, 3 Jan 2025 10:00:00 +0000\r\n"
     "MIME-Version: 1.0\r\n"
     "Content-Type: multipart/mixed; boundary=XYZ\r\n"
     "\r\n"
     "--XYZ\r\n"
     "Content-Type: text/plain; charset=iso-8859-1\r\n"
     "Content-Transfer-Encoding: quoted-printable\r\n"
     "\r\n"
     "caf=E9 costs 1=3D1 and this line is long enough that it needs a soft line=\r\n"
     " break to stay short\r\n"
     "--XYZ\r\n"
     "Content-Type: text/plain; charset=x-martian\r\n"
     "Content-Transfer-Encoding: 8bit\r\n"
     "\r\n"
     "\xa4\xa2\xa4\xa4 martian bytes\r\n"
     "--XYZ\r\n"
     "Content-Type: application/octet-stream\r\n"
     "Content-Transfer-Encoding: quoted-printable\r\n"
     "Content-Disposition: attachment; filename=data.bin\r\n"
     "\r\n"
     "=00=01=02=0D=0A=FFabc\r\n"
     "--XYZ--\r\n"},
    {"folded_header",
     "From: Folder <folder@example.com>\r\n"
     "To: one@example.com,\r\n"
     "  two@example.com,\r\n"
     "\tthree@example.com\r\n"
     "Subject: a subject that was folded\r\n"
     " over two lines\r\n"
     "Date: Sat, 4 Jan 2025 12:00:00 +0900\r\n"
     "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
     "Content-Transfer-Encoding: 7bit\r\n"
     "\r\n" + kNihongoJis + "\r\n"},
    {"unknown_charset",
     "From: x@example.com\r\n"
     "To: y@example.com\r\n"
     "Subject: =?x-unknown?B?AAEC?= and text\r\n"
     "Date: Sun, 5 Jan 2025 08:00:00 +0900\r\n"
     "Content-Type: text/plain; charset=x-unknown\r\n"
     "Content-Transfer-Encoding: 8bit\r\n"
     "\r\n"
     "\x80\x81\x82 unknown\r\n",
     false},
    {"without_body",
     "From: z@example.com\r\n"
     "To: w@example.com\r\n"
     "Subject: nothing follows\r\n"
     "Date: Mon, 6 Jan 2025 09:00:00 +0900\r\n"},
  };
}

}  // namespace pim_test
