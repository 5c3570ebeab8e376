// The dcf.csv of copyrighted files and the descriptors of stored applications.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "device/datafolder/data_folder_dcf.h"
#include "device/datafolder/tests/data_folder_roots.h"

namespace {

using namespace data_folder_test;

// Asks twice: a null buffer of 0 units yields the length, then a buffer of exactly that length
// must be filled with an answer of 0. A negative length comes back as text such as "<-1>", so that
// one comparison covers both a value and an error code.
std::u16string contentType(const std::string& path) {
  std::u16string p = utf16(path);
  std::int32_t length = RkNxclStorageGetCopyrightedContentType(units(p), count(p), nullptr, 0);
  if (length < 0) return u"<" + utf16(std::to_string(length)) + u">";
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  EXPECT_EQ(RkNxclStorageGetCopyrightedContentType(units(p), count(p), reinterpret_cast<std::uint16_t*>(text.data()),
                                                   length),
            0);
  return text;
}

// Works like contentType, but a length of 0 also becomes text: "<0>" stands for an empty or absent
// header, and no second call is made for it.
std::u16string header(const std::string& path, const std::u16string& name) {
  std::u16string p = utf16(path);
  std::int32_t length = RkNxclStorageGetCopyrightedHeader(units(p), count(p), units(name), count(name), nullptr, 0);
  if (length <= 0) return u"<" + utf16(std::to_string(length)) + u">";
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  EXPECT_EQ(RkNxclStorageGetCopyrightedHeader(units(p), count(p), units(name), count(name),
                                              reinterpret_cast<std::uint16_t*>(text.data()), length),
            0);
  return text;
}

std::int32_t version(const std::string& path) {
  std::u16string p = utf16(path);
  return RkNxclStorageGetCopyrightedVersion(units(p), count(p));
}

// The first line of dcf.csv is the version, the second the content type, and each later line holds
// names and values in turn, separated by commas. The file is Shift_JIS, and the answers are
// UTF-16.
TEST(DataFolderDcf, ReadsVersionContentTypeAndHeaders) {
  Roots roots;
  // Shift_JIS "曲" is 0x8B 0xC8.
  writeFile(roots.storage / "Pictures" / "dcf.csv",
            "3\ntext/plain\nTitle,Song A\nArtist\n,,Album,,First\xFF\nComposer,X,Lyricist,Y\nTitle,Song B\n"
            "Genre,\x8B\xC8\n");
  writeFile(roots.storage / "Pictures" / "song.dcf", "data");
  EXPECT_EQ(version("/ms/Pictures/song.dcf"), 3);
  EXPECT_EQ(contentType("/ms/Pictures/song.dcf"), u"text/plain");
  // Title occurs on two lines, Song A and then Song B, and the last one wins.
  EXPECT_EQ(header("/ms/Pictures/song.dcf", u"Title"), u"Song B") << "the later value";
  EXPECT_EQ(header("/ms/Pictures/song.dcf", u"Artist"), u"<0>") << "empty";
  // In ",,Album,,First" the empty fields are passed over, so Album pairs with First rather than
  // with an empty value. The byte 0xFF is no Shift_JIS character and decodes to U+FFFD.
  EXPECT_EQ(header("/ms/Pictures/song.dcf", u"Album"), u"First\uFFFD") << "empty fields skipped";
  EXPECT_EQ(header("/ms/Pictures/song.dcf", u"Lyricist"), u"Y") << "a third field starts a new name";
  EXPECT_EQ(header("/ms/Pictures/song.dcf", u"Genre"), u"\u66F2");
  // An absent name answers 0 just as Artist does, which has no value, so a caller can't tell the
  // two apart by the length.
  EXPECT_EQ(header("/ms/Pictures/song.dcf", u"Missing"), u"<0>");
  std::u16string p = u"/ms/Pictures/song.dcf", name = u"Title";
  std::uint16_t small[3];
  // "Song B" needs 6 units and the buffer has 3. The call fails instead of cutting the value.
  EXPECT_EQ(RkNxclStorageGetCopyrightedHeader(units(p), count(p), units(name), count(name), small, 3), -1);

  writeFile(roots.storage / "Pictures" / "dcf.csv", "300\n" + std::string(300, 't') + "\n");
  // Only the low byte of the version is kept: 300 is 256 + 44, so 44 is returned.
  EXPECT_EQ(version("/ms/Pictures/song.dcf"), 300 & 0xFF);
  EXPECT_EQ(contentType("/ms/Pictures/song.dcf").size(), 256u) << "cut to 256 bytes";
}

TEST(DataFolderDcf, RefusesWithoutADcfFileOrForApplications) {
  Roots roots;
  fs::create_directories(roots.storage / "Games and More" / "app.jav");
  // A readable dcf.csv lies in the application folder, so the -1 answers below come from the
  // folder and not from a missing file.
  writeFile(roots.storage / "Games and More" / "dcf.csv", "3\ntext/plain\n");
  // The version 7 outside the storage appears nowhere else in this test. If a path or link led
  // out, it would show as 7 instead of -1.
  writeFile(roots.outside / "dcf.csv", "7\nstolen/type\n");
  fs::create_directories(roots.storage / "Pictures" / "Linked");
  fs::create_symlink(roots.outside / "dcf.csv", roots.storage / "Pictures" / "Linked" / "dcf.csv");
  EXPECT_EQ(version("/ms/Pictures/song.dcf"), -1);
  EXPECT_EQ(contentType("/ms/Pictures/song.dcf"), u"<-1>");
  EXPECT_EQ(version("/ms/Games and More/app.jav"), -1);
  EXPECT_EQ(contentType("/ms/Games and More/x.dcf"), u"<-1>");
  EXPECT_EQ(version("/ms/../outside/song.dcf"), -1);
  EXPECT_EQ(version("/ms/Pictures/Linked/song.dcf"), -1) << "a dcf.csv that links out";
  writeFile(roots.storage / "Pictures" / "dcf.csv", "-1\n\n");
  // The file now exists, but its first line is -1 and its second is empty. Both answers are -1: an
  // empty content type is an error, not a length of 0, for which contentType would return an empty
  // string.
  EXPECT_EQ(version("/ms/Pictures/song.dcf"), -1);
  EXPECT_EQ(contentType("/ms/Pictures/song.dcf"), u"<-1>") << "empty content type";
}

// The output is read, as the native reads it, only after an answer of 0 and only up to
// its terminator within the buffer (a missing terminator shows as the whole buffer).
std::int32_t describe(const std::string& path, std::int32_t key, std::u16string* value) {
  std::u16string p = utf16(path);
  std::uint16_t out[kAppDescriptionUnits + 1];
  // The filler is not 0, so a unit that the native leaves untouched can't pass for the terminator.
  for (std::uint16_t& unit : out) unit = 0xAAAA;
  std::int32_t result = RkNxclStorageGetAppDescription(units(p), count(p), key, out);
  // Callers reuse one string over several calls. Clearing it keeps the text of an earlier call
  // from surviving a failed one.
  value->clear();
  if (result != 0) return result;
  const std::uint16_t* end = std::find(std::cbegin(out), std::cend(out), 0);
  value->assign(std::cbegin(out), end);
  return result;
}

TEST(DataFolderDcf, DescribesStoredApplicationsFromTheirDescriptor) {
  Roots roots;
  fs::path app = roots.storage / "Games and More" / "Game.jav";
  fs::create_directories(app);
  // The folder holds two descriptors. The expected name is Game and not Other, so A.JAD is the one
  // read, and its upper-case extension is no obstacle.
  writeFile(app / "b.jad", "MIDlet-Name: Other\n");
  writeFile(app / "A.JAD",
            "MIDlet-Name: Game\r\nMIDlet-Vendor:\tQuor Works\nMIDlet-Version: 1.2.0\n"
            "MIDlet-Description: see page 2:5\nMIDqlet-Category: \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\n"
            "MIDlet-Vendor-Extra: x\n" +
                std::string("MIDlet-Jar-URL: ") + std::string(400, 'u') + "\n");
  std::u16string value;
  // Key 4 gives "5" for "see page 2:5", since the value starts after the last ':' of the line. Key
  // 5 shows that the descriptor is read as UTF-8, unlike dcf.csv. Keys 0 and 9 name no attribute
  // and fail.
  struct Case {
    std::int32_t key, result;
    std::u16string value;
  } cases[] = {
      {1, 0, u"Game"},     {3, 0, u"1.2.0"}, {4, 0, u"5"}, {5, 0, u"\u30B2\u30FC\u30E0"},
      {9, -1, u""},        {0, -1, u""},
  };
  for (const Case& c : cases) {
    std::u16string got;
    EXPECT_EQ(describe("/ms/Games and More/Game.jav", c.key, &got), c.result) << c.key;
    if (c.result == 0) {
      EXPECT_EQ(got, c.value) << c.key;
    }
  }
  // Names match by their beginning, so the line MIDlet-Vendor-Extra counts as a second
  // MIDlet-Vendor, and an ambiguous attribute is refused.
  EXPECT_EQ(describe("/ms/Games and More/Game.jav", 2, &value), -1) << "MIDlet-Vendor occurs twice";

  writeFile(app / "A.JAD", "MIDlet-Vendor: Quor\nMIDlet-Name: " + std::string(200, 'n') + "\n");
  EXPECT_EQ(describe("/ms/Games and More/Game.jav", 1, &value), 0);
  EXPECT_EQ(value, std::u16string(128, u'n')) << "cut to the buffer";
  // An attribute that the descriptor lacks is no error: the answer is 0 with an empty value.
  EXPECT_EQ(describe("/ms/Games and More/Game.jav", 4, &value), 0);
  EXPECT_EQ(value, u"") << "missing attribute";
  writeFile(app / "A.JAD", "MIDlet-Name Game\nMIDlet-Name: Later\n");
  EXPECT_EQ(describe("/ms/Games and More/Game.jav", 1, &value), 0);
  EXPECT_EQ(value, u"") << "a match without ':' ends the reading";

  fs::create_directories(roots.storage / "Games and More" / "Empty.jav");
  // The application folder exists but holds no descriptor, which gives -12. A missing folder, or a
  // path that does not end in .jav, gives -1.
  EXPECT_EQ(describe("/ms/Games and More/Empty.jav", 1, &value), -12);
  EXPECT_EQ(describe("/ms/Games and More/Missing.jav", 1, &value), -1);
  EXPECT_EQ(describe("/ms/Games and More/Game.jad", 1, &value), -1);
}

}  // namespace
