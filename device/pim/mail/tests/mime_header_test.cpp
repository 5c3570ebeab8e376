// Header fields, encoded words, the header list and the mail header's accessors.
#include <gtest/gtest.h>

#include "device/pim/mail/mail_header.h"
#include "input_streams.h"
#include "output_streams.h"

namespace {

using namespace pim;

const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語 in Shift_JIS
const std::string kNihongoWord = "=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=";

// Parses one line into a fresh field, so no state passes from one table row to the next.
std::string valueOf(const std::string& line) {
  CMimeHeaderField field;
  field.Parse(line);
  return field.GetValue();
}

TEST(HeaderField, ParsesNameAndValue) {
  CMimeHeaderField field;
  // Blanks around the name and before the value are dropped, but the trailing blank of the value
  // stays, and the raw line is kept untouched.
  field.Parse("  Subject :   hello world ");
  EXPECT_EQ(field.GetName(), "Subject");
  EXPECT_EQ(field.GetValue(), "hello world ");
  EXPECT_EQ(field.GetRawLine(), "  Subject :   hello world ");
  CMimeHeaderField noColon;
  // Without a colon the whole text becomes the value and the name stays empty.
  noColon.Parse("just text");
  EXPECT_EQ(noColon.GetName(), "");
  EXPECT_EQ(noColon.GetValue(), "just text");
}

// Encoded words come out as Shift_JIS. Blanks between two encoded words vanish, while blanks
// between a word and plain text stay. The charset and the encoding letter may be in lower case. A
// word in UTF-8, with an unknown encoding letter, with bad base64 or without its end stays exactly
// as written.
TEST(HeaderField, EncodedWordTable) {
  struct Case {
    std::string line;
    std::string value;
  } cases[] = {
    {"Subject: " + kNihongoWord, kNihongo},
    {"Subject: Re: " + kNihongoWord + " ok", "Re: " + kNihongo + " ok"},
    {"Subject: " + kNihongoWord + "\t " + kNihongoWord, kNihongo + kNihongo},
    {"Subject: why? " + kNihongoWord, "why? " + kNihongo},
    {"Subject: =?iso-2022-jp?q?=1B$BF|K\\8l=1B(B?=", kNihongo},
    {"Subject: =?UTF-8?B?5pel5pys?=", "=?UTF-8?B?5pel5pys?="},
    {"Subject: =?ISO-2022-JP?X?abc?=", "=?ISO-2022-JP?X?abc?="},
    {"Subject: =?ISO-2022-JP?B?!!!!?=", "=?ISO-2022-JP?B?!!!!?="},
    {"Subject: a =? b", "a =? b"},
    {"Subject: =?a?b?c? d", "=?a?b?c? d"},
  };
  // The line is added to the failure message, since the loop would otherwise not show which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(valueOf(c.line), c.value) << c.line;
}

TEST(HeaderList, ParsesFoldedLinesAndStopsAtTheEmptyLine) {
  // Line ends are mixed on purpose: the To field ends in a bare LF while the others end in CRLF,
  // and one fold starts with a tab, the other with a space.
  const std::string mail = "Subject: " + kNihongoWord + "\r\n\t" + kNihongoWord +
                           "\r\nTo: a@b,\r\n c@d\nX-Priority: 1\r\n\r\nbody";
  CMailHeader header;
  // Parse returns the offset just past the empty line, so substr from there is the body.
  const std::size_t body = header.Parse(mail);
  EXPECT_EQ(mail.substr(body), "body");
  // The fold lies between two encoded words, so nothing of it is left in the value. In the To
  // field below, the line break goes but the space after it stays, which gives "a@b, c@d".
  EXPECT_EQ(header.GetSubject(), kNihongo + kNihongo);
  EXPECT_EQ(header.GetValue(kHeaderTo), "a@b, c@d");
  EXPECT_EQ(header.GetPriority(), 1);
  // The field was written as "X-Priority", so this also checks that lookup by name ignores case.
  ASSERT_NE(header.Find("x-priority"), nullptr);
  EXPECT_EQ(header.Find(18), nullptr);
}

TEST(HeaderList, StreamIsLeftAtTheBody) {
  const std::string mail = "A: 1\r\nB: 2\r\n\r\nthe body";
  CMemoryInputStream in = CMemoryInputStream::FromString(mail);
  CMimeHeaderList list;
  list.Parse(in);
  EXPECT_EQ(list.GetCount(), 2u);
  // Two fields of six bytes each and the empty line of two put the body at offset 14. A reader
  // that buffered ahead without going back would leave the stream further on.
  EXPECT_EQ(in.Tell(), static_cast<std::int64_t>(mail.find("the")));
}

TEST(HeaderList, WrittenFieldsReadBackEqual) {
  CMailHeader header;
  // The value mixes the cases that are hard to write: two-byte text, an 80-character run without a
  // blank, plain text whose blanks must survive, and two-byte text again. The test compares what
  // is read back and leaves the written form open.
  header.Add(kHeaderSubject, "Re: " + kNihongo + std::string(80, 'x') + " tail " + kNihongo + kNihongo);
  header.Add(kHeaderTo, "\"Taro\" <taro@example.com>, hanako@example.com");
  CMemoryOutputStream out;
  header.Write(out);
  std::string written;
  out.ToString(written);
  CMailHeader back;
  // The empty line that ends a header is appended here before the text is parsed again.
  back.Parse(written + "\r\n");
  EXPECT_EQ(back.GetSubject(), header.GetSubject());
  EXPECT_EQ(back.GetValue(kHeaderTo), header.GetValue(kHeaderTo));
}

TEST(HeaderList, RemoveAndAdd) {
  CMailHeader header;
  header.Add(kHeaderCc, "a");
  header.Add(kHeaderTo, "b");
  header.Add(kHeaderCc, "c");
  // One call removes both Cc fields, which is why the second call finds nothing and the count
  // drops from three to one.
  EXPECT_TRUE(header.Remove(kHeaderCc));
  EXPECT_FALSE(header.Remove(kHeaderCc));
  EXPECT_EQ(header.GetCount(), 1u);
  // A null field is ignored and doesn't count.
  header.Add(nullptr);
  EXPECT_EQ(header.GetCount(), 1u);
  // An id of 40 still yields a field, but one with an empty name.
  EXPECT_EQ(header.Add(40, "x")->GetName(), "");
}

TEST(MailHeader, FlagsAndStatuses) {
  CMailHeader header;
  // With no fields at all, the priority reads as 2 and the date as -1.
  EXPECT_EQ(header.GetPriority(), 2);
  EXPECT_EQ(header.GetDate(), -1);
  // The setters return whether the stored value changed: 0 on a fresh header and a repeated 3 both
  // give false. 6 is refused as well.
  EXPECT_FALSE(header.SetSendStatus(0));
  EXPECT_TRUE(header.SetSendStatus(3));
  EXPECT_EQ(header.GetSendStatus(), 3);
  EXPECT_FALSE(header.SetSendStatus(3));
  EXPECT_FALSE(header.SetSendStatus(6));
  EXPECT_FALSE(header.SetRemainder(0));
  EXPECT_TRUE(header.SetRemainder(1));
  EXPECT_TRUE(header.IsRemainder());
  EXPECT_FALSE(header.SetRemainder(1));
  EXPECT_TRUE(header.SetRemainder(0));
  EXPECT_FALSE(header.IsRemainder());
  header.Add(kHeaderOmbrelContentType, "SMS");
  header.Add(kHeaderDispositionNotification, "1");
  header.Add(kHeaderDate, "Thu, 2 Jan 2025 03:04:05 +0900");
  EXPECT_TRUE(header.IsShortMessage());
  EXPECT_TRUE(header.IsNoticeRequested());
  // 03:04:05 at +0900 is 18:04:05 UTC on the day before: 1735689600 for the start of 1 January
  // 2025 plus 65045 seconds.
  EXPECT_EQ(header.GetDate(), 1735754645);
}

struct Collected {
  int count;
  std::vector<std::string> addresses;
  std::vector<std::string> names;
};

// Turns the stream of counted strings back into a vector. The loop needs four bytes left before it
// reads again, so an empty list gives an empty vector.
std::vector<std::string> stringsOf(CStringListStream& stream) {
  CMemoryInputStream in = CMemoryInputStream::FromOutputStream(stream);
  std::vector<std::string> strings;
  while (in.Remaining() >= 4) strings.push_back(in.ReadCountedString());
  return strings;
}

// Both lists are taken from a single call, so addresses[i] and names[i] belong to the same
// mailbox.
Collected collect(const CMailHeader& header, int kind) {
  CStringListStream addresses(0), names(0);
  Collected c;
  c.count = header.CollectAddresses(kind, addresses, &names);
  c.addresses = stringsOf(addresses);
  c.names = stringsOf(names);
  return c;
}

TEST(MailHeader, AddressCollection) {
  CMailHeader header;
  const std::string two = "Taro <taro@a.jp>, \"Hanako, H\" <hanako@b.jp>";
  header.Add(kHeaderFrom, two);
  header.Add(kHeaderTo, two + ", bare@c.jp");
  header.Add(kHeaderCc, "x@y (comment, with comma), z@w");
  Collected from = collect(header, kAddressFrom);
  // From yields just its first mailbox, although the field holds two.
  EXPECT_EQ(from.count, 1);
  EXPECT_EQ(from.addresses, (std::vector<std::string>{"<taro@a.jp>"}));
  EXPECT_EQ(from.names, (std::vector<std::string>{"Taro"}));
  Collected to = collect(header, kAddressTo);
  EXPECT_EQ(to.addresses, (std::vector<std::string>{"<taro@a.jp>", "<hanako@b.jp>", "bare@c.jp"}));
  // The comma inside the quotes doesn't split the mailbox, and the quotes stay in the name. The
  // bare address gets a tab as its name, which keeps the two lists the same length.
  EXPECT_EQ(to.names, (std::vector<std::string>{"Taro", "\"Hanako, H\"", "\t"}));
  Collected cc = collect(header, kAddressCc);
  // A comma inside a parenthesised comment doesn't split either.
  EXPECT_EQ(cc.addresses, (std::vector<std::string>{"x@y (comment, with comma)", "z@w"}));
  Collected replyTo = collect(header, kAddressReplyTo);
  // The header has no Reply-To field, so the sender's address is given instead.
  EXPECT_EQ(replyTo.addresses, (std::vector<std::string>{"<taro@a.jp>"}));
  EXPECT_EQ(collect(header, 3).count, 0);
  header.Add(kHeaderOmbrelContentType, "sms");
  // For a short message the same header gives one To address instead of three, and no Cc address.
  EXPECT_EQ(collect(header, kAddressTo).count, 1);
  EXPECT_EQ(collect(header, kAddressCc).count, 0);
}

TEST(MailHeader, AddressesInUtf16Units) {
  CMailHeader header;
  header.Add(kHeaderFrom, kNihongo + " <taro@a.jp>");
  header.Add(kHeaderTo, "x@y, " + kNihongo + " <z@w>");
  int addressSize = -1, nameSize = -1;
  header.GetSenderSizes(&addressSize, 0, &nameSize, 0);
  EXPECT_EQ(addressSize, 12);
  EXPECT_EQ(nameSize, 4);
  std::uint16_t address[16], name[8];
  int written = 0, nameWritten = 0;
  ASSERT_TRUE(header.GetSender(address, 16, 0, &written, name, 8, 0, &nameWritten));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(address)), u"<taro@a.jp>");
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"日本語");
  // A null name buffer with a capacity of 8 is refused.
  EXPECT_FALSE(header.GetSender(address, 16, 0, &written, nullptr, 8, 0, &nameWritten));
  int replyTo = 0;
  // The limit of 5 cuts the address to five units, and the closing zero makes six. The limit of 0
  // in the calls above cuts nothing.
  header.GetReplyToSize(&replyTo, 5);
  EXPECT_EQ(replyTo, 6);
  int budget = 100, total = 0, nameTotal = 0, count = 0;
  header.GetAddressListSizes(kAddressTo, &budget, &total, 0, &nameTotal, 0, &count);
  EXPECT_EQ(count, 2);
  // Each address ends in a zero and one more zero closes the list: "x@y" takes 4, "<z@w>" takes 6,
  // plus 1. The names add up likewise, with the tab taking 2.
  EXPECT_EQ(total, 4 + 6 + 1);
  EXPECT_EQ(nameTotal, 2 + 4 + 1);
  std::uint16_t list[16], names[16];
  int listCount = 0, nameCount = 0;
  ASSERT_TRUE(header.GetAddressList(kAddressTo, 2, list, 16, 0, &listCount, names, 16, 0, &nameCount));
  // The lengths are given explicitly, because building a string from the pointer alone would stop
  // at the first inner zero.
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(list), 11), std::u16string(u"x@y\0<z@w>\0\0", 11));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(names), 7), std::u16string(u"\t\0日本語\0\0", 7));
  // Asking for three addresses when there are two fails, and so does a buffer of 6 units for a
  // list that needs 11.
  EXPECT_FALSE(header.GetAddressList(kAddressTo, 3, list, 16, 0, &listCount, nullptr, 0, 0, &nameCount));
  EXPECT_FALSE(header.GetAddressList(kAddressTo, 2, list, 6, 0, &listCount, nullptr, 0, 0, &nameCount));
  // A budget of 4 has room for "x@y" and its zero, so the count stops at one.
  int small = 4;
  header.GetAddressListSizes(kAddressTo, &small, &total, 0, &nameTotal, 0, &count);
  EXPECT_EQ(count, 1);
}

}  // namespace
