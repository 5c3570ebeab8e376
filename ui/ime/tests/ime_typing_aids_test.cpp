// The typing aids of the input-method window: automatic capitals, completion from
// IMDic.ini, learning of typed words, the keys that steer them and the read-back, against
// a dictionary file in a folder of the test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <algorithm>

#include "ui/ime/ime_dictionary.h"
#include "ui/ime/ime_typing_aids.h"
#include "ui/ime/ime_window.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string utf8(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) {
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

class Dictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("imdic_" + std::to_string(getpid()) + "_" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "IMDic.ini").string();
    ImeDictionarySetPath(path_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::vector<std::u16string> Words(const char* section) { return ImeDictionaryWords(section); }
  // Types text at the end of the control, one unit per change, as the view reports it.
  void TypeInto(ImeEditState& edit, const std::u16string& typed, const ImeAidRequest& request, ImeAidState& aids) {
    for (char16_t unit : typed) {
      if (edit.selectionEnd > edit.selectionStart) {  // typing replaces the selection
        edit.text.erase(edit.selectionStart, edit.selectionEnd - edit.selectionStart);
        edit.caret = edit.selectionStart;
      }
      edit.text.insert(static_cast<std::size_t>(edit.caret), 1, unit);
      edit.selectionStart = edit.selectionEnd = ++edit.caret;
      ImeAutoCapitalize(edit, request.capitalMode);
      ImeDictionaryComplete(edit, request, aids);
    }
  }

  std::filesystem::path folder_;
  std::string path_;
};

TEST(ImeCapitals, FirstLettersOfWordsAndSentences) {
  struct Case {
    std::u16string text;
    std::int32_t mode;
    std::u16string expected;
  } cases[] = {
      {u"a", kImeCapsSentence, u"A"},             // the start of the text
      {u"a", kImeCapsWord, u"A"},
      {u"a", kImeCapsUndefine, u"a"},
      {u"Hi. t", kImeCapsSentence, u"Hi. T"},     // after a full stop and a space
      {u"Hi, t", kImeCapsSentence, u"Hi, t"},     // after a comma: stays
      {u"Hi.\n\t \nt", kImeCapsSentence, u"Hi.\n\t \nT"},  // blanks of every kind between
      {u"one t", kImeCapsWord, u"one T"},         // every word in word mode
      {u"one\nt", kImeCapsWord, u"one\nT"},       // after a line feed
      {u"one\tt", kImeCapsWord, u"one\tt"},       // a tab does not start a word here
      {u"ab", kImeCapsWord, u"ab"},               // not the first letter
      {u"one 7", kImeCapsWord, u"one 7"},         // only a to z
      {u"one \u00e9", kImeCapsWord, u"one \u00e9"},
  };
  for (const Case& c : cases) {
    ImeEditState edit;
    edit.text = c.text;
    edit.caret = edit.selectionStart = edit.selectionEnd = static_cast<std::int32_t>(c.text.size());
    EXPECT_EQ(ImeAutoCapitalize(edit, c.mode), c.text != c.expected);
    EXPECT_EQ(edit.text, c.expected);
    EXPECT_EQ(edit.caret, static_cast<std::int32_t>(c.text.size()));
  }
  // The letter before the caret counts, wherever the caret stands.
  ImeEditState middle{u"x ab", 3, 3, 3};
  EXPECT_TRUE(ImeAutoCapitalize(middle, kImeCapsWord));
  EXPECT_EQ(middle.text, u"x Ab");
}

TEST(ImeDictionaryFile, PathBesideTheProgram) {
  std::string path;
  std::size_t length = 0;
  ASSERT_TRUE(ImeDictionaryPathFor("/opt/quor/bin/quor_emulator", &path, &length));
  EXPECT_EQ(path, "/opt/quor/bin/IMDic.ini");
  EXPECT_FALSE(ImeDictionaryPathFor("quor_emulator", &path, &length));  // no folder
  EXPECT_EQ(length, 0u);
  std::string deep = "/" + std::string(1020, 'd') + "/x";
  EXPECT_FALSE(ImeDictionaryPathFor(deep, &path, &length));  // too long with the file name
  EXPECT_EQ(length, 1022u + 9u);
  EXPECT_EQ(ImeDictionarySection(kImeNumeric), nullptr);
  EXPECT_EQ(ImeDictionarySection(kImeDecimal), nullptr);
  EXPECT_STREQ(ImeDictionarySection(kImeNxclHankaku), "NXCL_HANKAKU");
}

