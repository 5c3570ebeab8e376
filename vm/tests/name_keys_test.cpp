// The key scheme: hashing, bucket keys, field type keys, compressed signatures,
// descriptor conversions, class-file name checks and both UTF-8 codecs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vm/rom/modified_utf8.h"
#include "vm/rom/name_keys.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Gives each test fresh VM data and a small new heap, but no running thread. Fatal errors are
// turned into text that the tests compare.
class NameTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetVmDataSections();
    test::startFreshHeap(256 * 1024);
    setVmAlertSink(test::captureAlert);
    // The captured text is shared by all tests that use this sink, so anything left from an
    // earlier one is dropped.
    test::capturedAlerts().clear();
  }
  void TearDown() override { setVmAlertSink(nullptr); }

  // A private, empty name table in permanent space.
  NameTable* emptyNameTable() {
    // Only bucketCount is set. The other words have to be zero already, since a lookup takes a
    // zero bucket as an empty chain and the count has to start at 0.
    auto* t = reinterpret_cast<NameTable*>(allocPermanent(NameTable::wordsFor(kNameTableBuckets)));
    t->bucketCount = kNameTableBuckets;
    return t;
  }
};

// Two strings of one bucket: "a" + k*256 has the same hash bucket? Find them by search.
std::pair<std::string, std::string> twoNamesInOneBucket() {
  std::string first = "n0";
  std::uint32_t bucket = bucketOf(nameHash(first.data(), 2), 256);
  // Tries n1, n2 and so on until one falls into the bucket of n0. The loop has no limit because
  // names never run out and there are just 256 buckets; starting at 1 keeps the two names
  // different.
  for (int i = 1;; ++i) {
    std::string other = "n" + std::to_string(i);
    if (bucketOf(nameHash(other.data(), static_cast<std::uint32_t>(other.size())), 256) == bucket) return {first, other};
  }
}

TEST(NameHash, SignedBytesTimes37) {
  EXPECT_EQ(nameHash("", 0), 0);
  EXPECT_EQ(nameHash("A", 1), 65);
  // Each step multiplies the hash so far by 37 and adds the next byte: "AB" gives 65 * 37 + 66 =
  // 2471.
  EXPECT_EQ(nameHash("AB", 2), 65 * 37 + 66);
  // Bytes above 0x7F count as negative.
  EXPECT_EQ(nameHash("\xC3", 1), -61);
  // A class hash is the hash of the simple name plus three times that of the package plus 37. The
  // sum is done in unsigned arithmetic because it may wrap, which is undefined for signed numbers.
  EXPECT_EQ(classHash("java/lang", 9, true, "Object", 6),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(nameHash("Object", 6)) +
                                      3u * static_cast<std::uint32_t>(nameHash("java/lang", 9)) + 37u));
  // Without a package its term drops out, but the 37 stays.
  EXPECT_EQ(classHash(nullptr, 0, false, "Main", 4), nameHash("Main", 4) + 37);
}

TEST_F(NameTableTest, CollidingNamesGetBucketPlus256ThenPlus512) {
  NameTable* table = emptyNameTable();
  auto [first, second] = twoNamesInOneBucket();
  std::uint32_t b = bucketOf(nameHash(first.data(), static_cast<std::uint32_t>(first.size())), 256);
  NameEntry* a = nameTableLookupOrAdd(table, first.data(), static_cast<std::uint32_t>(first.size()));
  NameEntry* c = nameTableLookupOrAdd(table, second.data(), static_cast<std::uint32_t>(second.size()));
  // The key is the bucket number plus 256 for each name in that bucket so far. The key modulo 256
  // therefore leads back to the chain to search.
  EXPECT_EQ(a->key, b + 256);
  EXPECT_EQ(c->key, b + 512);
  EXPECT_EQ(table->count, 2u);
  // Asking for a known name returns the same entry and uses up no new key.
  EXPECT_EQ(nameTableLookupOrAdd(table, first.data(), static_cast<std::uint32_t>(first.size())), a);
  std::uint32_t length = 0;
  EXPECT_EQ(std::string(nameTableKeyToName(table, a->key, &length)), first);
  EXPECT_EQ(length, first.size());
  // The length pointer may be null when the caller doesn't need the length.
  EXPECT_EQ(std::string(nameTableKeyToName(table, c->key, nullptr)), second);
  // This would be the third key of the bucket. It was never given out, so there is no name for it.
  EXPECT_EQ(nameTableKeyToName(table, b + 768, nullptr), nullptr);
}

