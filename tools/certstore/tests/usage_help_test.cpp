// Usage and manual pages, as the user sees them on the console.
#include "tools/certstore/tests/certstore_test_support.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace certstore_test;

namespace {

// Compares the usage text and both manuals with expected pages put together here. The usage page
// is spelled out in full, while the manuals are read from the source tree, get the program name
// filled in and, for Japanese, are converted to Shift_JIS. This notice closes all three pages.
// Usage belongs on stdout and help on stderr, both with exit code 0.
const std::string kNotice =
    "\n"
    "Certificate handling by the certstore certificate layer over OpenSSL 3\n"
    "(Copyright The OpenSSL Project Authors, Apache License 2.0, https://www.openssl.org/).\n"
    "\n";

// The program name appears only in the first line; the rest of the page is fixed.
std::string usageFor(const std::string& name) {
  return "Usage: " + name + " [OPTION] <pkcs7 filename>\n"
         "\n"
         "Certs is listed, imported, exported, and it removed for the \"pkcs7 file\".\n"
         "\n"
         "Main operation mode: (must)\n"
         "  -H, --help                     display detail help message\n"
         "  -L, --list                     list the cert of a pkcs7 file\n"
         "  -I, --import=filename          import from the cert file into a pkcs7 file\n"
         "  -E, --export=filename          export cert file from a pkcs7 file\n"
         "  -R, --remove                   remove cert from a pkcs7 file\n"
         "\n"
         "Operation modifiers: (optional)\n"
         "  -T, --type=PEM | DER           indicate the cert file type\n"
         "  -N, --number=digit(1-)         indicate an index number in the pkcs7 file\n"
         "\n" + kNotice;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. Putting certstore in for %s at position 0 continues at 9. from must not be
// empty, since an empty string is found at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string toShiftJis(const std::string& utf8) {
  iconv_t converter = iconv_open("SHIFT_JIS", "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string input = utf8;
  // Twice the input is enough: a Shift_JIS character takes at most two bytes, and a UTF-8
  // character takes at least one.
  std::string output(input.size() * 2, '\0');
  // iconv moves these pointers and lowers the counts as it converts, so it gets copies and not the
  // strings' own state.
  char* in = input.data();
  char* out = output.data();
  std::size_t inLeft = input.size(), outLeft = output.size();
  EXPECT_NE(iconv(converter, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(converter);
  // outLeft is now the unused tail, so subtracting it leaves exactly the converted bytes.
  output.resize(output.size() - outLeft);
  return output;
}

// The manual pages as the tree keeps them (the Japanese one in UTF-8).
std::string manualText(const std::string& file) { return readText(std::string(CERTSTORE_TEXT_DIR) + "/" + file); }

// The notice is added after the substitution because it is not part of the manual file.
std::string englishHelpFor(const std::string& name) {
  return replaceAll(manualText("help_en.txt"), "%s", name) + kNotice;
}

// The name is filled in while the text is still UTF-8, then everything is converted together. The
// notice is plain ASCII without a backslash or tilde, so it can be appended unconverted.
std::string japaneseHelpFor(const std::string& name) {
  return toShiftJis(replaceAll(manualText("help_ja.txt"), "%s", name)) + kNotice;
}

}  // namespace

// A file name alone counts as asking for nothing. Once an option such as -T is given without a
// mode, the program complains instead.
TEST(CertstoreUsage, NoArgumentsOrOnlyAFileNamePrintsUsageOnStdout) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"CertStoreSSL.p7b"}}) {
    RunResult result = runCertstore(args);
    EXPECT_EQ(result.out, usageFor("certstore"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
  }
}

// The expected name is the last path part up to its first dot, with its case kept:
// bin/certstore.exe.Exe gives certstore and tool.v2 gives tool. The dot in ./CertStore.EXE belongs
// to the folder and does not count.
TEST(CertstoreUsage, ProgramNameIsTheFileNameWithoutFolderAndExtension) {
  struct Case { std::string argv0, name; };
  for (const Case& c : {Case{"/opt/tools/certstore", "certstore"}, Case{"./CertStore.EXE", "CertStore"},
                        Case{"bin/certstore.exe.Exe", "certstore"}, Case{"tool.v2", "tool"},
                        Case{"x.exe.exe", "x"}}) {
    RunOptions options;
    options.argv0 = c.argv0;
    EXPECT_EQ(runCertstore({}, options).out, usageFor(c.name)) << c.argv0;
    // Error messages must use the same shortened name as the usage page.
    EXPECT_EQ(runCertstore({"-L"}, options).err, c.name + ": missing pkcs7 filename\n") << c.argv0;
  }
}

// The language may be attached to the option, follow it as a separate word or even stand before
// it, and its case does not matter.
TEST(CertstoreHelp, EnglishManualOnStderrForEveryWayOfAskingForIt) {
  const std::string expected = englishHelpFor("certstore");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-Hen"}, {"--help=en"}, {"-H", "en"}, {"-HEN"}, {"en", "--help"}}) {
    RunResult result = runCertstore(args);
    EXPECT_EQ(result.err, expected) << args.front();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exitCode, 0);
  }
}