TEST_F(Dictionary, AKnownWordIsProposedSelectedAndAcceptedWithEnter) {
  Write("[ANY]\r\n1=hello\r\n2=help\r\n[MIDP_URL]\r\n1=http://\r\n");
  ImeAidRequest request{kImeAny, kImeCapsUndefine, false, true};
  ImeAidState aids;
  ImeEditState edit;
  TypeInto(edit, u"he", request, aids);
  EXPECT_EQ(edit.text, u"hello");  // key "1" first
  EXPECT_EQ(edit.selectionStart, 2);
  EXPECT_EQ(edit.selectionEnd, 5);
  EXPECT_TRUE(aids.completionPending);
  // Enter: its press is swallowed, its release accepts.
  EXPECT_EQ(ImeCompletionKeys(ImeEditKey::kEnter, false, aids), ImeKeyAnswer::kSwallow);
  EXPECT_EQ(ImeCompletionKeys(ImeEditKey::kEnter, true, aids), ImeKeyAnswer::kAcceptCompletion);
  EXPECT_FALSE(aids.completionPending);
  EXPECT_EQ(ImeCompletionKeys(ImeEditKey::kEnter, false, aids), ImeKeyAnswer::kPass);  // nothing pending

  // Typing on replaces the proposal; a word nobody knows gets none.
  ImeEditState other;
  TypeInto(other, u"hel", request, aids);
  EXPECT_EQ(other.text, u"hello");
  TypeInto(other, u"p", request, aids);
  EXPECT_EQ(other.text, u"help");
  EXPECT_FALSE(aids.completionPending);  // "help" is whole: nothing longer begins with it
  ImeEditState url;
  TypeInto(url, u"ht", {kImeUrl, 0, false, true}, aids);
  EXPECT_EQ(url.text, u"http://");
}

TEST_F(Dictionary, BackspaceHoldsBackTheNextProposal) {
  Write("[ANY]\n1=hello\n");
  ImeAidRequest request{kImeAny, kImeCapsUndefine, true, true};
  ImeAidState aids;
  ImeEditState edit{u"hel", 3, 3, 3};
  EXPECT_EQ(ImeCompletionKeys(ImeEditKey::kBackspace, false, aids), ImeKeyAnswer::kPass);
  EXPECT_FALSE(ImeDictionaryComplete(edit, request, aids));  // the change of the Backspace
  EXPECT_EQ(edit.text, u"hel");
  EXPECT_TRUE(ImeDictionaryComplete(edit, request, aids));  // the next change proposes again
  EXPECT_EQ(edit.text, u"hello");
}

TEST_F(Dictionary, ConfirmingWhileAProposalIsSelectedDropsIt) {
  Write("[ANY]\n1=hello\n");
  ImeAidRequest request{kImeAny, kImeCapsUndefine, true, true};  // sensitive: nothing learned
  ImeAidState aids;
  ImeEditState edit;
  TypeInto(edit, u"he", request, aids);
  ASSERT_TRUE(aids.completionPending);
  ImeReadBack(edit, request, aids);
  EXPECT_EQ(edit.text, u"he");
  EXPECT_EQ(Words("ANY"), std::vector<std::u16string>{u"hello"});
}

TEST_F(Dictionary, LearningMovesAKnownWordUpAndFillsTheKeys) {
  struct Case {
    std::vector<std::u16string> before;
    std::u16string word;
    std::vector<std::u16string> after;
  } cases[] = {
      {{}, u"first", {u"first"}},                                               // an empty section
      {{u"a", u"b", u"c", u"d"}, u"c", {u"a", u"c", u"b", u"d"}},               // key 3 to key 2
      {{u"a", u"b"}, u"a", {u"a", u"b"}},                                       // at key 1 it stays
      {{u"a", u"b"}, u"new", {u"a", u"b", u"new"}},                             // the first free key
      {{u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"}, u"11",   // all full: key 10
       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"11"}},
      {{u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"}, u"10",
       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"10", u"9"}},
      {{u"\u65e5\u672c", u"x"}, u"x", {u"x", u"\u65e5\u672c"}},                // Japanese words keep
  };
  for (const Case& c : cases) {
    std::string ini = "; typed words\n[NXCL_INTERNET]\n1=keep\n[ANY]\n";
    for (std::size_t i = 0; i < c.before.size(); ++i) ini += std::to_string(i + 1) + "=" + utf8(c.before[i]) + "\n";
    Write(ini);
    std::u16string text = u"typed " + c.word;
    ::testing::internal::CaptureStdout();
    ImeDictionaryLearn(kImeAny, text, text.size());
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Words("ANY"), c.after) << printed;
    EXPECT_EQ(Words("NXCL_INTERNET"), std::vector<std::u16string>{u"keep"});  // other sections stay
    EXPECT_NE(readFile(path_).find("; typed words"), std::string::npos);
    EXPECT_NE(printed.find("write ini file: \"" + utf8(c.after.back()) + "\"\n"), std::string::npos);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), static_cast<long>(c.after.size())) << printed;
  }
  // No section yet: learning makes one.
  std::filesystem::remove(path_);
  ImeDictionaryLearn(kImeEmailAddr, u"me@example.com", 14);
  EXPECT_EQ(Words("MIDP_EMAILADDR"), std::vector<std::u16string>{u"me@example.com"});
}