TEST_F(NameTableTest, RunTimeNamesContinueTheRomBucketSequence) {
  const char* name = "a name no library class uses";
  std::uint32_t b = bucketOf(nameHash(name, static_cast<std::uint32_t>(std::strlen(name))), 256);
  // The head of a chain is its newest entry and has the highest key, so the next key is 256 more.
  // For an empty bucket the count starts from b itself, which makes the first key b + 256.
  std::uint32_t headKey = vmNameTable()->buckets[b] ? fromVmWord<NameEntry>(vmNameTable()->buckets[b])->key : b;
  NameEntry* e = lookupOrAddNameC(name);
  EXPECT_EQ(e->key, headKey + 256);
  EXPECT_EQ(e->key % 256, b);
  // The new entry lies in the heap, while its key goes on from those of the ROM entries in the
  // same chain.
  EXPECT_TRUE(isInHeapBlock(e));
}

struct KeyCase {
  const char* descriptor;
  std::uint32_t key;
};

TEST_F(NameTableTest, FieldTypeKeys) {
  // The top three bits of a key hold the number of dimensions and the low 13 bits the element
  // type. So "[[I" is 2 << 13 = 0x4000 plus 0x49, and six dimensions give 6 << 13 = 0xC000 plus
  // 0x49.
  const KeyCase cases[] = {
      {"I", 'I'}, {"J", 'J'}, {"[[I", 0x4049}, {"[[[[[[I", 0xC049}, {"[[B", 0x4042}, {"[Z", 0x205A},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(fieldDescriptorToKey(c.descriptor, 0, static_cast<std::uint32_t>(std::strlen(c.descriptor))), c.key)
        << c.descriptor;
  }
  // The key of a class type is that of its class record. One dimension adds 1 << 13 = 0x2000, as
  // it does for a primitive type.
  std::uint16_t string = fieldDescriptorToKey("Ljava/lang/String;", 0, 18);
  EXPECT_EQ(classByKey(string), findClassRecordByName("java/lang/String", 16));
  EXPECT_EQ(fieldDescriptorToKey("[Ljava/lang/String;", 0, 19), 0x2000 | string);
}

TEST_F(NameTableTest, SevenDimensionsNameTheirOwnArrayClass) {
  // Seven in the depth bits is not a plain depth but marks an array class with a key of its own,
  // from 0xE000 up. Six is therefore the deepest array that a key can spell out.
  std::uint16_t key = fieldDescriptorToKey("[[[[[[[I", 0, 8);
  EXPECT_GE(key, 0xE000);
  ClassRecord* array = classByKey(key);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->key, key);
  // The bucket depends on the low 13 bits alone, so a class and the arrays over it share a chain.
  EXPECT_EQ(classKeyBucket(key, 32), classKeyBucket(key & 0x1FFF, 32));
  char name[32];
  getClassNameBuffer(array, name, sizeof name);
  EXPECT_STREQ(name, "[[[[[[[I");
  // Its element is the six-dimensional array, keyed by depth.
  EXPECT_EQ(fromVmWord<ClassRecord>(asArrayClass(array)->element)->key, 0xC049);
}

TEST(CompressedSignature, ReadsTheExample) {
  // The first byte is the parameter count, 3. A byte below 'A' starts a two-byte key, so 0x01 0x19
  // is 0x0119 and 0x01 0x57 is 0x0157, while the letters 0x49 and 0x56 are complete keys. The call
  // gives 4, for three parameters and the return type.
  const std::uint8_t bytes[] = {0x03, 0x01, 0x19, 0x49, 0x01, 0x57, 0x56};
  std::uint16_t keys[8];
  ASSERT_EQ(expandMethodSignature(bytes, sizeof bytes, keys, 8), 4);
  EXPECT_EQ(keys[0], 0x0119);
  EXPECT_EQ(keys[1], 'I');
  EXPECT_EQ(keys[2], 0x0157);
  EXPECT_EQ(keys[3], 'V');
}

// Stands in for the class table so that the compressor can be tested without a VM. Class A gets
// 0x0142, other names 0x0119, and arrays too deep for the depth bits 0xE123.
class FixedKeys : public TypeKeyResolver {
 public:
  std::uint32_t classKey(std::string_view name) override { return name == "A" ? 0x0142 : 0x0119; }
  std::uint32_t deepArrayKey(std::string_view) override { return 0xE123; }
};

