// XML-RPC values: reading and writing their markup, typed access, entities, base64, and
// the bounds that keep an answer from the network harmless.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/bluetooth/fuzz/xmlrpc_fuzz_target.h"
#include "net/bluetooth/xmlrpc_value.h"

namespace {

// Reads one value from the start of the text. The value comes back even when reading failed, so a
// caller that cares must pass ok; offset receives where the reader stood at the end.
XmlRpcVariant parsed(const std::string& text, bool* ok = nullptr, std::size_t* offset = nullptr) {
  XmlRpcVariant value;
  std::size_t at = 0;
  bool read = value.fromXml(text, &at);
  if (ok) *ok = read;
  if (offset) *offset = at;
  return value;
}

// One case of the table below. The writer has a single form for each kind while the reader takes
// several, so written is set where the two differ: <int>-3</int> comes back as <i4>-3</i4>.
struct RoundTrip {
  const char* text;
  XmlRpcKind kind;
  const char* written;  // null: written as read
};

}  // namespace

TEST(XmlRpcValue, ReadsEachKindAndWritesItBack) {
  // Beyond plain copies, the cases pin what the writer settles on: an empty number becomes 0,
  // doubles get six decimals, an empty array gains its data element, and struct members come out
  // in name order (b, a is written as a, b).
  const RoundTrip cases[] = {
      {"<value><i4>42</i4></value>", kXmlRpcInt, nullptr},
      {"<value><int/></value>", kXmlRpcInt, "<value><i4>0</i4></value>"},
      {"<value><int>-3</int></value>", kXmlRpcInt, "<value><i4>-3</i4></value>"},
      {"<value><long>-7</long></value>", kXmlRpcLong, nullptr},
      {"<value><boolean>1</boolean></value>", kXmlRpcBoolean, nullptr},
      {"<value><boolean/></value>", kXmlRpcBoolean, "<value><boolean>0</boolean></value>"},
      {"<value><double>1.5</double></value>", kXmlRpcDouble, "<value><double>1.500000</double></value>"},
      {"<value>a&amp;b</value>", kXmlRpcString, nullptr},
      {"<value><string>x&lt;y</string></value>", kXmlRpcString, "<value>x&lt;y</value>"},
      {"<value></value>", kXmlRpcString, nullptr},
      {"<value><string/></value>", kXmlRpcString, "<value></value>"},
      {"<value><dateTime.iso8601>20041231T23:59:58</dateTime.iso8601></value>", kXmlRpcDateTime, nullptr},
      {"<value><base64>YWJj</base64></value>", kXmlRpcBase64, nullptr},
      {"<value><array/></value>", kXmlRpcArray, "<value><array><data></data></array></value>"},
      {"<value><array></array></value>", kXmlRpcArray, "<value><array><data></data></array></value>"},
      {"<value><array><data><value><i4>1</i4></value><value>b</value></data></array></value>", kXmlRpcArray,
       nullptr},
      {"<value><struct><member><name>b</name><value><i4>2</i4></value></member>"
       "<member><name>a</name><value>x</value></member></struct></value>",
       kXmlRpcStruct,
       "<value><struct><member><name>a</name><value>x</value></member>"
       "<member><name>b</name><value><i4>2</i4></value></member></struct></value>"},
  };
  for (const RoundTrip& c : cases) {
    bool ok = false;
    std::size_t offset = 0;
    XmlRpcVariant value = parsed(c.text, &ok, &offset);
    EXPECT_TRUE(ok) << c.text;
    EXPECT_EQ(value.kind(), c.kind) << c.text;
    // The reader must stop exactly behind the closing tag, since a caller goes on reading from
    // this offset.
    EXPECT_EQ(offset, std::string(c.text).size()) << c.text;
    EXPECT_EQ(value.toXml(), c.written ? c.written : c.text);
  }
}

