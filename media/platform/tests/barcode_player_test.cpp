// The barcode reader over cvcl20_barcode.ini in a scratch program folder: canned data, the
// debug switches, data files and the limits on what it reads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "media/platform/barcode_player.h"
#include "media/platform/platform_family.h"
#include "media/platform/snapshot_encoding.h"
#include "settings/file_functions.h"

namespace quor {
namespace {

// Each test works in a fresh temporary folder set as the program folder and drives one reader
// through the function table of the handler's first typed control. The tests steer the reader by
// rewriting cvcl20_barcode.ini between calls on the same player. The new text counts from the next
// call, so every expectation belongs to the latest Ini() before it. Data() and Type() fetch a
// result as a plain string and can hand back the raw return code.
class Barcode : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/barcode_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    SetProgramFolder(folder_);
    player_ = h_->create();
  }
  void TearDown() override {
    // The player goes while its folder still exists, and the program folder is reset before the
    // directory is removed, so the setting does not outlive the path.
    h_->destroy(player_);
    SetProgramFolder("");
    std::filesystem::remove_all(folder_);
  }
  // Opening truncates the file, so each call replaces the whole text. The temporary stream closes
  // at the end of the statement, which puts the text on disk before the next player call.
  void Ini(const std::string& text) { std::ofstream(Path("cvcl20_barcode.ini")) << text; }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  const MediaBarcodeFunctions* F() const {
    return static_cast<const MediaBarcodeFunctions*>(h_->extension->typed->controls[0].functions);
  }
  // Copies the bytes before releaseData, as the address comes from the player. A failure and an
  // empty result both give "", so a test that must tell them apart passes result.
  std::string Data(std::int32_t* result = nullptr) {
    const std::uint8_t* address = nullptr;
    std::int32_t size = -1;
    std::int32_t r = F()->getData(player_, &address, &size);
    if (result) *result = r;
    std::string data = r == 0 && address ? std::string(reinterpret_cast<const char*>(address), size) : "";
    F()->releaseData(player_);
    return data;
  }
  // Narrows each 16-bit unit to a char, which suits ASCII type names only. A null pointer gives an
  // empty string.
  std::string Type(std::int32_t* result = nullptr) {
    const std::uint16_t* chars = nullptr;
    std::int32_t count = -1;
    std::int32_t r = F()->getCodeType(player_, &chars, &count);
    if (result) *result = r;
    std::string type;
    for (std::int32_t i = 0; chars && i < count; ++i) type += static_cast<char>(chars[i]);
    return type;
  }
  std::string folder_;
  const MediaHandler* h_ = barcodeHandler();
  std::int32_t player_ = 0;
};

TEST_F(Barcode, WithoutAnIniFileTheDefaultsAreRead) {
  EXPECT_EQ(F()->capture(player_), 0) << "behaviour 1: a notice, then the ini file";
  EXPECT_EQ(Data(), "abcde");
  EXPECT_EQ(Type(), "JAN");
  EXPECT_EQ(F()->prepare(player_), 0);
}

TEST_F(Barcode, TheIniFilesCannedDataAndType) {
  Ini("[common]\nbehavior=0\n[barcode_data]\ndata=4901234567894\ntype=EAN\n");
  ASSERT_EQ(F()->capture(player_), 0);
  EXPECT_EQ(Data(), "4901234567894");
  EXPECT_EQ(Type(), "EAN");
  // No second capture is needed: getData goes by the ini text of the moment. The 300 characters
  // come back as 255.
  Ini("[common]\nbehavior=0\n[barcode_data]\ndata=" + std::string(300, 'x') + "\n");
  EXPECT_EQ(Data().size(), 255u) << "cut to the 256-byte buffer";
  Ini("[common]\nbehavior=7\n");
  EXPECT_EQ(F()->capture(player_), -1);
}