TEST(CompressedSignature, EscapesHighBytesThatLookLikeLetters) {
  FixedKeys keys;
  std::uint8_t out[64];
  std::uint32_t length = 0;
  // A two-dimensional array of the class with key 0x142 is 0x4142: its high byte 'A' needs the escape.
  ASSERT_TRUE(compressMethodSignature("([[LA;)V", 8, keys, out, sizeof out, &length));
  // The leading 1 is the parameter count. Without the 'L' before it, 0x41 would be read back as a
  // one-letter type and the rest of the signature would shift.
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + length), (std::vector<std::uint8_t>{1, 'L', 0x41, 0x42, 'V'}));
  // "[[B" is 0x4042: 0x40 is below 'A', so no escape.
  ASSERT_TRUE(compressMethodSignature("([[B)I", 6, keys, out, sizeof out, &length));
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + length), (std::vector<std::uint8_t>{1, 0x40, 0x42, 'I'}));
  std::uint16_t back[4];
  // One parameter and the return type make two keys.
  ASSERT_EQ(expandMethodSignature(out, length, back, 4), 2);
  EXPECT_EQ(back[0], 0x4042);
}

TEST(CompressedSignature, RejectsMalformedDescriptors) {
  FixedKeys keys;
  std::uint8_t out[64];
  std::uint32_t length = 0;
  // In turn: text after the return type, no closing bracket, no opening bracket, void as a
  // parameter, an empty class name, no return type, and a letter that is no type.
  for (const char* bad : {"()VI", "(I", "I)V", "(V)V", "(L;)V", "()", "(Q)V"}) {
    EXPECT_FALSE(compressMethodSignature(bad, static_cast<std::uint32_t>(std::strlen(bad)), keys, out, sizeof out, &length))
        << bad;
  }
}

TEST_F(NameTableTest, TrailingBytesAreABadMethodSignature) {
  // A fatal error leaves the VM through the exit frame, so runInExitFrame can give its code back
  // and the test goes on.
  int code = runInExitFrame([] { methodDescriptorToKey("()VV", 0, 4); });
  EXPECT_EQ(code, kFatalExitCode);
  EXPECT_EQ(test::capturedAlerts(), "ALERT: java/lang/ClassFormatError: Bad method signature.\n");
}

TEST_F(NameTableTest, SignaturesRoundTripThroughKeys) {
  // Between them these cover an empty parameter list, primitive types, class types, and arrays as
  // parameter and as result.
  const char* descriptors[] = {"()V", "(I[JLjava/lang/String;)[[I", "([Ljava/lang/Object;ZD)Ljava/lang/Object;"};
  for (const char* d : descriptors) {
    std::uint16_t key = methodDescriptorToKey(d, 0, static_cast<std::uint32_t>(std::strlen(d)));
    char buffer[128];
    change_Key_to_MethodSignature_inBuffer(key, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, d);
  }
  char buffer[64];
  // The returned pointer is at the closing zero, so a caller can append there.
  // "[Ljava/lang/String;" has 19 characters, hence the difference below.
  char* end = change_Key_to_FieldSignature_inBuffer(fieldDescriptorToKey("[Ljava/lang/String;", 0, 19), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "[Ljava/lang/String;");
  EXPECT_EQ(*end, 0);
  EXPECT_EQ(end - buffer, 19);
}

TEST_F(NameTableTest, SignatureBufferLimitsAreFatal) {
  char buffer[8];
  // A size of 0 has no room even for the closing zero and is refused at the start. The third call
  // begins normally and fails when the 18 characters don't fit into 8 bytes, which gives a
  // different message.
  EXPECT_EQ(runInExitFrame([&] { change_Key_to_FieldSignature_inBuffer('I', buffer, 0); }), kFatalExitCode);
  EXPECT_EQ(runInExitFrame([&] { change_Key_to_MethodSignature_inBuffer(0, buffer, 0); }), kFatalExitCode);
  std::uint16_t string = fieldDescriptorToKey("Ljava/lang/String;", 0, 18);
  EXPECT_EQ(runInExitFrame([&] { change_Key_to_FieldSignature_inBuffer(string, buffer, sizeof buffer); }), kFatalExitCode);
  EXPECT_EQ(test::capturedAlerts(),
            "ALERT: change_Key_to_FieldSignature_inBuffer: buffer length is too short\n"
            "ALERT: change_Key_to_MethodSignature_inBuffer: buffer length is too short\n"
            "ALERT: buffer over flow\n");
}

TEST_F(NameTableTest, NameAndTypeKeysCombineNameAndDescriptor) {
  std::uint32_t key = nameAndTypeKeyOf("main", "([Ljava/lang/String;)V");
  // The key built here from text must equal the one the VM stored for main; otherwise a lookup by
  // that key would miss.
  EXPECT_EQ(key, wellKnownClasses()->mainNameType);
  EXPECT_EQ(nameAndTypeKeyOf("<init>", "()V"), wellKnownClasses()->initNameType);
  std::uint32_t field = nameAndTypeKeyOf("count", "I");
  // The type key is in the upper 16 bits, so the type can be read without looking up the name.
  EXPECT_EQ(field >> 16, 'I');
}

