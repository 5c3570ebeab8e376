// The phone-data stores in the real emulator window (offscreen): an NXCL MIDlet works a
// prepared project (a received box with four mails, an empty sent box, an address file),
// the test answers the mail-send and remainder dialogs, and the files on disk are checked
// afterwards: a mail renamed read, one deleted, a remainder mark cleared, an entry added
// to address.csv, two sent mails stored with their final send states.
#include <QComboBox>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gui/dialogs/dialog_framework.h"
#include "gui/dialogs/native_device_dialogs.h"
#include "net/http/tests/network_window_test.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOutcomeList = 20050;
constexpr int kSendSucceeded = 0, kSendFailed = 1, kRemainderSucceeded = 0;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReceivedMail(const std::string& date, const std::string& subject, const std::string& extra = "") {
  return "From: Taro <taro@example.jp>\r\nTo: me@example.jp\r\nDate: " + date + "\r\nSubject: " + subject + "\r\n" +
         extra + "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\nbody of " + subject + "\r\n";
}

const char kPictureMail[] =
    "From: Hanako <hanako@example.jp>\r\nTo: me@example.jp\r\nDate: Fri, 3 Jan 2025 10:00:00 +0900\r\n"
    "Subject: pic\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
    "--B\r\nContent-Type: text/plain\r\n\r\nsee the picture\r\n"
    "--B\r\nContent-Type: image/png\r\nContent-Disposition: attachment; filename=\"cat.png\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nAAECAwQFBgcICQ==\r\n--B--\r\n";

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class PhoneDataInTheEmulator : public NetworkWindowTest {
 protected:
  void SetUp() override {
    NetworkWindowTest::SetUp();
    received_ = fs::path(Folder()) / "mail" / "received";
    sent_ = fs::path(Folder()) / "mail" / "sent";
    storage_ = fs::path(Folder()) / "handset storage";
    address_ = fs::path(Folder()) / "mail" / "address.csv";
    fs::create_directories(received_);
    fs::create_directories(storage_ / "Pictures");
    std::ofstream(received_ / "20250101100000.emn", std::ios::binary)
        << ReceivedMail("Wed, 1 Jan 2025 10:00:00 +0900", "one");
    std::ofstream(received_ / "20250102100000.emn", std::ios::binary)
        << ReceivedMail("Thu, 2 Jan 2025 10:00:00 +0900", "part", "X-Ombrel-Remainder: 1\r\n");
    std::ofstream(received_ / "20250103100000.emn", std::ios::binary) << kPictureMail;
    std::ofstream(received_ / "20250104100000.eml", std::ios::binary)
        << ReceivedMail("Sat, 4 Jan 2025 10:00:00 +0900", "four");
    std::ofstream(storage_ / "Pictures" / "photo.png", std::ios::binary) << std::string(1000, 'p');
    std::ofstream(address_, std::ios::binary)
        << "Taro,\xC0\xDB\xB3,03-1111-2222,,,taro@example.jp,,,,,,,,1,0\r\n"
           "Hanako,\xCA\xC5\xBA,0322223333,,,hanako@example.jp,,,,,,,,2,0\r\n"
           "Secret,\xC1\xB4,,,,,,,,,,,,2,1\r\n";
  }
  void TearDown() override {
    CDialog::SetShownHook({});
    NetworkWindowTest::TearDown();
  }
  std::string PhoneDataProject() {
    std::string path = Project("phonedata", kTrustedThirdPartyDomain);
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    project->SetPath(kPathReceivedMail, received_.string());
    project->SetPath(kPathSentMail, sent_.string());
    project->SetPath(kPathAddressBook, address_.string());
    project->m_handset.m_storage.m_handsetFolder = storage_.string();
    project->m_java.m_network.m_connected = 1;
    project->m_status.m_handset.m_signal = 3;
    // A handset with the phone-data classes (mail agent, address book, mail boxes).
    project->m_handset.m_optionPack.m_flags[OptionPack::kUnit1] = 1;
    project->m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 1;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  std::string Descriptor() {
    std::string path = Folder() + "/phonedata.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: PhoneDataTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_PHONE_DATA_JAR) << "MIDlet-1: PhoneData, , PhoneDataMidlet\n"
        << "MIDqlet-API: NXCL\n";
    return path;
  }
  void ExpectLine(const std::string& line) {
    EXPECT_NE(Console().toStdString().find(line + "\n"), std::string::npos) << line << "\n---\n"
                                                                             << Console().toStdString();
  }

  fs::path received_, sent_, storage_, address_;
};

TEST_F(PhoneDataInTheEmulator, WorksTheStoresAndTheFilesFollow) {
  // The dialogs as the developer answers them: the first send succeeds, the second fails,
  // the remainder is fetched. What they showed is kept.
  std::vector<std::string> shown;
  std::vector<int> sendAnswers = {kSendSucceeded, kSendFailed};
  CDialog::SetShownHook([&](CDialog& dialog) {
    int choice = -1;
    if (dynamic_cast<CMailSendDlg*>(&dialog)) {
      choice = sendAnswers.empty() ? kSendFailed : sendAnswers.front();
      if (!sendAnswers.empty()) sendAnswers.erase(sendAnswers.begin());
      shown.push_back((dialog.ItemText(20010) + " " + dialog.ItemText(20030)).toStdString());
    } else if (dynamic_cast<CMailRemainderDlg*>(&dialog)) {
      choice = kRemainderSucceeded;
      shown.push_back((dialog.ItemText(20010) + " " + dialog.ItemText(20030)).toStdString());
    } else {
      return;
    }
    auto* list = dialog.Item<QComboBox>(kOutcomeList);
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(choice);
    dialog.PressOk();
  });
  ASSERT_TRUE(Start({PhoneDataProject(), "-direct", Descriptor()}));
  ASSERT_TRUE(RunUntil("done\n")) << Console().toStdString();

  ExpectLine("counts 4 0 3 rest 997 0");
  ExpectLine("second open refused");
  ExpectLine("received 4 unread 3 four pic part one");
  ExpectLine("mail from <hanako@example.jp> to me@example.jp subject pic body see the picture attached 1 cat.png 11 "
             "last 0 read false");
  ExpectLine("marked read true unread 2");
  ExpectLine("attachment 2 IOException");
  ExpectLine("deleted size 3");
  ExpectLine("deleted body IOException");
  ExpectLine("remainder asked 0");
  ExpectLine("remainder event 0");
  ExpectLine("closed box IOException");
  ExpectLine("closed mail IOException");
  ExpectLine("book 3 listed Taro Hanako row ta Taro group 2 Hanako mail Hanako");
  ExpectLine("bad entry Cannot add the entry: -303");
  ExpectLine("added 4 group 2 Hanako Jiro");
  ExpectLine("measure " + std::to_string(1000 + 9 + 18 + 6 + 5));
  ExpectLine("send 0");
  ExpectLine("sent event 0");
  ExpectLine("send with a line feed -204");
  ExpectLine("sent event -1");
  ExpectLine("sent box 2 Hello=1 Again=3");
  // The sent box shares the received box's code: no unread count, the stores' capacity, a
  // null mail refused, a second close harmless and a closed box refused.
  ExpectLine("sent unread 0 max 1000");
  ExpectLine("sent null NullPointerException");
  ExpectLine("closed sent box IOException");
  EXPECT_FALSE(Console().contains("failed")) << Console().toStdString();
  // The mail box's rest count is no count: the native logs it and answers 0; a failing store
  // operation leaves its trace line.
  EXPECT_TRUE(Console().contains("RkNxclPhoneDataGetRestCount ERROR")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("TAG='PFRecvMailGetAttachedFileName' TRACE='-1'")) << Console().toStdString();

  // The dialogs showed the mail and the remainder asked for.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[0].find("1"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("Hello"), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find("friend@example.jp"), std::string::npos) << shown[1];
  EXPECT_NE(shown[2].find("Again"), std::string::npos) << shown[2];

  // The files: read by renaming, deleted, the remainder mark gone, the entry saved.
  EXPECT_TRUE(fs::exists(received_ / "20250103100000.eml"));
  EXPECT_FALSE(fs::exists(received_ / "20250103100000.emn"));
  EXPECT_FALSE(fs::exists(received_ / "20250101100000.emn"));
  EXPECT_EQ(ReadFile(received_ / "20250102100000.emn").find("Remainder"), std::string::npos);
  const std::string book = ReadFile(address_);
  EXPECT_NE(book.find("\"Hanako\","), std::string::npos) << book;
  EXPECT_NE(book.find("\"Secret\","), std::string::npos) << book;
  const std::size_t jiro = book.find("Jiro");
  ASSERT_NE(jiro, std::string::npos) << book;
  EXPECT_EQ(std::count(book.begin(), book.begin() + static_cast<std::ptrdiff_t>(jiro), '\n'), 3) << "line 4:\n" << book;
  EXPECT_NE(book.find("\xBC\xDE\xDB\xB3", jiro), std::string::npos) << book;
  EXPECT_NE(book.find("090-1234-5678", jiro), std::string::npos) << book;
  EXPECT_EQ(book.find("Bad"), std::string::npos) << book;

  const std::vector<fs::path> stored = FilesIn(sent_);
  ASSERT_EQ(stored.size(), 2u);
  const std::string hello = ReadFile(stored[0]), again = ReadFile(stored[1]);
  EXPECT_EQ(stored[0].filename().string().size(), 18u);
  EXPECT_NE(hello.find("To: friend@example.jp\r\n"), std::string::npos) << hello;
  EXPECT_NE(hello.find("X-Ombrel-SendStatus: 1\r\n"), std::string::npos) << hello;
  EXPECT_NE(hello.find("Subject: Hello\r\n"), std::string::npos) << hello;
  EXPECT_NE(hello.find("Content-Type: image/png; name=\"photo.png\""), std::string::npos) << hello;
  EXPECT_NE(again.find("X-Ombrel-SendStatus: 3\r\n"), std::string::npos) << again;
  EXPECT_NE(again.find("once more"), std::string::npos) << again;

  // Python's email package reads the stored mail: its parts and the attachment's bytes.
  const std::string check = "python3 -c \"import email,sys; m=email.message_from_binary_file(open(sys.argv[1],'rb')); "
                            "p=[x for x in m.walk() if x.get_filename()]; "
                            "sys.exit(0 if m['Subject']=='Hello' and len(p)==1 and "
                            "p[0].get_payload(decode=True)==b'p'*1000 else 1)\" '" +
                            stored[0].string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << hello;
}

}  // namespace
