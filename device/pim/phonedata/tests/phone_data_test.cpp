// The phone-data stores over real folders and an address file: the dispatch, the handle
// and index checks, the address book, the mail boxes, the sent-mail writer and the mail
// agent with its dialogs answered by a fake window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "settings/data_folder_map.h"
#include "device/handset/native_ui_requests.h"
#include "device/pim/codec/utf16_text.h"
#include "device/pim/phonedata/phone_data.h"
#include "device/pim/phonedata/phone_data_stores.h"
#include "vm/platform/log/emu_log.h"
#include "project_data.h"
#include "vm/platform/vm_word.h"
#include "vm/support/vm_options.h"

namespace {

using namespace quor;
namespace fs = std::filesystem;

// Drives the stores' entry points over real files in a temporary folder and checks return codes,
// worker results and the files left behind. Type 0 is the received box, 1 the sent box and 2 the
// address book. A listing, search, delete, measure or send gives an immediate code; its outcome
// comes later through a sink into globals under one mutex, where waitFor and waitForEvent block
// for it. Mail dialogs go to a fake sender that records them and returns a preset answer. The
// fixture installs project, roots, sinks and sender before each test, and removes them after the
// workers have ended.
struct Completion {
  std::int32_t handle, result, value;
};

// Guards the vectors below, which the sinks and the fake window fill while the test thread may be
// scanning them.
std::mutex gLock;
std::condition_variable gArrived;
std::vector<Completion> gCompletions;
std::vector<std::pair<std::int32_t, std::int32_t>> gEvents;
std::vector<std::string> gDialogs;
// What the fake window returns as the dialog's outcome, so a test sets it before it sends. An
// answer of -2 ends up as send status 2 in the stored mail and 0 as status 1; both also arrive
// unchanged as the value of event 421.
std::intptr_t gAnswer = 0;

std::int32_t recordCompletion(std::int32_t handle, std::int32_t result, std::int32_t value) {
  std::lock_guard<std::mutex> hold(gLock);
  gCompletions.push_back({handle, result, value});
  gArrived.notify_all();
  return 0;
}

std::int32_t recordEvent(std::int32_t event, std::int32_t value) {
  std::lock_guard<std::mutex> hold(gLock);
  gEvents.emplace_back(event, value);
  gArrived.notify_all();
  return 0;
}

// The fake window: notes the code and the texts, answers gAnswer.
std::intptr_t answerDialog(std::uint32_t code, std::intptr_t value) {
  // Every code but DMLS is labelled DMLR and its value read as a MailRemainderRequest, so a
  // further kind of dialog needs its own branch here before a test raises it.
  std::string line = code == DevUiCode("DMLS") ? "DMLS" : "DMLR";
  if (code == DevUiCode("DMLS")) {
    auto* r = reinterpret_cast<MailSendRequest*>(value);
    // The request carries its texts as VM words, turned back into char pointers here. Appending
    // stops at the first zero, so a recipient list shows up as its first address.
    line += std::string(" ") + fromVmWord<char>(r->subject) + " " + fromVmWord<char>(r->destination);
  } else {
    auto* r = reinterpret_cast<MailRemainderRequest*>(value);
    line += " " + std::to_string(r->listId) + " " + std::to_string(r->elementId);
  }
  // Taken only after the line is built, so the texts are read outside the lock and just the push
  // and the answer are inside it.
  std::lock_guard<std::mutex> hold(gLock);
  gDialogs.push_back(line);
  return gAnswer;
}

// Looks through all completions again after each wake, so results may arrive in any order and one
// that came before the call is found at once. The first match wins and nothing is removed, so a
// handle must not be used twice within a test.
Completion waitFor(std::int32_t handle) {
  std::unique_lock<std::mutex> hold(gLock);
  for (;;) {
    for (const Completion& c : gCompletions)
      if (c.handle == handle) return c;
    // The ten seconds start afresh with each wake. On a timeout the -999 values make the caller's
    // comparison fail instead of leaving the test hanging.
    if (gArrived.wait_for(hold, std::chrono::seconds(10)) == std::cv_status::timeout) return {handle, -999, -999};
  }
}

// Returns the oldest event without removing it. A test that expects a second event has to clear
// gEvents before it triggers that one, or it gets the first again. A timeout gives {0, 0}, which
// matches neither event 420 nor 421.
std::pair<std::int32_t, std::int32_t> waitForEvent() {
  std::unique_lock<std::mutex> hold(gLock);
  gArrived.wait_for(hold, std::chrono::seconds(10), [] { return !gEvents.empty(); });
  return gEvents.empty() ? std::pair{0, 0} : gEvents.front();
}

// Needs a closing zero and keeps only the low byte of each unit, so it suits ASCII results. Text
// outside ASCII must be compared as UTF-16, as GroupNames does for group 0.
std::string text(const std::uint16_t* units) {
  std::string out;
  while (*units) out.push_back(static_cast<char>(*units++));
  return out;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The extra text goes in among the header fields, so it must be whole lines ending in \r\n;
// without that ending it would run into Content-Type. The two To addresses are what the address
// count of 2 in the received-box test rests on.
std::string receivedMail(const std::string& date, const std::string& subject, const std::string& extra = "") {
  return "From: Taro <taro@example.jp>\r\nTo: me@example.jp, you@example.jp\r\nDate: " + date + "\r\nSubject: " +
         subject + "\r\n" + extra + "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\nbody of " + subject + "\r\n";
}

// The base64 part holds ten bytes, 0 to 9: sixteen characters give twelve bytes, less two for the
// padding. Unlike receivedMail it has a Reply-To field and a multipart body, so its one attachment
// has number 1.
const char kWithAttachment[] =
    "From: a@example.jp\r\nTo: b@example.jp\r\nReply-To: r@example.jp\r\nDate: Fri, 3 Jan 2025 10:00:00 +0900\r\n"
    "Subject: pic\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
    "--B\r\nContent-Type: text/plain\r\n\r\nsee the picture\r\n"
    "--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"data.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nAAECAwQFBgcICQ==\r\n--B--\r\n";

class PhoneData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the folder, so whatever an aborted run left there is removed first.
    root_ = fs::temp_directory_path() / ("pim_phone_data_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // Neither the sent folder nor address.csv is made here. Opening the sent box creates its
    // folder, and without an address file the book counts as empty, with 1000 entries free.
    for (const char* folder : {"received", "storage/Pictures"}) fs::create_directories(root_ / folder);
    project_.SetPath(kPathReceivedMail, (root_ / "received").string());
    project_.SetPath(kPathSentMail, (root_ / "sent").string());
    project_.SetPath(kPathAddressBook, (root_ / "address.csv").string());
    project_.SetPath(kPathHandsetStorage, (root_ / "storage").string());
    // Connected and with a signal, so sending is possible by default. Clearing the signal gives
    // -22 and clearing the connection gives -23.
    project_.m_java.m_network.m_connected = 1;
    project_.m_status.m_handset.m_signal = 3;
    // The stores get a pointer to the fixture's own project, so a test can change a setting in
    // project_ and the next call follows it. TearDown has to take the pointer back before the
    // fixture is destroyed.
    SetCurrentProject(&project_);
    // Makes handset paths resolve inside the test folder: /ms/Pictures/p.png is the file
    // storage/Pictures/p.png under root_.
    DataFolderSetRoots((root_ / "storage").c_str(), "");
    PhoneDataSetCompletionSink(recordCompletion);
    PhoneDataSetMailAgentEventSink(recordEvent);
    DevUiSetMainWindow(this);
    DevUiSetSender(answerDialog);
    gCompletions.clear();
    gEvents.clear();
    gDialogs.clear();
    gAnswer = 0;
  }
  // The order matters. Workers must end first, since they may still use the project, the files and
  // the sinks. The stores close next, while the project and folder still exist, because closing
  // the book writes address.csv. Only then are the sinks, roots and project withdrawn and the
  // folder deleted.
  void TearDown() override {
    PhoneDataWaitForWorkers();
    // Closing a store that is not open does nothing, so all three types can be closed whatever the
    // test opened.
    for (std::int32_t type : {0, 1, 2}) RkNxclPhoneDataClose(type);
    DevUiSetSender(nullptr);
    DevUiSetMainWindow(nullptr);
    PhoneDataSetCompletionSink(nullptr);
    PhoneDataSetMailAgentEventSink(nullptr);
    DataFolderSetRoots("", "");
    SetCurrentProject(nullptr);
    fs::remove_all(root_);
  }
  // Binary mode keeps the \r\n line ends as given. The temporary stream closes at the end of the
  // statement, so the bytes are on disk before the next call opens the box.
  void putMail(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / "received" / name, std::ios::binary) << bytes;
  }
  void putAddresses(const std::string& lines) { std::ofstream(root_ / "address.csv", std::ios::binary) << lines; }
  // A new entry "Jiro" with accuracy 1 and the given datum (the texts stay valid: static).
  static AddrBookElementData jiro(const char16_t* datum) {
    // Static, because the returned record holds only a pointer to the name. The size of 5 is the
    // four letters and the closing zero.
    static std::u16string name = u"Jiro";
    AddrBookElementData entry{};
    entry.name = {reinterpret_cast<std::uint16_t*>(name.data()), 5};
    entry.accuracy = 1;
    // Copies the characters without their zero; the zeroed record supplies it, so the datum must
    // be shorter than the field.
    std::memcpy(entry.datum, datum, std::char_traits<char16_t>::length(datum) * 2);
    return entry;
  }
  // Lists through the worker: the ids written.
  std::vector<std::int32_t> list(std::int32_t type, std::int32_t start, std::int32_t count, std::int32_t order) {
    // One slot more than asked for, filled with -7. If that last slot changes, the store has
    // written past the count it was given.
    std::vector<std::int32_t> ids(static_cast<std::size_t>(count) + 1, -7);
    const std::int32_t handle = nextHandle_++;
    EXPECT_EQ(RkNxclPhoneDataGetElements(type, start, count, ids.data(), order, handle), 0);
    Completion c = waitFor(handle);
    EXPECT_GE(c.value, 0);
    EXPECT_EQ(ids[static_cast<std::size_t>(count)], -7) << "written past the list";
    // The completion's value is the number of ids written, or a negative error. An error becomes
    // an empty list, as a negative number turned into size_t would ask for a huge one.
    ids.resize(static_cast<std::size_t>(c.value < 0 ? 0 : c.value));
    return ids;
  }
  // The kind picks what the key is compared with: 0 the group number as text, 1 the kana row, 2
  // the phone number, 3 the mail address. At most ten ids come back, from the first match on.
  std::vector<std::int32_t> search(std::int32_t kind, const std::u16string& key) {
    std::vector<std::int32_t> ids(10, -7);
    const std::int32_t handle = nextHandle_++;
    EXPECT_EQ(RkNxclAddrBookSearchElements(2, kind, reinterpret_cast<const std::uint16_t*>(key.c_str()), 0, 10,
                                           ids.data(), handle),
              0);
    ids.resize(static_cast<std::size_t>(waitFor(handle).value));
    return ids;
  }
  // An accepted delete returns 0 even if it fails later. The failure is in the completion:
  // deleting from a closed box starts normally and then reports -99. The address book refuses
  // deletion at once with -4, so this helper is for the mail boxes.
  Completion remove(std::int32_t type, std::int32_t id) {
    const std::int32_t handle = nextHandle_++;
    EXPECT_EQ(RkNxclPhoneDataDeleteElement(type, id, handle), 0);
    return waitFor(handle);
  }
  // Asks twice: a null buffer yields the size in UTF-16 units with the closing zero, then a buffer
  // of that size takes the text. The result left behind is that of the last call made.
  std::string subjectOf(std::int32_t type, std::int32_t id, std::int32_t* result) {
    std::int32_t size = 0;
    *result = RkNxclMailGetSubject(type, id, nullptr, &size);
    if (*result != 0 || size < 1) return std::string();
    std::vector<std::uint16_t> buffer(static_cast<std::size_t>(size));
    *result = RkNxclMailGetSubject(type, id, buffer.data(), &size);
    return text(buffer.data());
  }