struct NameCase {
  const char* name;
  int kind;
  bool valid;
};

TEST(ClassFileNames, ValidityTable) {
  // The two names in angle brackets are valid for methods alone. A slash is allowed in a class
  // name, but only between parts that are not empty, and a digit may not come first. An array
  // descriptor counts as a class name if it is complete: "[V", "[I;" and "[" are not.
  const NameCase cases[] = {
      {"<init>", NAME_METHOD, true},   {"<clinit>", NAME_METHOD, true}, {"<init>", NAME_FIELD, false},
      {"<init>", NAME_CLASS, false},   {"<other>", NAME_METHOD, false}, {"", NAME_FIELD, false},
      {"a//b", NAME_CLASS, false},     {"a/b", NAME_CLASS, true},       {"/a", NAME_CLASS, false},
      {"a/b", NAME_FIELD, false},      {"1abc", NAME_FIELD, false},     {"a1", NAME_FIELD, true},
      {"_$x", NAME_METHOD, true},      {"\xE3\x81\x82", NAME_CLASS, true}, {"a-b", NAME_FIELD, false},
      {"[I", NAME_CLASS, true},        {"[V", NAME_CLASS, false},       {"[Ljava/lang/String;", NAME_CLASS, true},
      {"[Ljava//String;", NAME_CLASS, false}, {"[I;", NAME_CLASS, false}, {"[", NAME_CLASS, false},
  };
  for (const NameCase& c : cases) EXPECT_EQ(isValidClassFileName(c.name, c.kind), c.valid) << c.name << " kind " << c.kind;
  // The limit is 255 dimensions: 256 brackets fail, and with one removed by substr(1) the same
  // name passes.
  std::string deep(256, '[');
  EXPECT_FALSE(isValidClassFileName((deep + "I").c_str(), NAME_CLASS));
  EXPECT_TRUE(isValidClassFileName((deep.substr(1) + "I").c_str(), NAME_CLASS));
}

TEST(ModifiedUtf8, EncodesNulAsTwoBytesAndStopsBeforeOverflow) {
  const std::uint16_t nul[] = {0};
  char out[8];
  charsToModifiedUtf8(nul, 1, out, sizeof out);
  // A zero character becomes the two bytes C0 80, so the single zero byte that follows can only be
  // the end of the text.
  EXPECT_EQ(std::string(out, 2), "\xC0\x80");
  EXPECT_EQ(out[2], 0);
  const std::uint16_t ae[] = {0x61, 0xE9};
  // 'a' takes one byte and the next character two, which with the closing zero makes four. With
  // three bytes the second character is left out whole and not cut in half. The filler shows that
  // the zero is really written.
  char small[3] = {'x', 'x', 'x'};
  charsToModifiedUtf8(ae, 2, small, 3);
  EXPECT_STREQ(small, "a");
  EXPECT_EQ(modifiedUtf8Length(ae, 2), 3u);
  // The values stand on both sides of a size change: 0x7FF is the last to take two bytes and 0x800
  // the first to take three. The sum is 11.
  const std::uint16_t mixed[] = {0x41, 0x0, 0x7FF, 0x800, 0xFFFF};
  EXPECT_EQ(modifiedUtf8Length(mixed, 5), 1u + 2 + 2 + 3 + 3);
}

TEST(ModifiedUtf8, LenientDecoderCases) {
  struct Case {
    std::string bytes;
    std::uint16_t unit;
    int consumed;
  };
  // Malformed input gives the unit 0x80. The bytes used up vary: E3 81 before 'A' takes two and C3
  // before 'A' takes one, so in both cases the 'A' is still there for the next call.
  const Case cases[] = {
      {"A", 'A', 1},          {"\xC0\x80", 0, 2},     {"\xC3\xA9", 0xE9, 2}, {"\xE3\x81\x82", 0x3042, 3},
      {"\xE3\x81" "A", 0x80, 2}, {"\x80", 0x80, 1},   {"\xC3" "A", 0x80, 1}, {"\xF0\x9F", 0x80, 1},
  };
  for (const Case& c : cases) {
    const char* cursor = c.bytes.data();
    EXPECT_EQ(utf8DecodeChar(&cursor, c.bytes.data() + c.bytes.size()), c.unit) << c.bytes;
    // The decoder moves the caller's cursor, and by at least one byte in each of these cases, so a
    // loop over bad text still comes to an end.
    EXPECT_EQ(cursor - c.bytes.data(), c.consumed) << c.bytes;
  }
  EXPECT_EQ(utf8CharCount("a\xC3\xA9\xE3\x81\x82", 6), 3);
  // Counting is stricter than decoding: a malformed byte or a four-byte form makes the whole count
  // -1.
  EXPECT_EQ(utf8CharCount("\x80", 1), -1);
  EXPECT_EQ(utf8CharCount("\xF0\x9F\x98\x80", 4), -1);
}

