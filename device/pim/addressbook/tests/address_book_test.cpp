// The address book: loading and saving its file, the text checks and the searches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/pim/addressbook/address_book.h"
#include "device/pim/codec/string_output_stream.h"
#include "device/pim/codec/utf16_text.h"
#include "input_streams.h"

namespace {

using namespace pim;

// 山田太郎 and 鈴木花子 in Shift_JIS; kana ﾔﾏﾀﾞ and ｽｽﾞｷ.
const std::string kYamada = "\x8e\x52\x93\x63\x91\xbe\x98\x59";
const std::string kSuzuki = "\x97\xe9\x96\xd8\x89\xd4\x8e\x71";

// Only name and kana are quoted here; rest supplies the fields from column 2 on exactly as they
// stand in the file.
std::string line(const std::string& name, const std::string& kana, const std::string& rest) {
  return "\"" + name + "\",\"" + kana + "\"," + rest + "\r\n";
}

// Six records, the second of them blank, so the five entries get ids 1, 3, 4, 5 and 6. Entry 3 is
// secret and has a malformed group. The first kana bytes 0xD4, 0xBD, 0xAF, '7' and 0xB0 each fall
// under a different row key.
const std::string kFile =
  line(kYamada, "\xd4\xcf\xc0\xde", "\"090-1234-5678\",\"(03)1234-5678\",,\"taro@example.jp\",,,"
                                    "\"taro.jpg\",1,\"wgs84\",35.6,139.7,\"2\",\"0\"") +
  "\r\n" +
  line(kSuzuki, "\xbd\xbd\xde\xb7", "\"+81-90-0000-1111\",,,\"hanako@example.jp\",\"h@example.com\",,"
                                    "\"\",,\"\",,,\"12a\",\"1\"") +
  line("Zed", "\xaf\xc0", ",,,,,,\"\",,\"\",,,\"2\",\"\"") + line("Digits", "7seven", ",,,,,,\"\",,\"\",,,\"\",\"\"") +
  line("Dash", "\xb0", ",,,,,,\"\",,\"\",,,\"\",\"\"");

// What the book writes back: the bad group as "0".
std::string savedForm(std::string text) {
  // Replaces the first match only. The text must contain from, as replace throws when find returns
  // npos.
  auto swap = [&text](const std::string& from, const std::string& to) { text.replace(text.find(from), from.size(), to); };
  swap("\"12a\"", "\"0\"");
  return text;
}

// Checks the result of Load against expected, and hands the book back. The limit of 999 lines is
// far above what these texts hold.
CAddressBook& loaded(CAddressBook& book, const std::string& text, int expected = 0) {
  CMemoryInputStream in = CMemoryInputStream::FromString(text);
  EXPECT_EQ(book.Load(in, 999), expected);
  return book;
}

// Three phone and three mail columns match the layout that Load reads. Saving also clears the
// book's changed flag.
std::string saved(CAddressBook& book) {
  CStringOutputStream out;
  book.Save(out, 3, 3);
  return out.Text();
}

TEST(AddressBook, LoadsJapaneseEntriesWithGroupsAndNumbers) {
  CAddressBook book;
  loaded(book, kFile);
  ASSERT_EQ(book.GetCount(), 5u);
  // The blank record used up id 2 without storing an entry.
  EXPECT_EQ(book.FindById(2), nullptr);
  const CAddressBookEntry* taro = book.FindById(1);
  ASSERT_NE(taro, nullptr);
  EXPECT_EQ(SjisToUtf16Text(taro->m_name), u"山田太郎");
  EXPECT_EQ(taro->m_phoneNumbers, (std::vector<std::string>{"090-1234-5678", "(03)1234-5678"}));
  EXPECT_EQ(taro->m_mailAddresses, (std::vector<std::string>{"taro@example.jp"}));
  EXPECT_EQ(taro->m_latitude, "35.6");
  EXPECT_TRUE(taro->IsInGroup(2));
  const CAddressBookEntry* hanako = book.FindById(3);
  ASSERT_NE(hanako, nullptr);
  EXPECT_EQ(hanako->m_group, "0");
  EXPECT_TRUE(hanako->IsSecret());
  // Four characters and the terminator.
  EXPECT_EQ(hanako->GetNameSize(), 5);
  // The two addresses have 17 and 13 characters; each adds one, and the list adds a final one.
  EXPECT_EQ(hanako->GetMailListSize(3), 18 + 14 + 1);
  EXPECT_FALSE(book.IsChanged());
}

TEST(AddressBook, SearchesByNumberMailGroupAndKanaRow) {
  CAddressBook book;
  loaded(book, kFile);
  EXPECT_EQ(book.FindByPhoneNumber("0312345678"), book.FindById(1));
  // The stored number is "+81-90-0000-1111"; plus, hyphens and blanks all vanish before the
  // comparison.
  EXPECT_EQ(book.FindByPhoneNumber("81 90 0000 1111"), book.FindById(3));
  EXPECT_EQ(book.FindByPhoneNumber("999"), nullptr);
  EXPECT_EQ(book.FindByMailAddress("h@example.com"), book.FindById(3));
  // Mail addresses are compared exactly, so a capital letter is enough to miss.
  EXPECT_EQ(book.FindByMailAddress("H@example.com"), nullptr);
  std::vector<CAddressBookEntry*> group;
  book.ListByGroup(2, group);
  // Entry 3 had group "12a", now "0", and so stays out of group 2.
  EXPECT_EQ(group, (std::vector<CAddressBookEntry*>{book.FindById(1), book.FindById(4)}));
  struct Row {
    unsigned char key;
    // Entry 4 begins with 0xAF, which is reached through the second span of 0xC0; the digit '7' of
    // entry 5 belongs to 'A', and 0xB0 of entry 6 to '*'.
    int id;
  } rows[] = {{0xD4, 1}, {0xBB, 3}, {0xC0, 4}, {'A', 5}, {'*', 6}};
  for (const Row& r : rows) {
    std::vector<CAddressBookEntry*> found;
    book.ListByKanaRow(r.key, found);
    ASSERT_EQ(found.size(), 1u) << int(r.key);
    EXPECT_EQ(found[0]->m_id, r.id);
  }
  int ids[8];
  // Secret entry 3 is left out, which leaves four of the five.
  ASSERT_EQ(book.ListIds(false, 8, ids), 4);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{6, 5, 4, 1}));
  EXPECT_EQ(book.ListIds(true, 2, ids), 2);
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{1, 4}));
}