// The other English test follows any edit of the manual file, while these literals do not, so they
// catch an unintended change of layout. The last one pins the blank line between manual and
// notice.
TEST(CertstoreHelp, EnglishManualKeepsItsLayout) {
  std::string help = runCertstore({"-Hen"}).err;
  EXPECT_EQ(help.rfind("\nNAME\n       certstore - certificate store utilities for the device emulator\n", 0), 0u);
  EXPECT_NE(help.find("       certstore is the tool to edit a certificate store file to read for \n"), std::string::npos);
  EXPECT_NE(help.find("         $ certstore CertStoreSSL.p7b --import=server.cer\n"), std::string::npos);
  EXPECT_NE(help.find("cate is specified.\n\n" + kNotice), std::string::npos);
}

// Japanese is used when no language is given and also when the word is not a known one, as with xx
// or a store name.
TEST(CertstoreHelp, JapaneseManualIsShiftJisAndTheDefault) {
  const std::string expected = japaneseHelpFor("certstore");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-H"}, {"--help"}, {"-Hja"}, {"-H", "JA"}, {"-Hxx"}, {"-H", "store.p7b"}}) {
    RunResult result = runCertstore(args);
    // Several cases begin with the same -H, so the last argument is the one that tells them apart.
    EXPECT_EQ(result.err, expected) << args.back();
    EXPECT_EQ(result.exitCode, 0);
  }
  // "\n名前\n" and the 表 of 表示 (whose second byte is a backslash) as Shift_JIS bytes.
  std::string help = runCertstore({"-H"}).err;
  EXPECT_EQ(help.rfind("\n\x96\xbc\x91\x4f\n", 0), 0u);
  EXPECT_NE(help.find("\x95\x5c\x8e\xa6"), std::string::npos);
}

// A made-up name is used so that the fixed text of the manual cannot add to the count; each hit is
// then a filled-in place.
TEST(CertstoreHelp, ProgramNameFillsAllNinePlaces) {
  RunOptions options;
  options.argv0 = "/somewhere/zzstore.exe";
  for (std::string language : {"en", "ja"}) {
    std::string help = runCertstore({"-H" + language}, options).err;
    std::size_t count = 0;
    for (std::size_t at = 0; (at = help.find("zzstore", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 9u) << language;
    EXPECT_EQ(help.find("%s"), std::string::npos) << language;
  }
}

// The store name follows -H and is only looked at as a language, so no file may be created under
// it.
TEST(CertstoreHelp, DoesNotTouchTheStoreFile) {
  ScratchDir dir;
  std::string store = dir.file("store.p7b");
  EXPECT_EQ(runCertstore({"-H", store}).exitCode, 0);
  EXPECT_FALSE(fs::exists(store));
}