// Something planted where the dictionary lies: a FIFO, a link to a file outside, a link to
// /dev/zero, a folder, a 2 GB sparse file. Nothing is proposed, learning writes nothing,
// neither waits, and the planted thing and the outside file stay as they were.
TEST_F(Dictionary, APlantedFileIsNeitherReadNorReplaced) {
  namespace fs = std::filesystem;
  const fs::path outside = folder_ / "outside.ini";
  const std::string outsideText = "[ANY]\r\n1=secret\r\n";
  const std::function<void()> plants[] = {
      [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); },
      [&] { fs::create_symlink(outside, path_); },
      [&] { fs::create_symlink("/dev/zero", path_); },
      [&] { fs::create_directory(path_); },
      [&] {
        std::ofstream(path_).close();
        fs::resize_file(path_, 2147483648u);
      },
  };
  int plant = 0;
  for (const auto& planted : plants) {
    SCOPED_TRACE(plant++);
    fs::remove_all(path_);
    std::ofstream(outside, std::ios::binary) << outsideText;
    planted();
    struct stat before {};
    ASSERT_EQ(::lstat(path_.c_str(), &before), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ImeDictionaryProposal(kImeAny, u"se"), u"");
    ::testing::internal::CaptureStdout();
    ImeDictionaryLearn(kImeAny, u"typed secrets", 13);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("# IMDic.ini not written\n"), std::string::npos) << printed;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    struct stat after {};
    ASSERT_EQ(::lstat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(readFile(outside.string()), outsideText);
  }
  fs::remove_all(path_);
}

TEST_F(Dictionary, WhatEachEntryLearnsAndProposes) {
  struct Case {
    std::int32_t constraint;
    bool sensitive, predictive;
    bool proposes, learns;
  } cases[] = {
      {kImeAny, false, true, true, true},
      {kImeAny, true, true, true, false},        // sensitive: nothing learned
      {kImeAny, false, false, false, true},      // not predictive: nothing proposed, still learned
      {kImeNumeric, false, true, false, false},  // no section for numbers
      {kImeDecimal, false, true, false, false},
      {kImePhoneNumber, false, true, true, true},
  };
  for (const Case& c : cases) {
    const char* section = ImeDictionarySection(c.constraint);
    Write(std::string("[") + (section ? section : "ANY") + "]\n1=12345\n");
    ImeAidRequest request{c.constraint, kImeCapsUndefine, c.sensitive, c.predictive};
    ImeAidState aids;
    ImeEditState edit;
    TypeInto(edit, u"12", request, aids);
    EXPECT_EQ(edit.text == u"12345", c.proposes) << c.constraint;
    edit = ImeEditState{};
    ::testing::internal::CaptureStdout();
    TypeInto(edit, u"678 ", request, aids);
    ::testing::internal::GetCapturedStdout();
    std::vector<std::u16string> words = section ? Words(section) : std::vector<std::u16string>{};
    EXPECT_EQ(words.size() == 2 && words[1] == u"678", c.learns) << c.constraint;
  }
}

// The aids inside an entry of the window: capitals as typed, the read-back learning the
// last word and dropping a pending proposal.
class RecordingView : public ImeWindowView {
 public:
  void clientRect(std::int32_t* x, std::int32_t* y, std::int32_t* right, std::int32_t* bottom) override {
    *x = 0, *y = 0, *right = 240, *bottom = 320;
  }
  void show(const ImeLayout&, const std::u16string&, std::int32_t, bool, bool, bool) override {}
  void move(const ImeLayout&) override {}
  void hide() override {}
  void showAgain() override {}
  std::u16string text() override { return edit.text; }
  ImeEditState contents() override { return edit; }
  ImeEditState edit;
};

TEST_F(Dictionary, AnEntryCapitalisesProposesAndLearnsItsLastWord) {
  Write("[ANY]\n1=World\n");
  RecordingView view;
  ImeWindowSetView(&view);
  ImeShowRequest request;
  request.predictive = 1;
  request.capitalMode = kImeCapsSentence;
  ::testing::internal::CaptureStdout();
  ImeWindowShow(request);
  for (char16_t unit : std::u16string(u"hi. w")) {
    view.edit.text += unit;
    view.edit.caret = view.edit.selectionStart = view.edit.selectionEnd = static_cast<std::int32_t>(view.edit.text.size());
    ImeWindowEditChanged(view.edit);
  }
  EXPECT_EQ(view.edit.text, u"Hi. World");  // "W" capital, then proposed
  EXPECT_EQ(view.edit.selectionStart, 5);
  ImeWindowConfirm();
  const char16_t* back = nullptr;
  std::int32_t length = 0;
  ASSERT_EQ(ImeWindowGetTextAndHide(&back, &length), 1);
  ImeWindowEndEntry();
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::u16string(back, length), u"Hi. W");
  // "Hi." was learned at the space, "W" at the read-back (the caret at the end).
  EXPECT_EQ(Words("ANY"), (std::vector<std::u16string>{u"World", u"Hi.", u"W"}));
  EXPECT_NE(printed.find("write ini file: \"W\"\n"), std::string::npos);
  ImeWindowHideAll();
  ImeWindowSetView(nullptr);
}

}  // namespace