TEST(AddressBook, SavesEveryEntryOnTheLineOfItsId) {
  CAddressBook book;
  loaded(book, kFile);
  const std::string text0 = saved(book);
  EXPECT_EQ(text0, savedForm(kFile));
  CAddressBook again;
  loaded(again, text0);
  // A second load and save must change nothing more: the group has already been normalised.
  EXPECT_EQ(saved(again), text0);
  CAddressBook sparse;
  auto entry = std::make_unique<CAddressBookEntry>(3);
  entry->m_name = "Three";
  // The comma makes WriteCsvBare quote this otherwise bare column; unquoted, it would read back as
  // two fields and shift the rest.
  entry->m_accuracy = "a,b";
  sparse.Replace(std::move(entry));
  const std::string text = saved(sparse);
  // Two empty records stand for the unused ids 1 and 2, so that the reload finds the entry under 3
  // again.
  EXPECT_EQ(text, "\r\n\r\n\"Three\",\"\",,,,,,,\"\",\"a,b\",\"\",,,\"\",\"\"\r\n");
  CAddressBook back;
  loaded(back, text);
  ASSERT_EQ(back.GetCount(), 1u);
  EXPECT_EQ(back.FindById(3)->m_accuracy, "a,b");
}

TEST(AddressBook, ChangesAndFreeIds) {
  CAddressBook book;
  loaded(book, kFile);
  EXPECT_EQ(book.GetFirstFreeId(), 2);
  auto replacement = std::make_unique<CAddressBookEntry>(3);
  replacement->m_name = "New";
  // The dot is not an allowed character, so the number is refused and the list stays unchanged;
  // '#' and 'P' in the next one are allowed.
  EXPECT_EQ(replacement->AddPhoneNumber("12.5"), kBadPhoneNumber);
  EXPECT_EQ(replacement->AddPhoneNumber("#31#P1"), 0);
  book.Replace(std::move(replacement));
  // Replacing id 3 removes the old entry first, so the count stays at five.
  EXPECT_EQ(book.GetCount(), 5u);
  EXPECT_TRUE(book.IsChanged());
  EXPECT_EQ(book.FindById(3)->m_name, "New");
  EXPECT_TRUE(book.RemoveById(1));
  EXPECT_FALSE(book.RemoveById(1));
  EXPECT_EQ(book.GetFirstFreeId(), 1);
  CAddressBook twoThree;
  loaded(twoThree, "\r\n\"b\",\"\"\r\n\"c\",\"\",,,,,,,,,,,,,\"1\"\r\n");
  // The leading blank line leaves id 1 free although the book has entries.
  EXPECT_EQ(twoThree.GetFirstFreeId(), 1);
}

TEST(AddressBook, ChecksStopTheLoad) {
  struct Case {
    std::string text;
    int result;
    std::size_t kept;
  } cases[] = {
    {"\"a\",\"\"\r\n\"b\",\"\",\"03.1234\"\r\n\"c\",\"\"\r\n", kBadPhoneNumber, 1},
    {"\"a\",\"" + kYamada + "\"\r\n", kBadKanaText, 0},
    {"\"a\",\"\",,,,,,,\"photo.gif\"\r\n", kBadPhotoFileName, 0},
    {"\"a\",\"\",,,,,,,\"photo\"\r\n", kBadPhotoFileName, 0},
    {"\"a\",\"\",,,,,,,\"PHOTO.JPEG\"\r\n", 0, 1},
  };
  for (const Case& c : cases) {
    CAddressBook book;
    loaded(book, c.text, c.result);
    EXPECT_EQ(book.GetCount(), c.kept) << c.text;
  }
}

TEST(AddressBook, ExtraFieldsOfALineAreDropped) {
  CAddressBook book;
  loaded(book, "\"a\",\"\",,,,,,,,,,,,,,\"extra\",\"more\"\r\n\"b\",\"\"\r\n");
  ASSERT_EQ(book.GetCount(), 2u);
  // Had the surplus fields stayed in the stream, they would have been read as a record of their
  // own and "b" would not have id 2.
  EXPECT_EQ(book.FindById(2)->m_name, "b");
}

TEST(AddressBook, SaveToFileReplacesTheFileWhole) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("pim_address_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "address.csv").string();
  std::ofstream(path) << "old contents";
  CAddressBook book;
  loaded(book, kFile);
  ASSERT_TRUE(book.SaveToFile(path, 3, 3));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), savedForm(kFile));
  EXPECT_FALSE(std::filesystem::exists(path + ".swp"));
  // The parent folder does not exist, so no scratch file can be created and the save has to report
  // failure.
  EXPECT_FALSE(book.SaveToFile((folder / "missing" / "address.csv").string(), 3, 3));
  std::filesystem::remove_all(folder);
}

}  // namespace
