// The mail boxes over real folders: scanning, reading state, ids, deleting, saving and
// exporting attachments.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/pim/codec/string_output_stream.h"
#include "device/pim/mailbox/mail_box.h"
#include "input_streams.h"

namespace {

using namespace pim;
namespace fs = std::filesystem;

// Builds a small valid mail. A test spoils just the field it is about, such as the date or, with
// an empty string, the sender.
std::string mail(const std::string& date, const std::string& from = "a@example.jp", const std::string& extra = "") {
  return "From: " + from + "\r\nTo: b@example.jp\r\nDate: " + date + "\r\n" + extra +
         "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\nbody\r\n";
}

// One text and two attachments whose names try the export: the first carries a path that climbs
// out of the folder, the second is just "..". The parts have no transfer encoding, so their bytes
// are stored as they stand.
std::string withAttachments() {
  return "From: a@example.jp\r\nTo: b@example.jp\r\nDate: Thu, 2 Jan 2025 10:00:00 +0900\r\n"
         "Content-Type: multipart/mixed; boundary=B\r\n\r\n"
         "--B\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
         "--B\r\nContent-Type: image/png\r\nContent-Disposition: attachment; filename=\"../../evil/pic.png\"\r\n"
         "X-Ombrel-Copyright: 2\r\n\r\nPNGDATA\r\n"
         "--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"..\"\r\n"
         "\r\nDOTS\r\n"
         "--B--\r\n";
}

class MailBoxes : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("pim_mailbox_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // One test takes the write permission away. It is given back here because remove_all couldn't
    // empty the folder without it, even after that test stopped early.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  void put(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the box reads it. Binary mode keeps the CRLF line ends.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string folder() const { return folder_.string(); }
  fs::path folder_;
};

std::vector<std::uint32_t> listIds(const CMailBox& box, bool newestFirst) {
  CStringOutputStream out;
  box.ListIds(newestFirst, out);
  std::vector<std::uint32_t> ids(out.Text().size() / 4);
  // Copies the little-endian bytes straight into integers, so the numbers come out right on a
  // little-endian host.
  std::memcpy(ids.data(), out.Text().data(), ids.size() * 4);
  return ids;
}

TEST_F(MailBoxes, ScanAcceptsValidMailsByName) {
  put("20250102100000.emn", mail("Thu, 2 Jan 2025 10:00:00 +0900"));
  put("20250102090000.eml", mail("Thu, 2 Jan 2025 09:00:00 +0900"));
  put("20250102110000.eml", mail("Thu, 2 Jan 2025 11:00:00 +0900"));
  // This mail and the next three but one are left out of the box, each for one reason: here a date
  // that can't be parsed, then an empty sender, a scratch file's ending, and last a name without a
  // mail extension.
  put("20250102120000.eml", mail("not a date"));
  put("20250102130000.eml", mail("Thu, 2 Jan 2025 13:00:00 +0900", ""));
  put("20250102140000.eml.swp", mail("Thu, 2 Jan 2025 14:00:00 +0900"));
  put("notes.eml.txt", mail("Thu, 2 Jan 2025 15:00:00 +0900"));
  put("readme.txt", mail("Thu, 2 Jan 2025 16:00:00 +0900"));
  CReceivedMailBox box;
  ASSERT_EQ(box.ScanFolder(folder(), 100), 0);
  // In name order the accepted mails are 09:00 (id 0), 10:00 (id 1), 11:00 (id 2) and
  // notes.eml.txt (id 3), since digits sort before letters. Only the 10:00 one is unread.
  ASSERT_EQ(box.GetCount(), 4u);
  EXPECT_EQ(box.GetUnreadCount(), 1);
  EXPECT_EQ(box.FindById(3)->GetName(), "notes.eml.txt");
  // A name that holds no time gives the mail id -1, yet the mail is listed.
  EXPECT_EQ(box.FindById(3)->GetMailId(), -1);
  EXPECT_EQ(box.FindByMailId(MailIdFromFileName("20250102110000.eml"))->GetId(), 2);
  // The dates rise in the same order as the names here, so the list from newest to oldest is
  // simply the ids reversed.
  EXPECT_EQ(listIds(box, true), (std::vector<std::uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(listIds(box, false), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  CReceivedMailBox limited;
  ASSERT_EQ(limited.ScanFolder(folder(), 2), 0);
  EXPECT_EQ(limited.GetCount(), 2u);
}

TEST_F(MailBoxes, EmptyAndMissingFolders) {
  CSentMailBox box;
  EXPECT_EQ(box.ScanFolder(folder(), 10), 0);
  EXPECT_EQ(box.GetCount(), 0u);
  EXPECT_EQ(box.GetFirstFreeId(), 0);
  // The second scan fails and must leave the folder of the first one in place, which the next
  // check confirms.
  EXPECT_EQ(box.ScanFolder((folder_ / "missing").string(), 10), kMailBoxFolderUnreadable);
  EXPECT_EQ(box.GetFolder(), folder());
}

TEST_F(MailBoxes, SetReadRenamesTheFile) {
  put("20250102100000.emn", mail("Thu, 2 Jan 2025 10:00:00 +0900"));
  CReceivedMailBox box;
  box.ScanFolder(folder(), 10);
  auto* entry = static_cast<CReceivedMailEntry*>(box.FindById(0));
  ASSERT_NE(entry, nullptr);
  // Taken before the rename, to show that the mail id doesn't depend on the ending and so survives
  // a change of the read state.
  const std::int32_t mailId = entry->GetMailId();
  EXPECT_TRUE(entry->SetRead(true));
  // Already read, so nothing is renamed and the result is false.
  EXPECT_FALSE(entry->SetRead(true));
  EXPECT_TRUE(fs::exists(folder_ / "20250102100000.eml"));
  EXPECT_FALSE(fs::exists(folder_ / "20250102100000.emn"));
  EXPECT_EQ(entry->GetMailId(), mailId);
  EXPECT_EQ(box.GetUnreadCount(), 0);
  EXPECT_TRUE(entry->SetRead(false));
  EXPECT_TRUE(fs::exists(folder_ / "20250102100000.emn"));
}

TEST_F(MailBoxes, DeleteAndFirstFreeIds) {
  // All three mails have the same date, so the ids 0, 1 and 2 can come from the file names alone.
  for (const char* name : {"20250102100000.eml", "20250102110000.eml", "20250102120000.eml"})
    put(name, mail("Thu, 2 Jan 2025 10:00:00 +0900"));
  CSentMailBox box;
  box.ScanFolder(folder(), 10);
  ASSERT_TRUE(box.Delete(0));
  EXPECT_FALSE(fs::exists(folder_ / "20250102100000.eml"));
  EXPECT_EQ(box.GetFirstFreeId(), 0);
  EXPECT_FALSE(box.Delete(0));
  box.Add(box.CreateEntry(0));
  // Ids 1 and 2 are still there and 0 was just filled again, so the first gap is 3.
  EXPECT_EQ(box.GetFirstFreeId(), 3);
  // The file is removed behind the box's back. Delete must then fail and keep the entry, since it
  // drops an entry only after removing its file.
  fs::remove(folder_ / "20250102120000.eml");
  EXPECT_FALSE(box.Delete(2));
  EXPECT_NE(box.FindById(2), nullptr);
}

TEST_F(MailBoxes, SaveReplacesTheFileThroughAScratchFile) {
  put("20250102100000.eml", mail("Thu, 2 Jan 2025 10:00:00 +0900"));
  CSentMailBox box;
  box.ScanFolder(folder(), 10);
  CMailBoxEntry* entry = box.FindById(0);
  ASSERT_TRUE(entry->GetHeader().SetSendStatus(2));
  ASSERT_TRUE(entry->Save());
  EXPECT_FALSE(fs::exists(folder_ / "20250102100000.eml.swp"));
  // A second box reads the folder afresh, so the status checked below comes from the saved file
  // and not from memory.
  CSentMailBox again;
  again.ScanFolder(folder(), 10);
  ASSERT_EQ(again.GetCount(), 1u);
  EXPECT_EQ(again.FindById(0)->GetHeader().GetSendStatus(), 2);
  std::string newFolder, newName;
  // The folder returned is the one scanned above; only the ending is added to the time text.
  box.GetNewFileName("20250103000000", newFolder, newName);
  EXPECT_EQ(newFolder, folder());
  EXPECT_EQ(newName, "20250103000000.eml");
}

TEST_F(MailBoxes, SaveThatCannotWriteLeavesTheOldFileWhole) {
  // Root may write in spite of the permission bits, so the save would succeed and the test would
  // prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const std::string original = mail("Thu, 2 Jan 2025 10:00:00 +0900");
  put("20250102100000.eml", original);
  CSentMailBox box;
  box.ScanFolder(folder(), 10);
  box.FindById(0)->GetHeader().SetSendStatus(4);
  // Without write permission on the folder no scratch file can be created there, so Save has to
  // fail before it touches the mail.
  fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_FALSE(box.FindById(0)->Save());
  fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
  std::ifstream in(folder_ / "20250102100000.eml", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
}

TEST_F(MailBoxes, AttachmentsAreListedAndExportedInsideTheFolder) {
  put("20250102100000.eml", withAttachments());
  auto box = std::make_unique<CReceivedMailBox>();
  box->ScanFolder(folder(), 10);
  CMailBoxEntry* entry = box->FindById(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetAttachmentCount(), 2);
  std::string name;
  entry->GetAttachmentName(1, name);
  // The name is reported as the mail gives it, path included; only the export cuts it down.
  EXPECT_EQ(name, "../../evil/pic.png");
  EXPECT_EQ(entry->GetAttachmentCopyrightClass(1), 2);
  // There are two attachments, so number 3 finds no part and gives -1.
  EXPECT_EQ(entry->GetAttachmentCopyrightClass(3), -1);
  CStringOutputStream text;
  entry->WriteTextBodies(text);
  // The length is given because the size field holds zero bytes: four for the size and five for
  // "hello". The attachments aren't text and add nothing.
  EXPECT_EQ(text.Text(), std::string("\x05\0\0\0hello", 9));
  std::string first, again, second, missing, refused;
  const auto inFolder = [&](const std::string& name) { return folder() + "/" + name; };
  entry->ExportAttachment(1, inFolder, first);
  // The second export of number 1 must return the recorded path, not write another file.
  entry->ExportAttachment(1, inFolder, again);
  entry->ExportAttachment(2, inFolder, second);
  entry->ExportAttachment(3, inFolder, missing);
  // A name the mapping refuses is not written anywhere.
  auto refusing = std::make_unique<CReceivedMailBox>();
  // A separate box is needed, because the first one has already recorded attachment 1 and would
  // return its path without asking the mapping.
  refusing->ScanFolder(folder(), 10);
  refusing->FindById(0)->ExportAttachment(1, [](const std::string&) { return std::string(); }, refused);
  EXPECT_EQ(refused, "");
  EXPECT_EQ(first, (folder_ / "20250102100000.eml_pic.png").string());
  EXPECT_EQ(again, first);
  // The last component of ".." is still "..", which can't be a file name, so the four-digit number
  // takes its place.
  EXPECT_EQ(second, (folder_ / "20250102100000.eml_0002").string());
  EXPECT_EQ(missing, "");
  std::ifstream in(first, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNGDATA");
  // Destroying the box destroys its entries, and they remove the files they exported. The content
  // therefore has to be read before this line.
  box.reset();
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

}  // namespace