TEST_F(Barcode, DataFilesGiveTheirBytes) {
  // The explicit length of 5 keeps the NUL and the two letters after it; built from the bare
  // literal, the string would end after two bytes.
  std::ofstream(Path("code.bin"), std::ios::binary) << std::string("\x01\x02\0zz", 5);
  Ini("[common]\nbehavior=0\n[barcode_data]\ndataType=1\ndata=" + Path("code.bin") + "\n");
  ASSERT_EQ(F()->capture(player_), 0);
  EXPECT_EQ(Data(), std::string("\x01\x02\0zz", 5));
  Ini("[common]\nbehavior=0\n[barcode_data]\ndataType=1\ndata=" + Path("missing.bin") + "\n");
  std::int32_t result = 0;
  Data(&result);
  EXPECT_EQ(result, -1);
  Ini("[barcode_data]\ndataType=5\n");
  Data(&result);
  EXPECT_EQ(result, -1);
}

TEST_F(Barcode, TheDebugSectionMakesStepsFail) {
  Ini("[debug]\nprepare=1\nunprepare=1\ncapture=1\ngetdata=1\ngettype=1\n");
  EXPECT_EQ(F()->prepare(player_), -1);
  EXPECT_EQ(F()->unprepare(player_), -1);
  EXPECT_EQ(F()->capture(player_), -1);
  std::int32_t result = 0;
  Data(&result);
  EXPECT_EQ(result, -1);
  Type(&result);
  EXPECT_EQ(result, -1);
  // The value 2 differs from 1: the calls succeed and report a length of 0, while the pointer
  // still leads to text. The raw functions are called here because Data() and Type() would reduce
  // that to an empty string.
  Ini("[debug]\ngetdata=2\ngettype=2\n");
  const std::uint8_t* address = nullptr;
  std::int32_t size = -1;
  ASSERT_EQ(F()->getData(player_, &address, &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(address), "abcde");
  F()->releaseData(player_);
  const std::uint16_t* chars = nullptr;
  std::int32_t count = -1;
  ASSERT_EQ(F()->getCodeType(player_, &chars, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(chars[0], u'u');
  Ini("[debug]\ncapture=2\n");
  EXPECT_EQ(F()->capture(player_), 1) << "completes later, by an event";
}

TEST_F(Barcode, AnIniFileTooLargeToReadGivesTheDefaults) {
  // The text is 18 bytes over the limit and starts with a switch that would make prepare return
  // -1, so a result of 0 shows that the switch was not applied.
  Ini("[debug]\nprepare=1\n" + std::string(kBarcodeMaxIniBytes, ';'));
  EXPECT_EQ(F()->prepare(player_), 0);
  Ini("[debug]\nprepare=oops\n");
  EXPECT_EQ(F()->prepare(player_), 0) << "no digits read as 0";
}

TEST_F(Barcode, DecodeParametersAndTheOneLoadedReader) {
  // The pair only points into the two strings and counts UTF-16 units, so the strings are named
  // variables that outlive the pairs.
  auto pair = [](const std::u16string& key, const std::u16string& value) {
    return MediaParamPair{reinterpret_cast<const std::uint16_t*>(key.data()), static_cast<std::int32_t>(key.size()),
                          reinterpret_cast<const std::uint16_t*>(value.data()),
                          static_cast<std::int32_t>(value.size())};
  };
  std::u16string type = u"type", qr = u"qrcode", upper = u"QRCODE", kind = u"kind";
  MediaParamPair good = pair(type, qr), shouting = pair(type, upper), other = pair(kind, qr);
  EXPECT_EQ(F()->paramsSupported(player_, &good, 1), 1);
  // Values are compared with case, and the next call shows that an unknown key is refused even
  // with a known value. An empty list is accepted.
  EXPECT_EQ(F()->paramsSupported(player_, &shouting, 1), 0);
  EXPECT_EQ(F()->setDecodeParams(player_, &other, 1), -1);
  EXPECT_EQ(F()->setDecodeParams(player_, nullptr, 0), 0);
  std::int32_t second = h_->create();
  EXPECT_EQ(h_->load(player_), 0);
  // One reader can be loaded at a time: the second is refused until the first is unloaded.
  EXPECT_EQ(h_->load(second), -1);
  EXPECT_EQ(h_->unload(player_), 0);
  EXPECT_EQ(h_->load(second), 0);
  h_->destroy(second);
  EXPECT_EQ(h_->load(player_), 0) << "destroying a loaded reader gives the count back";
  h_->unload(player_);
}

}  // namespace
}  // namespace quor