TEST(XmlRpcValue, ReadsTheValuesThemselves) {
  EXPECT_EQ(parsed("<value><i4>42</i4></value>").asInt(), 42);
  EXPECT_EQ(parsed("<value>a&amp;b</value>").asString(), "a&b");
  // An unknown entity and a lone ampersand are no errors; both stay in the string as they were
  // sent.
  EXPECT_EQ(parsed("<value>a&bogus;b&</value>").asString(), "a&bogus;b&");
  XmlRpcDateTime t = parsed("<value><dateTime.iso8601>20041231T23:59:58</dateTime.iso8601></value>").asDateTime();
  // Comparing vectors checks all seven fields at once. The markup has no daylight field, so
  // daylight reads as -1.
  EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.daylight}),
            std::vector<int>({2004, 12, 31, 23, 59, 58, -1}));
  XmlRpcVariant s = parsed(
      "<value><struct><member><name>k</name><value><i4>1</i4></value></member>"
      "<member><name>k</name><value><i4>2</i4></value></member></struct></value>");
  // A repeated name does not add a second member.
  EXPECT_EQ(s.size(), 1u);
  EXPECT_EQ(s["k"].asInt(), 1);  // the first of a name stays
  // An unsigned 32-bit number sent as a long keeps its low 32 bits.
  EXPECT_EQ(parsed("<value><long>4294967295</long></value>").asLong(), -1);
  // Line breaks and blanks inside base64 are skipped: YWJj gives "abc" and ZA== gives "d".
  EXPECT_EQ(parsed("<value><base64>YW\nJj ZA==</base64></value>").asBinary(),
            XmlRpcVariant::Bytes({'a', 'b', 'c', 'd'}));
  // The full group YWJj yields three bytes; the unpadded rest ZA yields nothing, where ZA== above
  // gave a fourth byte.
  EXPECT_TRUE(parsed("<value><base64>YWJjZA</base64></value>").asBinary().size() == 3);  // no "=": no last bytes
}

TEST(XmlRpcValue, RefusesBrokenValuesAndKeepsTheOffset) {
  // The integer cases sit just outside the 32-bit range, 2147483648 being one above the largest
  // and -2147483649 one below the smallest; the twenty-digit number does not fit 64 bits either.
  const char* refused[] = {
      "<value><boolean>2</boolean></value>",
      "<value><boolean>x</boolean></value>",
      "<value><boolean>4294967297</boolean></value>",  // would wrap to 1
      "<value><i4>2147483648</i4></value>",
      "<value><int>-2147483649</int></value>",
      "<value><i4>99999999999999999999</i4></value>",
      "<value><i4>x</i4></value>",
      "<value><array><data/></array></value>",
      "<value><dateTime.iso8601>2004</dateTime.iso8601></value>",
      "<value><frob>1</frob></value>",
      "<value>no end",
      "<value><array><data><value><i4>1</i4></value>",  // the data never closes
  };
  for (const char* text : refused) {
    // Starts as true so that only a reported failure can satisfy the check below.
    bool ok = true;
    std::size_t offset = 99;
    XmlRpcVariant value = parsed(text, &ok, &offset);
    EXPECT_FALSE(ok) << text;
    // A failed read leaves the offset where it began, so the caller's position is not lost.
    EXPECT_EQ(offset, 0u) << text;
  }
  // "<value/>" fails after its tag.
  bool closed = true;
  std::size_t after = 0;
  parsed("<value/>", &closed, &after);
  EXPECT_FALSE(closed);
  // "<value/>" is eight characters long: here the offset has moved past the tag although the read
  // failed, unlike in the refused cases above.
  EXPECT_EQ(after, 8u);
  // A tag of the surrounding element where a value stands reads as the empty kind.
  bool ok = false;
  std::size_t offset = 0;
  XmlRpcVariant empty = parsed("</param>", &ok, &offset);
  EXPECT_TRUE(ok);
  EXPECT_EQ(empty.kind(), kXmlRpcEmpty);
  EXPECT_EQ(offset, 8u);
}