  fs::path root_;
  CProjectData project_;
  // Handles for the helpers count up from 1. Tests that pick their own use numbers well above
  // this, such as 77 or 500, so that waitFor cannot mix them up.
  std::int32_t nextHandle_ = 1;
};

TEST_F(PhoneData, DispatchAnswersByType) {
  struct Case {
    const char* call;
    std::int32_t got, expected;
  };
  std::uint8_t buffer[8];
  // The calls run while the table is being filled, with no store open. An unknown type gives -1,
  // and a known type that lacks the operation gives -4. The type is judged before the other
  // arguments, as the null pointers passed with refused types show.
  const Case cases[] = {
      {"rest count of received mail", RkNxclPhoneDataGetRestCount(0, 0), -4},
      {"rest count of sent mail", RkNxclPhoneDataGetRestCount(1, 0), -4},
      {"rest count of the empty book", RkNxclPhoneDataGetRestCount(2, 0), 1000},
      {"delete in the address book", RkNxclPhoneDataDeleteElement(2, 1, 99), -4},
      {"export a mail", RkNxclPhoneDataExportElement(0, 1, 0, buffer, 0), -4},
      {"export a sent mail", RkNxclPhoneDataExportElement(1, 1, 0, buffer, 0), -4},
      {"list max of 0", RkNxclPhoneDataGetListMaxCount(0, 0), 1000},
      {"list max of 1", RkNxclPhoneDataGetListMaxCount(1, 0), 1000},
      {"list max of 2", RkNxclPhoneDataGetListMaxCount(2, 0), 1000},
      {"open type 3", RkNxclPhoneDataOpen(3, 0), -1},
      {"open type -1", RkNxclPhoneDataOpen(-1, 0), -1},
      {"close type 3", RkNxclPhoneDataClose(3), -1},
      {"count type 3", RkNxclPhoneDataGetElementCount(3, 0), -1},
      {"list max type -1", RkNxclPhoneDataGetListMaxCount(-1, 0), -1},
      {"elements type 3", RkNxclPhoneDataGetElements(3, 0, 1, nullptr, 0, 1), -1},
      {"delete type -1", RkNxclPhoneDataDeleteElement(-1, 0, 1), -1},
      {"data type 3", RkNxclPhoneDataGetElementData(3, 0, nullptr, 0), -1},
      {"size type 3", RkNxclPhoneDataGetDataSize(3, 0, nullptr), -1},
      {"unread count of sent mail", RkNxclMailGetUnReadCount(1), -4},
      {"read state of sent mail", RkNxclMailSetState(1, 0, 1), -4},
      {"subject of the address book", RkNxclMailGetSubject(2, 0, nullptr, nullptr), -4},
      {"search in a mail box", RkNxclAddrBookSearchElements(0, 0, nullptr, 0, 1, nullptr, 1), -4},
      {"create in a mail box", RkNxclAddrBookCreateElement(0, nullptr, 0), -4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.call;
  EXPECT_TRUE(gCompletions.empty()) << "no worker starts for a refused request";
}

// Handles and indexes from Java are checked against the stores: nothing reaches a stale
// or missing element.
TEST_F(PhoneData, HandlesAndIndexesAreChecked) {
  putMail("20250101100000.emn", receivedMail("Wed, 1 Jan 2025 10:00:00 +0900", "one"));
  putMail("20250102100000.eml", kWithAttachment);
  putAddresses("Taro,\xC0\xDB\xB3,0311112222,,,taro@example.jp,,,,,,,,1,0\r\n");
  // A successful open returns the type it was given, so success is 0 for the received box but 2
  // for the book.
  ASSERT_EQ(RkNxclPhoneDataOpen(0, 0), 0);
  ASSERT_EQ(RkNxclPhoneDataOpen(2, 0), 2);
  std::uint16_t name[257];
  std::uint8_t bytes[32];
  std::int32_t size = 0;
  AddrBookElementData entry{};
  RecvMailElementData received{};
  struct Case {
    const char* call;
    std::int32_t got, expected;
  };
  // The codes tell the causes apart. A mail id outside the box gives -2. For addresses, 1000 and
  // -1 lie outside the id range and give -2, while 4 and 5 are possible ids without an entry and
  // give -3. Attachments count from 1, so 0 is refused like a number past the last. A missing
  // pointer or a bad listing argument gives -99.
  const Case open[] = {
      {"open an open box", RkNxclPhoneDataOpen(0, 0), -11},
      {"open the open book", RkNxclPhoneDataOpen(2, 0), -11},
      {"subject of an id past the count", RkNxclMailGetSubject(0, 2, nullptr, &size), -2},
      {"subject of a negative id", RkNxclMailGetSubject(0, -1, nullptr, &size), -2},
      {"attachment 0", RkNxclMailGetAttachedFileName(0, 1, 0, name, 256), -1},
      {"attachment past the count", RkNxclMailGetAttachedFileName(0, 1, 2, name, 256), -1},
      {"attachment of a mail without any", RkNxclMailGetAttachedFileName(0, 0, 1, name, 256), -1},
      {"data of attachment 2", RkNxclMailGetAttachedFileData(0, 1, 2, nullptr, &size), -1},
      {"copyright of attachment 5", RkNxclMailGetAttachedFileCopyright(0, 1, 5), -3},
      {"copyright of a missing mail", RkNxclMailGetAttachedFileCopyright(0, 9, 1), -2},
      {"element data without a record", RkNxclPhoneDataGetElementData(0, 0, nullptr, 0), -99},
      {"element data of a missing mail", RkNxclPhoneDataGetElementData(0, 7, &received, sizeof received), -2},
      {"size without a size pointer", RkNxclMailGetBody(0, 0, nullptr, nullptr), -99},
      {"address id 1000", RkNxclPhoneDataGetElementData(2, 1000, &entry, sizeof entry), -2},
      {"address id -1", RkNxclPhoneDataGetDataSize(2, -1, &entry), -2},
      {"missing address", RkNxclPhoneDataGetElementData(2, 5, &entry, sizeof entry), -3},
      {"export id 1000", RkNxclPhoneDataExportElement(2, 1000, 0, bytes, 0), -2},
      {"export a missing id", RkNxclPhoneDataExportElement(2, 4, 0, bytes, 0), -3},
      {"listing with a negative start", RkNxclPhoneDataGetElements(0, -1, 1, reinterpret_cast<std::int32_t*>(bytes), 0, 1), -99},
      {"listing with order 2", RkNxclPhoneDataGetElements(0, 0, 1, reinterpret_cast<std::int32_t*>(bytes), 2, 1), -99},
      {"listing without a list", RkNxclPhoneDataGetElements(2, 0, 1, nullptr, 0, 1), -99},
  };
  for (const Case& c : open) EXPECT_EQ(c.got, c.expected) << c.call;
  EXPECT_EQ(list(0, 5, 3, 1), std::vector<std::int32_t>{}) << "a start past the count writes nothing";

  // Closed stores hold nothing: their former elements are gone, not stale.
  EXPECT_EQ(RkNxclPhoneDataClose(0), 0);
  EXPECT_EQ(RkNxclPhoneDataClose(0), 0) << "closing a closed store does nothing";
  EXPECT_EQ(RkNxclPhoneDataClose(2), 0);
  // The rows depend on their order, which the braces guarantee: the count opens the box for itself
  // and finds 2 mails, and the subject call after it shows that the box was closed again. An
  // address answers -3 here rather than -2, because id 1 is in range and merely has no entry.
  const Case closed[] = {
      {"subject after close", RkNxclMailGetSubject(0, 0, nullptr, &size), -2},
      {"read state after close", RkNxclMailSetState(0, 0, 1), -2},
      {"address after close", RkNxclPhoneDataGetElementData(2, 1, &entry, sizeof entry), -3},
      {"unread count after close", RkNxclMailGetUnReadCount(0), 0},
      {"count opens for the call", RkNxclPhoneDataGetElementCount(0, 0), 2},
      {"and closes again", RkNxclMailGetSubject(0, 0, nullptr, &size), -2},
  };
  for (const Case& c : closed) EXPECT_EQ(c.got, c.expected) << c.call;
  EXPECT_EQ(list(0, 0, 3, 0), std::vector<std::int32_t>{}) << "a closed box lists nothing";
  EXPECT_EQ(remove(0, 0).value, -99) << "deleting in a closed box";
  EXPECT_TRUE(fs::exists(root_ / "received" / "20250101100000.emn"));
}

TEST_F(PhoneData, MailFileRemovedWhileOpenIsAnErrorForThatMail) {
  putMail("20250101100000.emn", receivedMail("Wed, 1 Jan 2025 10:00:00 +0900", "one"));
  putMail("20250102100000.emn", receivedMail("Thu, 2 Jan 2025 10:00:00 +0900", "two"));
  ASSERT_EQ(RkNxclPhoneDataOpen(0, 0), 0);
  // Takes the file away behind the open store. The ids were given out at opening and do not move
  // up: id 0 now fails with -2 while id 1 still names the second mail.
  fs::remove(root_ / "received" / "20250101100000.emn");
  std::int32_t result = 0;
  EXPECT_EQ(subjectOf(0, 0, &result), "");
  EXPECT_EQ(result, -2);
  RecvMailElementData r{};
  EXPECT_EQ(RkNxclPhoneDataGetDataSize(0, 0, &r), -2);
  EXPECT_EQ(RkNxclMailSetState(0, 0, 1), -2);
  EXPECT_EQ(remove(0, 0).value, -99);
  EXPECT_EQ(subjectOf(0, 1, &result), "two") << "the other mail is still there";
  EXPECT_EQ(result, 0);
}

// The ending carries the read state: the two .emn files are the unread ones and the .eml file is
// read. Ids follow the file names, so the mail with the attachment is id 1.
TEST_F(PhoneData, ReceivedBoxReadsListsMarksAndDeletes) {
  putMail("20250101100000.emn", receivedMail("Wed, 1 Jan 2025 10:00:00 +0900", "one"));
  putMail("20250102100000.eml", kWithAttachment);
  putMail("20250103100000.emn", receivedMail("Sat, 4 Jan 2025 10:00:00 +0900", "three", "X-Ombrel-Content-Type: sms\r\n"));
  ASSERT_EQ(RkNxclPhoneDataOpen(0, 0), 0);
  EXPECT_EQ(RkNxclPhoneDataGetElementCount(0, 0), 3);
  EXPECT_EQ(RkNxclMailGetUnReadCount(0), 2);
  EXPECT_EQ(list(0, 0, 5, 0), (std::vector<std::int32_t>{2, 1, 0})) << "newest first";
  EXPECT_EQ(list(0, 0, 5, 1), (std::vector<std::int32_t>{0, 1, 2})) << "oldest first";
  std::vector<std::int32_t> window(5, -7);
  // Newest first is 2, 1, 0, so starting at 1 leaves the two ids 1 and 0 for five slots. The other
  // three are set to 0, which is also a valid id, so a caller must go by the completion's value
  // and not by the list.
  ASSERT_EQ(RkNxclPhoneDataGetElements(0, 1, 5, window.data(), 0, 77), 0);
  EXPECT_EQ(waitFor(77).value, 2);
  EXPECT_EQ(window, (std::vector<std::int32_t>{1, 0, 0, 0, 0})) << "entries after the last one written are cleared";

  // Element data: sizes first, then the texts; without Reply-To the From address stands in.
  RecvMailElementData r{};
  ASSERT_EQ(RkNxclPhoneDataGetDataSize(0, 0, &r), 0);
  EXPECT_EQ(r.address.from.size, 18) << "the address keeps its angle brackets";
  EXPECT_EQ(r.address.replyTo.size, r.address.from.size);
  EXPECT_EQ(r.address.toCount, 2);
  std::vector<std::uint16_t> from(r.address.from.size), to(r.address.to.size), name(r.address.fromName.size),
      reply(r.address.replyTo.size);
  r.address.from.text = from.data();
  r.address.to.text = to.data();
  r.address.fromName.text = name.data();
  r.address.replyTo.text = reply.data();
  // A size of 0 means the text is not wanted, so no buffer is needed for it. A size left above 0
  // without a buffer makes the call fail with -99.
  r.address.cc.size = 0;
  ASSERT_EQ(RkNxclPhoneDataGetElementData(0, 0, &r, sizeof r), 0);
  EXPECT_EQ(text(from.data()), "<taro@example.jp>");
  EXPECT_EQ(text(name.data()), "Taro");
  EXPECT_EQ(text(reply.data()), "<taro@example.jp>");
  EXPECT_EQ(text(to.data()), "me@example.jp");
  EXPECT_EQ(text(to.data() + 14), "you@example.jp");
  EXPECT_EQ(r.readState, 0);
  EXPECT_EQ(r.mailType, 0);
  // Seconds since 1970 in UTC: 10:00 at +0900 is 01:00 UTC, which is 1735689600 for the start of
  // 2025 plus 3600.
  EXPECT_EQ(r.date, 1735693200);

  std::int32_t result = 0;
  EXPECT_EQ(subjectOf(0, 2, &result), "three");
  RecvMailElementData sms{};
  ASSERT_EQ(RkNxclPhoneDataGetDataSize(0, 2, &sms), 0);
  std::vector<std::uint16_t> smsTo(sms.address.to.size);
  sms.address.to.text = smsTo.data();
  sms.address.from.size = sms.address.fromName.size = sms.address.replyTo.size = 0;
  ASSERT_EQ(RkNxclPhoneDataGetElementData(0, 2, &sms, sizeof sms), 0);
  EXPECT_EQ(sms.mailType, 1);
  EXPECT_EQ(sms.address.toCount, 1) << "a short message has one To address";

  // The attachment: its name, and its bytes with one zero after them.
  std::uint16_t fileName[257] = {};
  ASSERT_EQ(RkNxclMailGetAttachedFileName(0, 1, 1, fileName, 256), 0);
  EXPECT_EQ(text(fileName), "data.bin");
  std::int32_t size = 0;
  ASSERT_EQ(RkNxclMailGetAttachedFileData(0, 1, 1, nullptr, &size), 0);
  ASSERT_EQ(size, 11);
  // Filled with 0xEE so that the eleventh byte proves the store wrote the closing zero itself; a
  // zeroed buffer would hide a missing one.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size), 0xEE);
  ASSERT_EQ(RkNxclMailGetAttachedFileData(0, 1, 1, data.data(), &size), 0);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  char path[260];
  // Asking for the path also puts the attachment into the handset's Pictures folder, named after
  // the mail file and the attachment with an underscore between. The file there has the 10 real
  // bytes, without the zero that the in-memory copy gets.
  ASSERT_EQ(PFMailGetAttachedFileRootPath(0, 1, 1, path, sizeof path), 0);
  EXPECT_STREQ(path, "/ms/Pictures/20250102100000.eml_data.bin");
  EXPECT_EQ(readFile(root_ / "storage" / "Pictures" / "20250102100000.eml_data.bin").size(), 10u);
  EXPECT_EQ(PFMailGetAttachedFileRootPath(0, 1, 2, path, sizeof path), -1);

  // Read state: any non-zero state reads; the file is renamed.
  EXPECT_EQ(RkNxclMailSetState(0, 0, 0), 0);
  EXPECT_TRUE(fs::exists(root_ / "received" / "20250101100000.emn"));
  // The id stays valid across the rename from .emn to .eml, and the unread count falls from 2 to 1
  // without reopening the box.
  EXPECT_EQ(RkNxclMailSetState(0, 0, 7), 0);
  EXPECT_TRUE(fs::exists(root_ / "received" / "20250101100000.eml"));
  EXPECT_FALSE(fs::exists(root_ / "received" / "20250101100000.emn"));
  EXPECT_EQ(RkNxclMailGetUnReadCount(0), 1);

  // Remainder mark: written into the file at once.
  EXPECT_EQ(PFRecvMailSetRemainder(2, 1), 0);
  EXPECT_NE(readFile(root_ / "received" / "20250103100000.emn").find("\r\n"), std::string::npos);
  EXPECT_EQ(PFRecvMailSetRemainder(9, 0), -2);

  Completion deleted = remove(0, 2);
  EXPECT_EQ(deleted.result, 0);
  EXPECT_EQ(deleted.value, 0);
  EXPECT_FALSE(fs::exists(root_ / "received" / "20250103100000.emn"));
  EXPECT_EQ(RkNxclPhoneDataGetElementCount(0, 0), 2);
  EXPECT_EQ(remove(0, 2).result, -1) << "a second delete finds nothing";
}

TEST_F(PhoneData, MissingReceivedFolderFailsToOpen) {
  fs::remove_all(root_ / "received");
  // A missing received folder is an error on opening, yet the count, which opens the box for
  // itself, reports 0 mails instead of passing the error on.
  EXPECT_EQ(RkNxclPhoneDataOpen(0, 0), -10);
  EXPECT_EQ(RkNxclPhoneDataGetElementCount(0, 0), 0);
  EXPECT_EQ(RkNxclPhoneDataOpen(1, 0), 1) << "the sent folder is created";
  EXPECT_TRUE(fs::is_directory(root_ / "sent"));
}

TEST_F(PhoneData, AddressBookListsSearchesCreatesAndSavesOnClose) {
  // An entry's id is its record number in the file, and an empty line uses one up: Taro is 1,
  // Hanako 2 and Tsuyoshi 4, with 3 left free. The last two fields are the group and the secret
  // mark. Three entries of 1000 leave 997.
  putAddresses(
      "Taro,\xC0\xDB\xB3,03-1111-2222,,,taro@example.jp,,,,,,,,1,0\r\n"
      "Hanako,\xCA\xC5\xBA,0322223333,,,hanako@example.jp,,,,,,,,2,1\r\n"
      "\r\n"
      "Tsuyoshi,\xAF\xD6\xBC,,,,,,,,,,,,1,0\r\n");
  EXPECT_EQ(RkNxclPhoneDataGetElementCount(2, 0), 3) << "secret entries count";
  EXPECT_EQ(RkNxclPhoneDataGetRestCount(2, 0), 997);
  ASSERT_EQ(RkNxclPhoneDataOpen(2, 0), 2);
  EXPECT_EQ(list(2, 0, 10, 0), (std::vector<std::int32_t>{1, 4})) << "listing skips secret entries";
  EXPECT_EQ(search(0, u"1"), (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(search(0, u"2"), std::vector<std::int32_t>{}) << "the only entry of group 2 is secret";
  EXPECT_EQ(search(1, u"\uFF80"), (std::vector<std::int32_t>{1, 4})) << "row ﾀ holds ｯ";
  EXPECT_EQ(search(2, u"0311112222"), std::vector<std::int32_t>{1}) << "digits compared without hyphens";
  EXPECT_EQ(search(3, u"taro@example.jp"), std::vector<std::int32_t>{1});
  EXPECT_EQ(RkNxclAddrBookSearchElements(2, 0, reinterpret_cast<const std::uint16_t*>(u""), 0, 1,
                                         reinterpret_cast<std::int32_t*>(&nextHandle_), 50),
            -99)
      << "an empty key";
  // The setting is looked at on each search, so switching it off takes effect while the book is
  // open and refuses the search with -4.
  project_.m_handset.m_addressSupport.m_phoneSearch = 0;
  std::int32_t ids[4];
  EXPECT_EQ(RkNxclAddrBookSearchElements(2, 2, reinterpret_cast<const std::uint16_t*>(u"03"), 0, 4, ids, 51), -4);

  AddrBookElementData data{};
  ASSERT_EQ(RkNxclPhoneDataGetDataSize(2, 1, &data), 0);
  EXPECT_EQ(data.name.size, 5);
  // 03-1111-2222 has 12 characters, its closing zero makes 13, and one more zero closes the list,
  // which makes 14. The check on phones[13] looks at that last zero.
  EXPECT_EQ(data.phones.size, 14);
  std::vector<std::uint16_t> nameText(5), phones(14), mails(data.mails.size);
  data.name = {nameText.data(), 5};
  data.phones = {phones.data(), 14};
  data.mails = {mails.data(), data.mails.size};
  data.kana.size = 0;
  ASSERT_EQ(RkNxclPhoneDataGetElementData(2, 1, &data, sizeof data), 0);
  EXPECT_EQ(text(nameText.data()), "Taro");
  EXPECT_EQ(text(phones.data()), "03-1111-2222");
  EXPECT_EQ(phones[13], 0);
  EXPECT_EQ(data.group, 1);
  std::uint8_t vcard[8] = {};
  // Without a buffer the export returns the number of bytes needed; with one it writes them and
  // returns 0. The six bytes are VCARD and its zero.
  EXPECT_EQ(RkNxclPhoneDataExportElement(2, 1, 0, nullptr, 0), 6);
  EXPECT_EQ(RkNxclPhoneDataExportElement(2, 1, 0, vcard, 0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(vcard), 6), std::string("VCARD", 6));

  // Creation: the checks in their order, then a free id.
  auto record = [](std::int32_t id, const std::u16string& name) {
    AddrBookElementData r{};
    r.id = id;
    // Keeps the names alive, because the records only point to them. There are eight slots used in
    // turn: the table below takes all eight, and the record for Jiro after it reuses the first, by
    // which time the loop is done with the table.
    static std::u16string kept[8];
    static int next = 0;
    std::u16string& copy = kept[next++ % 8];
    copy = name;
    r.name = {reinterpret_cast<std::uint16_t*>(copy.data()), static_cast<std::int32_t>(copy.size() + 1)};
    r.accuracy = 1;
    const std::u16string datum = u"wgs84";
    std::memcpy(r.datum, datum.data(), datum.size() * 2);
    return r;
  };
  struct Case {
    const char* what;
    AddrBookElementData record;
    std::int32_t expected;
  };
  Case cases[] = {
      {"id 1000", record(1000, u"x"), -300},
      {"an existing id", record(2, u"x"), -311},
      {"nothing to store", record(5, u""), -5},
      {"group 11", record(0, u"x"), -305},
      {"secret 2", record(0, u"x"), -306},
      {"accuracy 0", record(0, u"x"), -320},
      {"datum WGS", record(0, u"x"), -321},
      {"latitude past 90 degrees", record(0, u"x"), -322},
  };
  // The rows are changed by position, so a row inserted above these must shift the indexes too.
  // Each record is otherwise valid, which leaves one check to fail. Cutting the datum at index 3
  // turns wgs84 into wgs, and the latitude is one unit over the limit of 32400000.
  cases[3].record.group = 11;
  cases[4].record.secret = 2;
  cases[5].record.accuracy = 0;
  cases[6].record.datum[3] = 0;
  cases[7].record.latitude = 32400001;
  for (Case& c : cases) EXPECT_EQ(RkNxclAddrBookCreateElement(2, &c.record, sizeof c.record), c.expected) << c.what;
  // Id 0 asks the book to choose a free id. The first one is 3, the empty line in the file.
  AddrBookElementData fresh = record(0, u"Jiro");
  const std::u16string phone = u"090-1234-5678";
  std::u16string phoneList = phone + u'\0' + u'\0';
  fresh.phones = {reinterpret_cast<std::uint16_t*>(phoneList.data()), static_cast<std::int32_t>(phoneList.size())};
  fresh.group = 2;
  EXPECT_EQ(RkNxclAddrBookCreateElement(2, &fresh, sizeof fresh), 0);
  EXPECT_EQ(RkNxclPhoneDataGetElementCount(2, 0), 4);
  EXPECT_EQ(readFile(root_ / "address.csv").find("Jiro"), std::string::npos) << "saved only on close";
  EXPECT_EQ(RkNxclPhoneDataClose(2), 0);
  const std::string saved = readFile(root_ / "address.csv");
  EXPECT_NE(saved.find("Hanako"), std::string::npos);
  const std::size_t third = saved.find("Jiro");
  ASSERT_NE(third, std::string::npos);
  EXPECT_EQ(std::count(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(third), '\n'), 2)
      << "the new entry took the free id 3:\n"
      << saved;
  EXPECT_NE(saved.find("090-1234-5678"), std::string::npos);
}

// The sink gets a pointer with a length, so the text is appended by length and need not end in a
// zero. The first argument is the string handed to EmuLogSetSink, which must live until the sink
// is removed.
void collectLogLine(void* lines, const char* text, std::size_t length) {
  static_cast<std::string*>(lines)->append(text, length);
}

// The line the reader does not take is named with the file and why, and the full book says
// why it is full.
TEST_F(PhoneData, AddressBookKeepsTheLinesAPartialLoadLeftUnread) {
  putAddresses("Taro,\xC0\xDB\xB3,0311112222,,,,,,,,,,,1,0\r\nBad,,03 1111,,,,,,,,,,,1,0\r\nLast,,,,,,,,,,,,,1,0\r\n");
  std::string log;
  EmuLogSetSink(&collectLogLine, &log);
  ASSERT_EQ(RkNxclPhoneDataOpen(2, 0), 2);
  EmuLogSetSink(nullptr, nullptr);
  EXPECT_NE(log.find("address book " + (root_ / "address.csv").string() +
                     ": line 2 does not load (a phone number holds a character other than 0-9 # * P - ( ) + ,); "
                     "it and the lines after it are kept as they are"),
            std::string::npos)
      << log;
  EXPECT_EQ(RkNxclPhoneDataGetElementCount(2, 0), 1);
  // Id 1 is taken by Taro, and every id from 2 on is held back for the lines that were not read.
  // With none left to give, the creation fails with -6 although the book counts just one entry.
  AddrBookElementData fresh = jiro(u"TOKYO");
  EXPECT_EQ(RkNxclAddrBookCreateElement(2, &fresh, sizeof fresh), -6) << "the unread lines hold the free ids";
  EXPECT_EQ(PhoneDataTakeFailure(),
            "the address book is full: the ids from 2 on belong to the file's lines that did not load");
  fresh.id = 0;
  EXPECT_EQ(RkNxclPhoneDataClose(2), 0);
  const std::string saved = readFile(root_ / "address.csv");
  EXPECT_NE(saved.find("Bad,"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Last,"), std::string::npos) << saved;
}

// The record number of each name in a saved address file, as Python's csv module reads it
// (a quoted field may hold a line break; an empty line is an empty record).
std::string RecordsByPython(const std::filesystem::path& file) {
  // An empty newline setting leaves the line breaks inside quoted fields to the csv module, and
  // latin-1 accepts any byte, so kana cannot stop the script. Empty records are counted but not
  // printed, so the numbers shown are the real record numbers. A break within a name is printed as
  // | to keep the output on one line.
  const std::string command = "/usr/bin/python3 -c \"import csv; rows = list(csv.reader(open('" + file.string() +
                              "', newline='', encoding='latin-1'))); print(' '.join('%d:%s' % (i + 1, r[0].replace("
                              "chr(13) + chr(10), '|')) for i, r in enumerate(rows) if r and r[0]))\"";
  std::string out;
  // If the command cannot be started the result is an empty string, which fails the caller's
  // comparison.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// After a load that stopped at a bad record, an entry added keeps every later record on
// its id, though a quoted field before it holds a line break; the ids the load allows are
// given out and counted as free.
TEST_F(PhoneData, AddressBookAfterAPartialLoadKeepsTheLaterRecordsOnTheirIds) {
  putAddresses("\"Two\r\nLines\",,,,,,,,,,,,,1,0\r\n\r\n\r\nBad,,03 1111,,,,,,,,,,,1,0\r\nFifth,,,,,,,,,,,,,1,0\r\n");
  ASSERT_EQ(RkNxclPhoneDataOpen(2, 0), 2);
  EXPECT_EQ(RkNxclPhoneDataGetElementCount(2, 0), 1);
  EXPECT_EQ(RkNxclPhoneDataGetRestCount(2, 0), 2) << "ids 2 and 3 lie before the bad record";
  AddrBookElementData fresh = jiro(u"TOKYO");
  EXPECT_EQ(RkNxclAddrBookCreateElement(2, &fresh, sizeof fresh), 0);
  EXPECT_EQ(RkNxclPhoneDataGetRestCount(2, 0), 1);
  EXPECT_EQ(RkNxclPhoneDataClose(2), 0);
  EXPECT_EQ(RecordsByPython(root_ / "address.csv"), "1:Two|Lines 2:Jiro 4:Bad 5:Fifth\n");
}

TEST_F(PhoneData, SuspendingTheVmClosesTheStoresAndSavesTheBook) {
  putMail("20250101100000.emn", receivedMail("Wed, 1 Jan 2025 10:00:00 +0900", "one"));
  resetOpsChain();
  ASSERT_EQ(RkNxclPhoneDataOpen(0, 0), 0);
  ASSERT_EQ(RkNxclPhoneDataOpen(2, 0), 2);
  AddrBookElementData fresh = jiro(u"ITRF");
  ASSERT_EQ(RkNxclAddrBookCreateElement(2, &fresh, sizeof fresh), 0);
  // Has the effect of closing both stores, though no close is called: the new entry is in the
  // file, the box answers -2, and opening again returns the type and not the -11 of a store still
  // open.
  omOpsChain_runSuspend();
  EXPECT_NE(readFile(root_ / "address.csv").find("Jiro"), std::string::npos);
  std::int32_t size = 0;
  EXPECT_EQ(RkNxclMailGetSubject(0, 0, nullptr, &size), -2) << "the box is closed";
  EXPECT_EQ(RkNxclPhoneDataOpen(0, 0), 0) << "and opens afresh";
  EXPECT_EQ(RkNxclPhoneDataOpen(2, 0), 2);
  resetOpsChain();
}

TEST_F(PhoneData, GroupNames) {
  // Room for the longest name, 16 units and a zero. The 20 letters given below are cut to the
  // first 16.
  std::uint16_t name[17];
  ASSERT_EQ(RkNxclAddrBookGetGroupName(0, name), 0);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"\u672A\u8A2D\u5B9A");
  EXPECT_EQ(RkNxclAddrBookGetGroupName(11, name), -1);
  // The project's list starts with group 1, so index 0 is group 1. Group 0 has a fixed name, which
  // makes 11 groups, 0 to 10, and 11 the first invalid number.
  project_.m_handset.m_addressSupport.m_groups[0] = "ABCDEFGHIJKLMNOPQRST";
  ASSERT_EQ(RkNxclAddrBookGetGroupName(1, name), 0);
  EXPECT_EQ(text(name), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(RkNxclAddrBookGetGroupNoList(nullptr), 11);
}

// A mail request as the natives build it: UTF-16 texts and lists.
struct Request {
  // The request built below points into these strings, so after a string is changed build must run
  // again: the old pointer and size no longer fit.
  std::u16string to, cc, subject, body, replyTo, files;
  MailAgentRequest r{};
  MailAgentRequest& build(std::int32_t handle, std::int32_t type = 0) {
    // An empty string becomes a null pointer with size 0. Otherwise the size counts the zero after
    // the text; for a list from textList, which already ends in a zero, that adds the second zero
    // closing the list.
    auto pair = [](std::u16string& s) {
      return s.empty() ? Utf16Text{nullptr, 0}
                       : Utf16Text{reinterpret_cast<std::uint16_t*>(s.data()), static_cast<std::int32_t>(s.size() + 1)};
    };
    r.address.to = pair(to);
    r.address.cc = pair(cc);
    r.address.replyTo = pair(replyTo);
    r.subject.subject = pair(subject);
    r.subject.mailType = type;
    r.body = pair(body);
    r.attachments.files = pair(files);
    r.attachments.fileCount = 0;
    // Each file name in the list ends in one zero, so counting zeros counts files.
    for (char16_t c : files) r.attachments.fileCount += c == 0;
    r.handle = handle;
    return r;
  }
};

std::u16string textList(std::initializer_list<std::u16string> texts) {
  std::u16string out;
  for (const auto& t : texts) out += t + u'\0';
  return out;
}

TEST_F(PhoneData, MailAgentChecksInTheirOrder) {
  struct Case {
    const char* what;
    std::int32_t expected;
    std::function<void(Request&)> change;
    std::int32_t type = 0;
  };
  // One past the limit: four different addresses of 127 characters pass the single-address check
  // and fail only on their sum, 508 against the 396 allowed.
  const std::u16string long128(128, u'a');
  const Case cases[] = {
      {"confirm 2", -205, [](Request& q) { q.r.subject.confirm = 2; }},
      {"priority 3", -206, [](Request& q) { q.r.subject.priority = 3; }},
      {"subject of 512 bytes", -203, [](Request& q) { q.subject = std::u16string(512, u'x'); }},
      {"mail type 2", -208, [](Request& q) { q.r.subject.mailType = 2; }},
      {"To of 128 bytes", -200, [&](Request& q) { q.to = textList({long128}); }},
      {"Cc of 128 bytes", -201, [&](Request& q) { q.cc = textList({long128}); }},
      {"no address", -5, [](Request& q) { q.to.clear(); }},
      {"addresses above 396 bytes", -210,
       [](Request& q) { q.to = textList({std::u16string(127, u'a'), std::u16string(127, u'b'), std::u16string(127, u'c'),
                                         std::u16string(127, u'd')}); }},
      {"Reply-To of 128 bytes", -209, [&](Request& q) { q.replyTo = long128; }},
      {"a line feed in the body", -204, [](Request& q) { q.body = u"one\ntwo"; }},
      {"a missing attached file", -207, [](Request& q) { q.files = textList({u"/ms/Pictures/none.png"}); }},
      {"a short message's Reply-To is not checked", 0, [&](Request& q) { q.replyTo = long128; }, 1},
  };
  for (const Case& c : cases) {
    Request q;
    q.to = textList({u"to@example.jp"});
    q.subject = u"abc";
    q.body = u"hello";
    q.build(0, c.type);
    // Built before the change, so that a case may alter either a string or a field of the finished
    // request.
    c.change(q);
    // Built again because the change may have replaced a string. This keeps fields such as confirm
    // and priority but overwrites the mail type, so the case with type 2 sets it once more below.
    MailAgentRequest& r = q.build(0, q.r.subject.mailType == 2 ? 0 : c.type);
    if (std::string(c.what) == "mail type 2") r.subject.mailType = 2;
    const std::int32_t handle = nextHandle_++;
    r.handle = handle;
    ASSERT_EQ(RkNxclMailMeasure(r), 0) << c.what;
    Completion done = waitFor(handle);
    // A refusal is reported in the completion's value, while the call itself returns 0. On success
    // the value is the measured size, so only the result is compared.
    EXPECT_EQ(c.expected == 0 ? done.result : done.value, c.expected == 0 ? 0 : c.expected) << c.what;
  }
}

TEST_F(PhoneData, MailAgentMeasuresSizes) {
  std::ofstream(root_ / "storage" / "Pictures" / "k.bin", std::ios::binary) << std::string(1000, 'k');
  Request q;
  q.to = textList({u"to@example.jp"});
  q.body = u"0123456789";
  q.files = textList({u"/ms/Pictures/k.bin"});
  MailAgentRequest& r = q.build(500);
  ASSERT_EQ(RkNxclMailMeasure(r), 0);
  // The file's 1000 bytes, 5 for its name k.bin, 11 for the body with its zero and 14 for the
  // address with its zero, 1030 in all. The empty subject adds nothing.
  EXPECT_EQ(waitFor(500).value, 1000 + 5 + 11 + 14);
  Request sms;
  sms.to = textList({u"090"});
  sms.body = std::u16string(149, u'x');
  ASSERT_EQ(RkNxclMailMeasure(sms.build(501, 1)), 0);
  // For a short message only the body counts, 149 characters and a zero; the number it goes to is
  // left out.
  EXPECT_EQ(waitFor(501).value, 150);
}

TEST_F(PhoneData, SendStoresTheMailAndTheDialogGivesItsState) {
  std::ofstream(root_ / "storage" / "Pictures" / "p.png", std::ios::binary) << "PNGBYTES";
  Request q;
  q.to = textList({u"to@example.jp", u"two@example.jp"});
  q.subject = u"abc";
  q.body = u"hello";
  q.files = textList({u"/ms/Pictures/p.png"});
  gAnswer = -2;  // 送信中断
  ASSERT_EQ(RkNxclMailSend(q.build(600)), 0);
  // The completion says that the request was accepted and carried out; how the send ended comes
  // separately as event 421 with the dialog's answer.
  EXPECT_EQ(waitFor(600).result, 0);
  EXPECT_EQ(waitForEvent(), (std::pair<std::int32_t, std::int32_t>{421, -2}));
  // The dialog list and the stored file are read next without the lock, so the worker must have
  // finished with both.
  PhoneDataWaitForWorkers();
  ASSERT_EQ(gDialogs.size(), 1u);
  EXPECT_EQ(gDialogs[0], std::string("DMLS abc to@example.jp"));
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(root_ / "sent")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  // The length of a name such as 20250101100000.eml: fourteen digits and a four-character ending.
  EXPECT_EQ(files[0].filename().string().size(), 18u);
  const std::string mail = readFile(files[0]);
  const std::vector<std::string> order = {"To: to@example.jp,two@example.jp\r\n", "X-Ombrel-SendStatus: 2\r\n",
                                          "X-Ombrel-Content-Type: mms\r\n", "Date: ", "Subject: abc\r\n",
                                          "Content-Type: multipart/mixed; boundary=------",
                                          "MIME-Version: 1.0\r\n", "Content-Transfer-Encoding: 7bit\r\n"};
  // Each search starts where the previous field was found, so the loop checks the order of the
  // fields as well as their presence. A field that is missing leaves the position alone, and the
  // later ones are still looked for.
  std::size_t at = 0;
  for (const std::string& field : order) {
    std::size_t found = mail.find(field, at);
    EXPECT_NE(found, std::string::npos) << field << "\n" << mail;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(mail.find("Content-Type: image/png; name=\"p.png\""), std::string::npos) << mail;
  EXPECT_EQ(mail.find("missing.png"), std::string::npos);

  // Answered "success" the second time: another file in the same second keeps its own name.
  gEvents.clear();
  gAnswer = 0;
  Request second;
  second.to = textList({u"to@example.jp"});
  second.body = u"again";
  ASSERT_EQ(RkNxclMailSend(second.build(601)), 0);
  EXPECT_EQ(waitFor(601).result, 0);
  EXPECT_EQ(waitForEvent(), (std::pair<std::int32_t, std::int32_t>{421, 0}));
  PhoneDataWaitForWorkers();
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "sent"), fs::directory_iterator()), 2);
  ASSERT_EQ(RkNxclPhoneDataOpen(1, 0), 1);
  SendMailElementData sent{};
  ASSERT_EQ(RkNxclPhoneDataGetDataSize(1, 1, &sent), 0);
  ASSERT_EQ(RkNxclPhoneDataGetElementData(1, 1, &sent, sizeof sent), -99) << "the To list without its buffer";
  // The sizes still hold what GetDataSize wrote. Setting them to 0 asks for no texts, so the call
  // succeeds without buffers and fills just the plain fields.
  sent.address.to.size = 0;
  sent.address.toNames.size = sent.address.cc.size = sent.address.ccNames.size = 0;
  sent.address.bcc.size = sent.address.bccNames.size = sent.address.replyTo.size = 0;
  ASSERT_EQ(RkNxclPhoneDataGetElementData(1, 1, &sent, sizeof sent), 0);
  EXPECT_EQ(sent.sendState, 1);
}

TEST_F(PhoneData, WriterLeavesOutFilesItCannotOpen) {
  std::ofstream(root_ / "storage" / "Pictures" / "p.png", std::ios::binary) << "PNGBYTES";
  // The literal adds its own zero after the written one, and sizeof counts both, so the list is
  // closed by two zeros as the UTF-16 lists are.
  char to[] = "a@example.jp\0b@example.jp\0";
  char names[] = "Ann\0";
  char files[] = "/ms/Pictures/p.png\0/ms/Pictures/missing.png\0noslash\0";
  SjisMailAddressBlock address{};
  address.to = {to, sizeof to};
  address.toNames = {names, sizeof names};
  MailSubjectBlock subject{};
  MailAttachmentBlock attachments{};
  attachments.fileCount = 3;
  attachments.files = {files, sizeof files};
  // Called directly, without the agent, its checks or a dialog. A null body of length 0 is
  // accepted, and so is an empty subject, which still gets its header line. Without an address
  // block the result is -5.
  const std::int32_t mailId = PFSendMailAddElement(&address, &subject, nullptr, 0, &attachments);
  ASSERT_GE(mailId, 0);
  std::vector<fs::path> stored;
  for (const auto& e : fs::directory_iterator(root_ / "sent")) stored.push_back(e.path());
  ASSERT_EQ(stored.size(), 1u);
  const std::string mail = readFile(stored[0]);
  EXPECT_NE(mail.find("To: Ann<a@example.jp>,<b@example.jp>\r\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("Subject: \r\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("image/png; name=\"p.png\""), std::string::npos);
  EXPECT_EQ(mail.find("missing.png"), std::string::npos);
  EXPECT_EQ(std::count(mail.begin(), mail.end(), '\n') > 0, true);
  EXPECT_EQ(PFSendMailAddElement(nullptr, &subject, nullptr, 0, nullptr), -5);
}

TEST_F(PhoneData, SendRefusedBeforeStoring) {
  Request sms;
  sms.to = textList({u"090"});
  // With its zero this is 151, one over the 150 that a body of 149 characters measures, and the
  // send is refused with -20.
  sms.body = std::u16string(150, u'x');
  ASSERT_EQ(RkNxclMailSend(sms.build(700, 1)), 0);
  EXPECT_EQ(waitFor(700).value, -20);
  project_.m_status.m_handset.m_signal = 0;
  Request q;
  q.to = textList({u"to@example.jp"});
  ASSERT_EQ(RkNxclMailSend(q.build(701)), 0);
  EXPECT_EQ(waitFor(701).value, -22);
  // The signal is still 0 here, yet the answer changes from -22 to -23, so the connection is
  // checked before the signal.
  project_.m_java.m_network.m_connected = 0;
  ASSERT_EQ(RkNxclMailSend(q.build(702)), 0);
  EXPECT_EQ(waitFor(702).value, -23);
  // Without this wait, a dialog or a file produced late by a worker would escape the two checks
  // below.
  PhoneDataWaitForWorkers();
  EXPECT_TRUE(gDialogs.empty());
  EXPECT_FALSE(fs::exists(root_ / "sent") && !fs::is_empty(root_ / "sent"));
}

TEST_F(PhoneData, RemainderIsAnsweredAndClearsTheMark) {
  putMail("20250101100000.emn",
          receivedMail("Wed, 1 Jan 2025 10:00:00 +0900", "part", "X-Ombrel-Remainder: 1\r\n"));
  // This argument is refused at once, while the missing mail 5 further down is accepted with 0 and
  // its -2 comes in the event. No handle is passed, so event 420 is the one report of an accepted
  // request.
  EXPECT_EQ(RkNxclMailReceiveRemainder(-1, 0), -99);
  ASSERT_EQ(RkNxclMailReceiveRemainder(0, 0), 0);
  EXPECT_EQ(waitForEvent(), (std::pair<std::int32_t, std::int32_t>{420, 0}));
  PhoneDataWaitForWorkers();
  EXPECT_EQ(gDialogs, std::vector<std::string>{"DMLR 0 0"});
  // The whole header line is gone from the file, not just set to 0. The test never opened the box,
  // so the mark is cleared with the box closed.
  EXPECT_EQ(readFile(root_ / "received" / "20250101100000.emn").find("Remainder"), std::string::npos);
  gEvents.clear();
  ASSERT_EQ(RkNxclMailReceiveRemainder(0, 5), 0);
  EXPECT_EQ(waitForEvent(), (std::pair<std::int32_t, std::int32_t>{420, -2}));
  project_.m_java.m_network.m_connected = 0;
  EXPECT_EQ(RkNxclMailReceiveRemainder(0, 0), -23);
}

}  // namespace
