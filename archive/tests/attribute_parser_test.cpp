/*
 * Checks the attribute parser that descriptors and manifests share, along with its attribute ids
 * and its behaviour when memory runs out. Most inputs go through parse(), which runs the parser on
 * a private copy of the text and flattens the node list into strings, so that a table row can
 * state the whole expected result. The two modes differ mainly in continuation lines and in how a
 * bare CR is treated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/attribute_list.h"

namespace quor {
namespace {

// The flattened result of one parse. The lines keep list order, so a test also sees where a
// repeated name ended up.
struct ParsedAttributes {
  std::int32_t status = 1;
  std::vector<std::string> lines;  // "name=value|id"
};

// Parses a copy of text in a fresh heap context and flattens the result.
ParsedAttributes parse(std::string text, std::int32_t mode) {
  // Shared by all calls; each call builds a new context on it and destroys that context before
  // returning, so nothing carries over.
  static std::vector<std::uint8_t> block(1 << 16);
  ArchiveContext* context = omArchive_createOnHeap(static_cast<std::int32_t>(block.size()), block.data(), nullptr);
  ParsedAttributes parsed;
  AttributeNode* list = omArchive_parseAttributes(context, reinterpret_cast<std::uint8_t*>(text.data()),
                                                  static_cast<std::int32_t>(text.size()), mode, &parsed.status);
  for (AttributeNode* node = list; node != nullptr; node = node->next) {
    // Names and values are copied out by length while the list and text still exist. The strings
    // outlive both.
    parsed.lines.push_back(std::string(node->name, node->nameLength) + "=" + std::string(node->value, node->valueLength) +
                           "|" + std::to_string(node->id));
  }
  omArchive_freeAttributeList(context, list);
  omArchive_destroyContext(context);
  return parsed;
}

// One table row. A refused text expects no lines at all, even when earlier lines were good: "A: 1"
// followed by a line without a colon yields an empty list. An id of -1 marks a name the parser has
// no number for.
struct GrammarCase {
  const char* label;
  std::int32_t mode;
  std::string text;
  std::int32_t status;
  std::vector<std::string> lines;
};

const std::int32_t D = kParseDescriptor;
const std::int32_t M = kParseManifest;
// "é" is C3 A9 and "あ" is E3 81 82 in UTF-8.
const GrammarCase kGrammarCases[] = {
    {"plain lines with CR LF", D, "MIDlet-Name: Game\r\nMIDlet-Vendor: Me\r\n", kJadOk,
     {"MIDlet-Name=Game|2", "MIDlet-Vendor=Me|4"}},
    {"blanks around the value go", D, "MIDlet-Name: \t Game One \t\n", kJadOk, {"MIDlet-Name=Game One|2"}},
    {"empty value", D, "MIDlet-Icon:\n", kJadOk, {"MIDlet-Icon=|8"}},
    {"value keeps later colons", D, "MIDlet-Jar-URL: http://h:80/a.jar\n", kJadOk, {"MIDlet-Jar-URL=http://h:80/a.jar|0"}},
    {"runs of line ends count as one", D, "\n\r\n\nA: 1\n\n\r\nB: 2", kJadOk, {"A=1|-1", "B=2|-1"}},
    {"byte-order mark is skipped", D, "\xEF\xBB\xBF" "A: 1\n", kJadOk, {"A=1|-1"}},
    {"last value wins at the first place", D, "A: 1\nB: 2\nA: 3\n", kJadOk, {"A=3|-1", "B=2|-1"}},
    {"names are case-sensitive", D, "midlet-name: x\nMIDlet-Name: y\n", kJadOk, {"midlet-name=x|-1", "MIDlet-Name=y|2"}},
    {"manifest continuation joins", M, "MIDlet-Description: first\r\n  second\r\n", kJadOk,
     {"MIDlet-Description=first second|7"}},
    {"manifest continuation inside a two-byte character", M, "A: caf\xC3\r\n \xA9!\r\n", kJadOk, {"A=caf\xC3\xA9!|-1"}},
    {"manifest continuation inside a three-byte character", M, "A: \xE3\x81\n \x82\n", kJadOk, {"A=\xE3\x81\x82|-1"}},
    {"descriptor refuses the same layout", D, "A: caf\xC3\r\n \xA9!\r\n", kJadSyntaxError, {}},
    {"descriptor continuation line is a bad name", D, "A: first\n second\n", kJadSyntaxError, {}},
    {"manifest continuation after an empty line is a new line", M, "A: 1\n\n B: 2\n", kJadSyntaxError, {}},
    {"bare CR in a descriptor", D, "A: 1\rB: 2\r", kJadSyntaxError, {}},
    {"bare CR in a manifest ends lines", M, "A: 1\rB: 2\r", kJadOk, {"A=1|-1", "B=2|-1"}},
    {"CR at the end of a descriptor", D, "A: 1\r", kJadOk, {"A=1|-1"}},
    {"tab inside a value", D, "A: x\ty\n", kJadOk, {"A=x\ty|-1"}},
    {"control byte", D, "A: x\x01y\n", kJadSyntaxError, {}},
    {"DEL byte", M, "A: x\x7Fy\n", kJadSyntaxError, {}},
    {"NUL byte", D, std::string("A: x\0y\n", 7), kJadSyntaxError, {}},
    {"stray continuation byte", D, "A: \x80\n", kJadSyntaxError, {}},
    {"four-byte sequence refused", D, "A: \xF0\x9F\x98\x80\n", kJadSyntaxError, {}},
    {"sequence cut by the end", D, "A: \xE3\x81", kJadSyntaxError, {}},
    {"bad continuation byte", D, "A: \xC3(\n", kJadSyntaxError, {}},
    {"line without colon", D, "A: 1\nnothing here\n", kJadSyntaxError, {}},
    {"line starting with a colon", D, ": value\n", kJadSyntaxError, {}},
    {"space in the name", D, "MIDlet Name: x\n", kJadSyntaxError, {}},
    {"slash in the name", D, "a/b: x\n", kJadSyntaxError, {}},
    {"equals sign in the name", D, "a=b: x\n", kJadSyntaxError, {}},
    {"brace in the name", M, "a}: x\n", kJadSyntaxError, {}},
    {"UTF-8 in the name is allowed", D, "n\xC3\xA9: x\n", kJadOk, {"n\xC3\xA9=x|-1"}},
    {"empty text", D, "", kJadOk, {}},
};

// In a continuation just the first blank is dropped: "first", then a line of two blanks and
// "second", joins to "first second". Joining comes before the UTF-8 check, which is why a
// character split across lines passes in a manifest and fails in a descriptor.
TEST(AttributeParserTest, DescriptorAndManifestGrammar) {
  for (const GrammarCase& c : kGrammarCases) {
    SCOPED_TRACE(c.label);
    ParsedAttributes parsed = parse(c.text, c.mode);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.lines, c.lines);
  }
}

TEST(AttributeParserTest, SeventyTwoByteManifestLineContinuedMidCharacter) {
  // The name, colon and blank take 20 bytes and the letters 51. The lead byte E3 is then the 72nd,
  // the longest line the manifest format allows, and its two remaining bytes arrive on the
  // continuation line.
  std::string head = "MIDlet-Description: " + std::string(51, 'a');  // 71 bytes, then the lead byte
  ASSERT_EQ(head.size(), 71u);
  ParsedAttributes parsed = parse(head + "\xE3\r\n \x81\x82 end\r\n", M);
  ASSERT_EQ(parsed.status, kJadOk);
  EXPECT_EQ(parsed.lines, std::vector<std::string>{"MIDlet-Description=" + std::string(51, 'a') + "\xE3\x81\x82 end|7"});
}

struct IdCase {
  const char* name;
  std::int32_t id;
};

// Numbered names share one id per family, 1000 for MIDlet-n and 1001 for MIDlet-Push-n. The number
// must be positive, fit its integer type and end the name; a plus sign is accepted. Zero, a
// negative number, trailing text or 99999999999 gives -1.
TEST(AttributeParserTest, AttributeIds) {
  const IdCase cases[] = {
      {"MIDlet-Jar-URL", 0},        {"MIDlet-Jar-RSA-SHA1", 16}, {"MicroEdition-Configuration", 6},
      {"MIDlet-Delete-Confirm", 15}, {"midlet-name", -1},        {"MIDlet-1", 1000},
      {"MIDlet-+12", 1000},          {"MIDlet-0", -1},           {"MIDlet--1", -1},
      {"MIDlet-", -1},               {"MIDlet-1x", -1},          {"MIDlet-99999999999", -1},
      {"MIDlet-Push-1", 1001},       {"MIDlet-Push-0", -1},      {"MIDlet-Push-", -1},
      {"MIDlet-Push-x", -1},         {"MIDlet-Name-2", -1},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(omArchive_attributeIdOf(c.name, static_cast<std::int32_t>(std::string(c.name).size())), c.id);
  }
}

TEST(AttributeParserTest, RunningOutOfNodesFreesTheListAndReportsNoMemory) {
  // Room for the context and a few nodes, far short of the 100 that the text below asks for.
  std::vector<std::uint8_t> block(600);
  ArchiveContext* context = omArchive_createOnHeap(600, block.data(), nullptr);
  ASSERT_NE(context, nullptr);
  std::string text;
  // The names must differ, since a repeated name replaces the value of its existing node and would
  // use no further memory.
  for (int i = 0; i < 100; ++i) text += "K" + std::to_string(i) + ": v\n";
  std::int32_t status = 0;
  EXPECT_EQ(omArchive_parseAttributes(context, reinterpret_cast<std::uint8_t*>(text.data()),
                                      static_cast<std::int32_t>(text.size()), D, &status),
            nullptr);
  EXPECT_EQ(status, kJadNoMemory);
  // Everything was returned: the same number of nodes fits again.
  std::string small = "A: 1\nB: 2\n";
  // These two nodes fit only if the failed parse gave its partial list back to the heap.
  AttributeNode* list = omArchive_parseAttributes(context, reinterpret_cast<std::uint8_t*>(small.data()),
                                                  static_cast<std::int32_t>(small.size()), D, &status);
  EXPECT_EQ(status, kJadOk);
  EXPECT_NE(list, nullptr);
  omArchive_freeAttributeList(context, list);
  omArchive_destroyContext(context);
}

}  // namespace
}  // namespace quor