TEST(StrictUtf8, DecoderRejectsOverlongsSurrogatesAndFourByteForms) {
  struct Case {
    std::string bytes;
    int ok;
    std::uint32_t code;
  };
  // The rejected forms are C0 80 and E0 80 80, which are longer than needed, ED A0 80, a
  // surrogate, a four-byte form, and a sequence cut short. Each returns 0 and sets the code to
  // 0xFFFD, so the output is defined on failure too.
  const Case cases[] = {
      {"\xC0\x80", 0, 0xFFFD}, {"\xE0\x80\x80", 0, 0xFFFD}, {"\xED\xA0\x80", 0, 0xFFFD}, {"\xF0\x9F\x98\x80", 0, 0xFFFD},
      {"\xE3\x81", 0, 0xFFFD}, {"\xC3\xA9", 1, 0xE9},       {"\xE3\x81\x82", 1, 0x3042}, {"z", 1, 'z'},
  };
  for (const Case& c : cases) {
    std::uint32_t code = 0;
    EXPECT_EQ(utf8DecodeStrict(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                               static_cast<std::uint32_t>(c.bytes.size()), &code),
              c.ok)
        << c.bytes;
    EXPECT_EQ(code, c.code);
  }
}

TEST(StrictUtf8, EncoderCases) {
  std::uint8_t out[4];
  // The encoder wants room for four bytes whatever the character, so even 'a', which needs one, is
  // refused with 3.
  EXPECT_EQ(utf8EncodeStrict('a', out, 3), -1);
  // Here zero is one zero byte, not the pair C0 80 of the modified form.
  EXPECT_EQ(utf8EncodeStrict(0, out, 4), 1);
  EXPECT_EQ(out[0], 0);
  // A surrogate gives 0, which differs from the -1 for too little room.
  EXPECT_EQ(utf8EncodeStrict(0xD800, out, 4), 0);
  EXPECT_EQ(utf8EncodeStrict(0x7FF, out, 4), 2);
  EXPECT_EQ(utf8EncodeStrict(0xFFFF, out, 4), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "\xEF\xBF\xBF");
}

TEST_F(NameTableTest, InterningTwiceGivesTheSameString) {
  // With false as the last argument the call only looks up, so a text that is not there yet gives
  // null and nothing is added.
  EXPECT_EQ(internString("fresh text", 10, false), nullptr);
  JavaString* a = internString("fresh text", 10, true);
  ASSERT_NE(a, nullptr);
  // Once the string exists the flag makes no difference: both calls return the same object, so
  // interned strings can be compared by address.
  EXPECT_EQ(internString("fresh text", 10, true), a);
  EXPECT_EQ(internString("fresh text", 10, false), a);
  EXPECT_EQ(a->count, 10);
  EXPECT_EQ(a->value->chars()[0], 'f');
  // ROM strings are found as they are.
  JavaString* null = internString("null", 4, false);
  ASSERT_NE(null, nullptr);
  EXPECT_TRUE(isRomObject(null));
  EXPECT_FALSE(isRomObject(a));
}

TEST_F(NameTableTest, BadUtfInInternIsFatal) {
  // 0xF8 can't begin a character, and interning such text ends the VM instead of returning null.
  EXPECT_EQ(runInExitFrame([] { internString("\xF8", 1, true); }), kFatalExitCode);
  EXPECT_EQ(test::capturedAlerts(), "ALERT: Bad UTF string\n");
}

TEST_F(NameTableTest, ClassNameBufferTruncates) {
  ClassRecord* strings = classByKey(fieldDescriptorToKey("[Ljava/lang/String;", 0, 19));
  char full[64], small[5];
  EXPECT_STREQ(getClassNameBuffer(strings, full, sizeof full), "[Ljava/lang/String;");
  // Five bytes hold four characters and the closing zero, so the name is cut after "[Lja" and is
  // still terminated.
  EXPECT_STREQ(getClassNameBuffer(strings, small, sizeof small), "[Lja");
}

}  // namespace
}  // namespace quor