TEST(XmlRpcValue, NestingDeeperThanTheLimitDoesNotRead) {
  // Wraps one integer in the given number of arrays, so the values are nested depth + 1 deep.
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<value><array><data>";
    text += "<value><i4>1</i4></value>";
    for (int i = 0; i < depth; ++i) text += "</data></array></value>";
    return text;
  };
  bool ok = false;
  // kXmlRpcMaxDepth - 1 arrays plus the integer inside make exactly the permitted depth; one more
  // array in the next read puts the integer beyond it.
  parsed(nested(kXmlRpcMaxDepth - 1), &ok);
  EXPECT_TRUE(ok);
  parsed(nested(kXmlRpcMaxDepth), &ok);
  EXPECT_FALSE(ok);
  parsed(nested(100000), &ok);  // would overflow the stack without the limit
  EXPECT_FALSE(ok);
}

// Broken markup megabytes long reads in time linear in its length
// (searches for an end tag that never comes are not repeated for every element); read
// quadratically these would run for hours, and the test's time-out would name it.
TEST(XmlRpcValue, BrokenMarkupMegabytesLongReadsQuickly) {
  const std::size_t kTarget = 4 * 1024 * 1024;
  // Appends the unit until the text reaches 4 MiB. The last unit may run past the target, hence
  // the extra room in the reserve.
  auto repeated = [&](const std::string& head, const std::string& unit) {
    std::string text = head;
    text.reserve(kTarget + unit.size());
    while (text.size() < kTarget) text += unit;
    return text;
  };
  // Each unit opens elements that are never closed, so a reader that looked for the end tag anew
  // at every element would scan the remaining megabytes each time.
  const std::string texts[] = {
      repeated("<value><array><data>", "<value><i4>1</i4>"),  // no element ever ends
      repeated("<value><struct>", "<member>"),                 // no member has a name
      repeated("<value><struct>", "<member><name>n"),          // no name ever ends
  };
  for (const std::string& text : texts) {
    XmlRpcVariant value;
    std::size_t offset = 0;
    // Whether the read succeeds is not checked; what counts is that it returns soon and leaves the
    // offset within the text.
    value.fromXml(text, &offset);
    EXPECT_LE(offset, text.size());
  }
}

TEST(XmlRpcValue, Base64BreaksLinesAfterSeventyTwoCharacters) {
  // 54 bytes are 18 groups of three and fill one line of 18 * 4 = 72 characters. The 55th byte
  // starts a second line and needs padding: a single 'z' encodes as "eg==".
  std::vector<std::uint8_t> bytes(55, 'z');
  std::string written55 = XmlRpcVariant(bytes.data(), 55).toXml();
  std::string line = XmlRpcMarkup::base64Encode(bytes.data(), 54);
  // An ASSERT, because the next check indexes character 72 and must not run on a shorter line.
  ASSERT_EQ(line.size(), 73u);
  EXPECT_EQ(line[72], '\n');
  EXPECT_EQ(XmlRpcMarkup::base64Encode(bytes.data(), 55), line + "eg==");
  // The line break inside the written value must not disturb reading it back.
  EXPECT_EQ(parsed(written55).asBinary(), bytes);
}

TEST(XmlRpcValue, TypedAccessOfTheWrongKindThrows) {
  XmlRpcVariant number(7);
  try {
    number.asString();
    FAIL();
  } catch (const XmlRpcException& e) {
    EXPECT_EQ(e.getMessage(), "type error");
    EXPECT_EQ(e.getCode(), -1);
  }
  // The refused access above has not changed the value or its kind.
  EXPECT_EQ(number.asInt(), 7);
  // The empty kind is not the same as an invalid value: it has a kind of its own and refuses typed
  // access, whereas the default-constructed value below adapts.
  XmlRpcVariant empty = XmlRpcVariant::makeEmpty();
  EXPECT_THROW(empty.asBool(), XmlRpcException);
  XmlRpcVariant invalid;
  EXPECT_EQ(invalid.asString(), "");  // an invalid value takes the kind asked for
  XmlRpcVariant list;
  // Indexing turns the invalid value into an array and grows it to three elements; 0 and 1 are
  // left invalid.
  list[2] = 5;
  EXPECT_EQ(list.size(), 3u);
  EXPECT_FALSE(list.at(0).valid());
  // Invalid elements leave no markup, so three elements are written as one value, and reading this
  // text back would put the 5 at index 0.
  EXPECT_EQ(list.toXml(), "<value><array><data><value><i4>5</i4></value></data></array></value>");
  try {
    // Unlike operator[], at() does not grow the array: index 3 is one past the last element and
    // throws.
    list.at(3);
    FAIL();
  } catch (const XmlRpcException& e) {
    EXPECT_EQ(e.getMessage(), "range error: array index too large");
  }
  try {
    number["x"];
    FAIL();
  } catch (const XmlRpcException& e) {
    EXPECT_EQ(e.getMessage(), "type error: expected a struct");
  }
  // Asking for a member of something that is no struct answers false, while indexing it by name
  // throws.
  EXPECT_FALSE(number.hasMember("x"));
}

TEST(XmlRpcValue, DoublesAreWrittenWithAPointWhateverTheLocale) {
  // Where the locale is not installed, setlocale changes nothing and the checks below run with the
  // locale already in force.
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // where installed, the decimal separator is a comma
  EXPECT_EQ(XmlRpcVariant::makeDouble(2.25).toXml(), "<value><double>2.250000</double></value>");
  EXPECT_DOUBLE_EQ(parsed("<value><double>2.25</double></value>").asDouble(), 2.25);
  // The locale belongs to the whole process, so later tests would inherit it without this reset.
  std::setlocale(LC_ALL, "C");
}

// Mutated values and responses never crash, never read outside the text, and what reads
// writes back to a value of the same shape (the fuzzers run the same checks).
TEST(XmlRpcValue, ReadersSurviveMutatedInput) {
  // Two bare values and two whole HTTP responses. Each mutated text goes to both fuzz targets, so
  // each reader also meets input meant for the other.
  const std::vector<std::string> seeds = {
      "<value><struct><member><name>faultCode</name><value><int>5</int></value></member>"
      "<member><name>faultString</name><value>x</value></member></struct></value>",
      "<value><array><data><value><i4>1</i4></value><value><base64>YWJj</base64></value>"
      "<value><array><data><value><boolean>1</boolean></value></data></array></value></data></array></value>",
      "HTTP/1.1 200 OK\r\nContent-length: 80\r\n\r\n<?xml version=\"1.0\"?><methodResponse><params><param>"
      "<value><double>-1.5</double></value></param></params></methodResponse>",
      "HTTP/1.0 200\n\n<methodResponse><fault><value><struct></struct></value></fault></methodResponse>",
  };
  // A fixed seed makes a failing input come up again on the next run of the same build.
  std::mt19937 random(54);
  for (const std::string& seed : seeds) {
    for (int i = 0; i < 4000; ++i) {
      std::string input = seed;
      int edits = 1 + static_cast<int>(random() % 4);
      // An erase can leave the text empty, and the modulo by input.size() would then divide by
      // zero, so the edits stop there.
      for (int k = 0; k < edits && !input.empty(); ++k) {
        std::size_t at = random() % input.size();
        // The four edits are: overwrite one byte, erase up to eight, repeat a piece of up to 39
        // characters elsewhere, and insert one to three copies of a markup character. Repeating
        // pieces is what can produce doubled or nested elements.
        switch (random() % 4) {
          case 0: input[at] = static_cast<char>(random()); break;
          case 1: input.erase(at, 1 + random() % 8); break;
          case 2: input.insert(at, input.substr(random() % input.size(), random() % 40)); break;
          default: input.insert(at, std::string(1 + random() % 3, "<>/&="[random() % 5])); break;
        }
      }
      fuzzXmlRpcValue(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
      fuzzXmlRpcResponse(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
}
