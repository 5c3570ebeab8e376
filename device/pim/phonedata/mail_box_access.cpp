// The two mail-box store layers (received mails: dev_receivedmail, PFRecvMail; sent
// mails: dev_sendmail, PFSendMail) over the process-wide boxes, and the mail getters of
// the porting layer. Every change is written to the mail's file at once; closing only
// empties the box in memory. A mail whose file has gone from the folder since the box
// was read counts as no mail, so the element reports an error instead of stale data.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "settings/data_folder_map.h"
#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/utf16_text.h"
#include "device/pim/mailbox/mail_box.h"
#include "device/pim/phonedata/phone_data.h"
#include "device/pim/phonedata/phone_data_stores.h"
#include "input_streams.h"
#include "output_streams.h"
#include "project_data.h"
#include "project_paths.h"

namespace quor {

namespace {

// The handset folder that receives exported mail attachments.
constexpr const char* kAttachmentFolder = "/ms/Pictures";

// The host path of a handset path (host text) inside the data folders; false when the
// mapping refuses it.
bool mapDataFolderPath(const std::string& handsetPath, std::string* host) {
  // DataFolderMapPath signals success with 0. On a refusal the function leaves *host as it was, so
  // callers test the returned bool before using the string.
  char mapped[kDataFolderHostPathBytes];
  if (DataFolderMapPath(handsetPath.c_str(), mapped) != 0) return false;
  *host = mapped;
  return true;
}

// In order: the cut for one address, the cut for one name, the budget shared by the address lists
// of one mail, and the cut for an attachment's file name. All count bytes of the stored text,
// before conversion to UTF-16.
constexpr int kAddressBytes = 128, kNameBytes = 64, kListBudget = 312, kAttachmentNameBytes = 1024;

// The exported functions that take a box number call this before locking, because the helpers
// below treat whatever is not kPimReceivedMail as the sent box.
bool isBox(std::int32_t box) { return box == kPimReceivedMail || box == kPimSentMail; }

// Does no check of its own: a number other than kPimReceivedMail yields the sent box. Callers pass
// a constant or a value that isBox has accepted.
pim::CMailBox& model(std::int32_t box) {
  if (box == kPimReceivedMail) return pim::GetReceivedMailBox();
  return pim::GetSentMailBox();
}

const char* moduleOf(std::int32_t box) { return box == kPimReceivedMail ? "dev_receivedmail" : "dev_sendmail"; }

// "PFRecvMail" or "PFSendMail" followed by the operation.
std::string nameOf(std::int32_t box, const char* operation) {
  return std::string(box == kPimReceivedMail ? "PFRecvMail" : "PFSendMail") + operation;
}

// Runs body while holding the box's store lock, so the box cannot change under it through another
// call made this way. The lock is recursive: a body may enter traced again for the same box on the
// same thread, as the worker bodies do if they run on the caller's thread. onThrow is handed to
// PhoneDataTraced; opening and deleting pass their own codes there, most others keep -1.
template <typename Body>
std::int32_t traced(std::int32_t box, const char* operation, Body body, std::int32_t onThrow = -1) {
  std::lock_guard<std::recursive_mutex> hold(PhoneDataStoreLock(box));
  return PhoneDataTraced(moduleOf(box), nameOf(box, operation).c_str(), kPimOk, body, onThrow);
}

// Any failure of stat counts as absent, not just a missing file; a path that may not be examined
// gives false as well.
bool fileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// The mail with the element id whose file is still there; null otherwise.
pim::CMailBoxEntry* findMail(std::int32_t box, std::int32_t id) {
  // Closing clears the box, so a lookup in a closed box ends in null here and the element
  // functions answer with their "no such element" code. The pointer is not the caller's to free;
  // use it within the traced body that fetched it, since clearing or deleting can end the entry's
  // life.
  pim::CMailBoxEntry* entry = model(box).FindById(id);
  return entry && fileExists(entry->GetPath()) ? entry : nullptr;
}

// Why a mail box's folder cannot be listed, in words.
std::string folderFailure(const std::string& folder) {
  // Passing an error_code selects the overload that reports failure through it instead of
  // throwing, so building the message cannot replace the original failure with a filesystem
  // exception.
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  if (error) return error.message();
  // Called after a scan has already failed. If the path is a folder after all, what failed must be
  // the listing of its mails.
  return std::filesystem::is_directory(status) ? "its mails cannot be listed" : "not a folder";
}

// Returns the box number itself on success and another code otherwise, so callers compare the
// result with box rather than with kPimOk. A box that is already open gives kPimAlreadyOpen and
// keeps its loaded mails.
std::int32_t openBox(std::int32_t box) {
  // Drops the failure text of an earlier call, so that a later report cannot show a reason that
  // belongs to something else.
  PhoneDataSetFailure({});
  if (PhoneDataIsOpen(box)) return kPimAlreadyOpen;
  pim::CMailBox& b = model(box);
  b.Clear();
  std::string folder = PhoneDataProjectPath(box == kPimReceivedMail ? kPathReceivedMail : kPathSentMail);
  if (folder.empty()) return kPimOpenFailed;
  // The sent box's folder is created on demand, the received one's is not. The error is ignored
  // here because the scan that follows reports a folder that cannot be used.
  if (box == kPimSentMail) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
  }
  try {
    std::int32_t scanned = b.ScanFolder(folder, kPimMaxElements);
    // A nonzero result is the scan's error code and goes back unchanged. Mails read before the
    // failure are dropped first, so a box that stays closed also stays empty.
    if (scanned != 0) {
      b.Clear();
      PhoneDataSetFailure("cannot read the mail box " + folder + ": " + folderFailure(folder));
      return scanned;
    }
  } catch (const std::exception&) {
    // The same clean-up for a scan that throws; this path sets no failure text and gives the
    // general open error.
    b.Clear();
    return kPimOpenFailed;
  }
  // Set last, after a complete scan. Every earlier return therefore leaves the box marked closed.
  PhoneDataSetOpen(box, true);
  return box;
}

void closeBox(std::int32_t box) {
  // Closing a closed box does nothing, which lets the VM-end functions close both boxes without
  // asking whether they were used.
  if (!PhoneDataIsOpen(box)) return;
  model(box).Clear();
  PhoneDataSetOpen(box, false);
}

// Counts a closed box by opening it for the moment and closing it again. A box that cannot be
// opened counts as 0, so a caller cannot tell an empty box from an unreadable one by this number.
std::int32_t countMails(std::int32_t box) {
  if (PhoneDataIsOpen(box)) return static_cast<std::int32_t>(model(box).GetCount());
  if (openBox(box) != box) return 0;
  std::int32_t n = static_cast<std::int32_t>(model(box).GetCount());
  closeBox(box);
  return n;
}

// Runs body with the box open, opening a closed one for the call only.
template <typename Body>
std::int32_t withBoxOpen(std::int32_t box, Body body) {
  // The state found on entry decides about closing: a box that the application had open stays open
  // with its mails, and one opened here is closed after body. When opening fails, body does not
  // run and the open error is the result.
  const bool wasOpen = PhoneDataIsOpen(box);
  if (!wasOpen) {
    std::int32_t opened = openBox(box);
    if (opened != box) return opened;
  }
  std::int32_t result = body();
  if (!wasOpen) closeBox(box);
  return result;
}

// Goes through a memory stream because ListIds writes there: four bytes per id in host byte order,
// with no count in front. The number of ids follows from the length, so 12 bytes give 3 ids.
std::vector<std::int32_t> listIds(std::int32_t box, bool newestFirst) {
  CMemoryOutputStream out;
  model(box).ListIds(newestFirst, out);
  std::string bytes;
  out.ToString(bytes);
  std::vector<std::int32_t> ids(bytes.size() / 4);
  // The check for an empty list keeps memcpy from being given the null pointer that an empty
  // vector may return.
  if (!ids.empty()) std::memcpy(ids.data(), bytes.data(), ids.size() * 4);
  return ids;
}

// The first text part's bytes: the mail's body text.
std::string bodyText(const pim::CMailBoxEntry& mail) {
  // WriteTextBodies puts a four-byte length before the text. For a first part "hello" the stream
  // starts with the length 5, then the five letters, and substr(4, 5) picks them out. Whatever
  // follows is ignored.
  CMemoryOutputStream out;
  mail.WriteTextBodies(out);
  std::string bytes;
  out.ToString(bytes);
  // Without a whole length field there is no text part to read, and the body counts as empty. This
  // test also keeps the subtraction in the next check from wrapping below zero.
  if (bytes.size() < 4) return std::string();
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data(), 4);
  // Compares against the bytes that remain rather than adding 4 to length, which could overflow
  // for a huge value. A length beyond the data gives an empty text.
  if (length > bytes.size() - 4) return std::string();
  return bytes.substr(4, length);
}

// The two-call text getters: a null buffer asks for the size.
std::int32_t textInto(const std::string& sjis, std::uint16_t* buffer, std::int32_t* size) {
  // Both calls need size: the first writes the needed room to it, terminator included, the second
  // reads the buffer's capacity from it. The second call leaves *size unchanged; the count of
  // units written is not reported.
  if (!size) return kPimInvalidArgument;
  if (!buffer) {
    *size = pim::Utf16SizeWithTerminator(sjis);
    return kPimOk;
  }
  int written = 0;
  return pim::StringToUtf16(sjis, buffer, *size, &written) ? kPimOk : kPimFailed;
}

// An index for which nothing is written gives an empty string, which RkNxclMailGetAttachedFileData
// reports as an attachment without data.
std::string attachmentBytes(const pim::CMailBoxEntry& mail, std::int32_t index) {
  CMemoryOutputStream out;
  mail.WriteAttachment(index, out);
  std::string bytes;
  out.ToString(bytes);
  return bytes;
}

// A positive size promises a buffer, so a null text with it is an error. Size 0 with a null text
// is valid and means that the caller does not want the field.
bool pairInvalid(const Utf16Text& pair) { return pair.size > 0 && !pair.text; }

// The To, Cc and (sent mails) Bcc lists and their names under the one byte budget.
void listSizes(const pim::CMailHeader& header, MailAddressBlock& a, bool withBcc) {
  // One variable is passed by address through all the calls, so the lists share 312 bytes and To
  // has the first claim, then Cc, then Bcc. Changing the order could change the sizes reported.
  int budget = kListBudget;
  header.GetAddressListSizes(pim::kAddressTo, &budget, &a.to.size, kAddressBytes, &a.toNames.size, kNameBytes,
                             &a.toCount);
  header.GetAddressListSizes(pim::kAddressCc, &budget, &a.cc.size, kAddressBytes, &a.ccNames.size, kNameBytes,
                             &a.ccCount);
  // For received mails the Bcc fields are not touched here; PFRecvMailGetDataSize sets them to 0
  // itself.
  if (withBcc)
    header.GetAddressListSizes(pim::kAddressBcc, &budget, &a.bcc.size, kAddressBytes, &a.bccNames.size, kNameBytes,
                               &a.bccCount);
}

// Fills one list and its names. expected is the number of addresses the caller asks for; it comes
// by value because callers pass the same field again as count, which is overwritten with the
// number taken.
bool takeList(const pim::CMailHeader& header, int kind, std::int32_t expected, Utf16Text& list, Utf16Text& names,
              std::int32_t* count) {
  // A list without room was not asked for. Its count becomes 0 and the call succeeds, so the other
  // lists are still read.
  if (list.size <= 0) {
    *count = 0;
    return expected == 0 || list.size <= 0;
  }
  int taken = 0, namesTaken = 0;
  // Room for one unit holds just a terminator, so names are requested from size 2 upwards. With
  // size 0 or 1 the header gets a null buffer and no room, and the addresses are still taken.
  bool ok = header.GetAddressList(kind, expected, list.text, list.size, kAddressBytes, &taken,
                                  names.size > 1 ? names.text : nullptr, names.size > 1 ? names.size : 0, kNameBytes,
                                  &namesTaken);
  *count = taken;
  return ok;
}

// Keeps the low 32 bits of the date. The step through the unsigned type makes the cut well
// defined; a value such as 0x80000000 then appears as a negative number in the signed field.
std::int32_t dateOf(const pim::CMailBoxEntry& mail) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(mail.GetHeader().GetDate()));
}

// Attachments are numbered from 1. With two attachments, 1 and 2 pass while 0 and 3 fail; a mail
// without attachments refuses every index.
std::int32_t attachmentIndexCheck(const pim::CMailBoxEntry& mail, std::int32_t index) {
  return index >= 1 && index <= mail.GetAttachmentCount() ? kPimOk : kPimFailed;
}

// ---- the refusals of the mail getters, in words ----

thread_local std::string lastRefusal;

// Stores the reason and hands the code back, so a getter can refuse within its return statement.
// The text is kept per thread, so calls on different threads do not overwrite each other's reason.
std::int32_t refuse(std::int32_t code, const std::string& why) {
  lastRefusal = why;
  return code;
}

const char* boxWord(std::int32_t box) { return box == kPimReceivedMail ? "received" : "sent"; }

std::string mailWords(std::int32_t box, std::int32_t id, const pim::CMailBoxEntry& mail) {
  return std::string(boxWord(box)) + " mail " + std::to_string(id) + " (" + mail.GetName() + ")";
}

// The code is the same in both cases; only the words tell a closed box from a mail that is no
// longer there.
std::int32_t missing(std::int32_t box, std::int32_t id) {
  if (!PhoneDataIsOpen(box))
    return refuse(kPimNoSuchElement, std::string("the ") + boxWord(box) + " mail box is closed");
  return refuse(kPimNoSuchElement, std::string(boxWord(box)) + " mail " + std::to_string(id) +
                                       " is not in the box: it was deleted, or its file has gone from the folder");
}

// The parameter is unsigned so that a byte above 0x7F is not sign-extended: 0x83 becomes \x83. The
// result is four characters, which fit the array with their terminator.
std::string hexByte(unsigned char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  return hex;
}

bool isUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the sequence length. 0xE3 masked with 0xF0 is 0xE0, so
    // three bytes; 0x83 matches no pattern, because a continuation byte cannot begin a character,
    // and gives 0.
    const std::size_t length = c < 0x80             ? 1
                               : (c & 0xE0) == 0xC0 ? 2
                               : (c & 0xF0) == 0xE0 ? 3
                               : (c & 0xF8) == 0xF0 ? 4
                                                    : 0;
    // Refuses a sequence cut off by the end of the text before the loop below could read past it.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// A Shift_JIS text of the mail for a message, in quotes and as UTF-8, with quotes,
// backslashes and control bytes (and every byte above ASCII, when the text does not
// convert) shown as \xNN.
std::string shown(const std::string& sjis) {
  // Escapes first and converts afterwards. If the converted text is not UTF-8, the already escaped
  // text is taken again and just its bytes from 0x80 up are replaced, so no escape is applied
  // twice.
  std::string text;
  for (unsigned char c : sjis)
    text += c == '"' || c == '\\' || c < 0x20 || c == 0x7F ? hexByte(c) : std::string(1, static_cast<char>(c));
  std::string host = StoredTextToHost(text);
  if (!isUtf8(host)) {
    host.clear();
    for (unsigned char c : text) host += c >= 0x80 ? hexByte(c) : std::string(1, static_cast<char>(c));
  }
  return "\"" + host + "\"";
}

// Why a text of the mail does not convert to UTF-16.
std::string textFailure(const std::string& sjis) {
  return "does not convert from Shift_JIS to UTF-16 (" + std::to_string(sjis.size()) + " bytes)";
}

// Where a part lies among the mail's parts: "part 2 of 3".
std::string partWords(const pim::CMailBoxEntry& mail, const pim::CMimePart* part) {
  // Finds the part by its address, so it must be a pointer obtained from this same mail. A null
  // pointer or a part from elsewhere gives the vague "a part", which lets callers pass on the
  // result of attachmentPart unchecked.
  const pim::CMimePartList& body = mail.GetBody();
  for (std::size_t i = 0; i < body.GetCount(); ++i)
    if (body.GetPart(i) == part) return "part " + std::to_string(i + 1) + " of " + std::to_string(body.GetCount());
  return "a part";
}

// Turns an attachment number into its part. The counter advances on attachments alone: in a mail
// of text, picture, picture, number 2 is the third part. A mail that is not multipart, or a number
// out of range, gives null.
const pim::CMimePart* attachmentPart(const pim::CMailBoxEntry& mail, std::int32_t number) {
  const pim::CMimePartList& body = mail.GetBody();
  if (!body.IsMultipart()) return nullptr;
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < body.GetCount(); ++i)
    if (body.GetPart(i)->IsAttachment() && ++seen == number) return body.GetPart(i);
  return nullptr;
}

std::int32_t noSuchAttachment(std::int32_t box, std::int32_t id, const pim::CMailBoxEntry& mail, std::int32_t index) {
  const int count = mail.GetAttachmentCount();
  return refuse(kPimFailed, mailWords(box, id, mail) + " has " + std::to_string(count) +
                                (count == 1 ? " attachment" : " attachments") + ": there is no attachment " +
                                std::to_string(index));
}

// The first text part: the one whose bytes are the mail's body text.
std::string bodyWords(const pim::CMailBoxEntry& mail) {
  // Used for messages alone; the text itself comes from bodyText. The content type is tested by
  // its text bit, so every kind of text part qualifies, not one exact type.
  const pim::CMimePartList& body = mail.GetBody();
  if (!body.IsMultipart()) return "its body";
  for (std::size_t i = 0; i < body.GetCount(); ++i)
    if (body.GetPart(i)->GetContentType(nullptr) & pim::kMimeTextBit)
      return "its body text (" + partWords(mail, body.GetPart(i)) + ", the first text part)";
  return "its body text";
}

}  // namespace

// Refers to the calling thread's string, which the next subject, body, attachment name or
// attachment data getter on that thread clears. Copy it to keep it. After a success of one of
// these getters it is empty.
const std::string& MailLastRefusal() { return lastRefusal; }

std::int32_t PFMailDataOpen(std::int32_t box) {
  if (!isBox(box)) return -1;
  // Success is the box number, as openBox returns it, not kPimOk.
  return traced(box, "DataOpen", [box] { return openBox(box); }, kPimOpenFailed);
}

std::int32_t PFMailDataClose(std::int32_t box) {
  if (!isBox(box)) return -1;
  return traced(box, "DataClose", [box] {
    closeBox(box);
    return kPimOk;
  });
}

std::int32_t PFMailGetElementCount(std::int32_t box) {
  if (!isBox(box)) return -1;
  // Takes the lock directly instead of going through traced. An exception while reading the box
  // counts as no mails, the same answer countMails gives for a box it cannot open.
  std::lock_guard<std::recursive_mutex> hold(PhoneDataStoreLock(box));
  try {
    return countMails(box);
  } catch (const std::exception&) {
    return 0;
  }
}

std::int32_t PFMailGetElements(std::int32_t box, std::int32_t start, std::int32_t count, std::int32_t* list,
                               std::int32_t order, std::int32_t handle) {
  if (!isBox(box)) return -1;
  return traced(box, "GetElements", [&]() -> std::int32_t {
    // Wrong arguments are refused here, before a worker is started, so the caller learns of them
    // from the direct result. Order 0 means newest first, 1 oldest first.
    if (start < 0 || count < 0 || !list || (order != 0 && order != 1)) return kPimInvalidArgument;
    // The worker's body copies its values instead of referring to this call's frame. The list is
    // copied as a pointer, so the caller's array must remain valid until the worker has written to
    // it.
    return PhoneDataStartWorker(handle, [box, start, count, list, order]() -> std::int32_t {
      return traced(box, "GetElementsThread", [&] {
        if (countMails(box) == 0) return PhoneDataWriteWindow(nullptr, 0, 0, count, list);
        std::vector<std::int32_t> ids = listIds(box, order == 0);
        return PhoneDataWriteWindow(ids.data(), static_cast<std::int32_t>(ids.size()), start, count, list);
      });
    });
  });
}

std::int32_t PFMailDeleteElement(std::int32_t box, std::int32_t id, std::int32_t handle) {
  if (!isBox(box)) return -1;
  return traced(box, "DeleteElement", [&]() -> std::int32_t {
    return PhoneDataStartWorker(handle, [box, id]() -> std::int32_t {
      return traced(box, "DeleteElementThread", [&] {
        // The lookup comes first, so a mail whose file has gone is not passed to Delete. An
        // unknown id, a closed box and a failed deletion all give kPimInvalidArgument, the code
        // also chosen for an exception.
        return findMail(box, id) && model(box).Delete(id) ? kPimOk : kPimInvalidArgument;
      }, kPimInvalidArgument);
    });
  });
}

// Expects the sizes from PFRecvMailGetDataSize and buffers supplied by the caller. Fields are
// filled in turn and an error returns at once, so after a failure some of them may already hold
// new data.
std::int32_t PFRecvMailGetElementData(std::int32_t id, RecvMailElementData* r, std::int32_t) {
  return traced(kPimReceivedMail, "GetElementData", [&]() -> std::int32_t {
    const pim::CMailBoxEntry* mail = findMail(kPimReceivedMail, id);
    if (!mail) return kPimNoSuchElement;
    if (!r) return kPimInvalidArgument;
    MailAddressBlock& a = r->address;
    // All pairs are checked before the first is filled, so a missing buffer is refused with the
    // caller's structure still untouched.
    for (const Utf16Text* pair : {&a.from, &a.fromName, &a.to, &a.toNames, &a.cc, &a.ccNames, &a.replyTo})
      if (pairInvalid(*pair)) return kPimInvalidArgument;
    const pim::CMailHeader& header = mail->GetHeader();
    int written = 0, nameWritten = 0;
    if (a.from.size > 0 && !header.GetSender(a.from.text, a.from.size, kAddressBytes, &written,
                                             a.fromName.size > 0 ? a.fromName.text : nullptr,
                                             a.fromName.size > 0 ? a.fromName.size : 0, kNameBytes, &nameWritten))
      return kPimInvalidArgument;
    if (!takeList(header, pim::kAddressTo, a.toCount, a.to, a.toNames, &a.toCount) ||
        !takeList(header, pim::kAddressCc, a.ccCount, a.cc, a.ccNames, &a.ccCount))
      return kPimInvalidArgument;
    if (a.replyTo.size > 0 && !header.GetReplyTo(a.replyTo.text, a.replyTo.size, kAddressBytes, &written))
      return kPimInvalidArgument;
    // The cast has no run-time check. It relies on the received box holding CReceivedMailEntry
    // objects, so this line must not be copied to code that handles sent mails.
    r->readState = static_cast<const pim::CReceivedMailEntry*>(mail)->IsRead() ? 1 : 0;
    r->attachedCount = mail->GetAttachmentCount();
    r->remainder = 0;
    r->date = dateOf(*mail);
    r->mailType = header.IsShortMessage() ? 1 : 0;
    return kPimOk;
  });
}

std::int32_t PFSendMailGetElementData(std::int32_t id, SendMailElementData* r, std::int32_t) {
  return traced(kPimSentMail, "GetElementData", [&]() -> std::int32_t {
    const pim::CMailBoxEntry* mail = findMail(kPimSentMail, id);
    if (!mail) return kPimNoSuchElement;
    if (!r) return kPimInvalidArgument;
    MailAddressBlock& a = r->address;
    // Differs from the received mails: Bcc is checked and filled, and there is no sender to
    // return.
    for (const Utf16Text* pair : {&a.to, &a.toNames, &a.cc, &a.ccNames, &a.bcc, &a.bccNames, &a.replyTo})
      if (pairInvalid(*pair)) return kPimInvalidArgument;
    const pim::CMailHeader& header = mail->GetHeader();
    if (!takeList(header, pim::kAddressTo, a.toCount, a.to, a.toNames, &a.toCount) ||
        !takeList(header, pim::kAddressCc, a.ccCount, a.cc, a.ccNames, &a.ccCount) ||
        !takeList(header, pim::kAddressBcc, a.bccCount, a.bcc, a.bccNames, &a.bccCount))
      return kPimInvalidArgument;
    int written = 0;
    if (a.replyTo.size > 0) {
      // Clears the whole buffer so that units beyond the converted address do not keep old
      // content. The size check above guarantees a buffer, since pairInvalid has refused a
      // positive size without one.
      std::fill(a.replyTo.text, a.replyTo.text + a.replyTo.size, 0);
      // The cut at 128 bytes must match the one in PFSendMailGetDataSize; otherwise the size
      // reported there would not fit the text converted here.
      const std::string replyTo = header.GetValue(pim::kHeaderReplyTo).substr(0, kAddressBytes);
      if (!pim::StringToUtf16(replyTo, a.replyTo.text, a.replyTo.size, &written)) return kPimInvalidArgument;
    }
    r->attachedCount = mail->GetAttachmentCount();
    r->sendState = header.GetSendStatus();
    r->date = dateOf(*mail);
    r->mailType = header.IsShortMessage() ? 1 : 0;
    return kPimOk;
  });
}

std::int32_t PFRecvMailGetDataSize(std::int32_t id, RecvMailElementData* r) {
  return traced(kPimReceivedMail, "GetDataSize", [&]() -> std::int32_t {
    const pim::CMailBoxEntry* mail = findMail(kPimReceivedMail, id);
    if (!mail) return kPimNoSuchElement;
    if (!r) return kPimInvalidArgument;
    MailAddressBlock& a = r->address;
    const pim::CMailHeader& header = mail->GetHeader();
    header.GetSenderSizes(&a.from.size, kAddressBytes, &a.fromName.size, kNameBytes);
    listSizes(header, a, false);
    // Overwrites what listSizes has just stored. A caller that passes these sizes back gets To and
    // Cc addresses without names, because takeList asks for names from size 2 upwards.
    a.toNames.size = a.ccNames.size = 0;
    // The address block is shared with the sent mails, so the fields that have no meaning for a
    // received mail are set to 0 rather than left with the caller's old values.
    a.bccCount = a.bcc.size = a.bccNames.size = 0;
    header.GetReplyToSize(&a.replyTo.size, kAddressBytes);
    return kPimOk;
  });
}

std::int32_t PFSendMailGetDataSize(std::int32_t id, SendMailElementData* r) {
  return traced(kPimSentMail, "GetDataSize", [&]() -> std::int32_t {
    const pim::CMailBoxEntry* mail = findMail(kPimSentMail, id);
    if (!mail) return kPimNoSuchElement;
    if (!r) return kPimInvalidArgument;
    MailAddressBlock& a = r->address;
    const pim::CMailHeader& header = mail->GetHeader();
    // The sender fields are not used for sent mails and are reported as needing no room.
    a.from.size = a.fromName.size = 0;
    listSizes(header, a, true);
    a.replyTo.size = pim::Utf16SizeWithTerminator(header.GetValue(pim::kHeaderReplyTo).substr(0, kAddressBytes));
    return kPimOk;
  });
}

std::int32_t PFRecvMailGetUnReadCount() {
  return traced(kPimReceivedMail, "GetUnReadCount", [] {
    // A closed box is not opened for this count and gives 0, unlike PFMailGetElementCount, which
    // opens it for the moment.
    return PhoneDataIsOpen(kPimReceivedMail) ? pim::GetReceivedMailBox().GetUnreadCount() : 0;
  });
}

std::int32_t PFRecvMailDataSetState(std::int32_t id, std::int32_t state) {
  return traced(kPimReceivedMail, "DataSetState", [&]() -> std::int32_t {
    // Casting a null pointer gives null, so the test for a missing mail can follow the cast.
    auto* mail = static_cast<pim::CReceivedMailEntry*>(findMail(kPimReceivedMail, id));
    if (!mail) return kPimNoSuchElement;
    const bool read = state != 0;
    // Any nonzero state means read. A mail already in the wanted state succeeds without a call to
    // SetRead.
    if (mail->IsRead() == read) return kPimOk;
    return mail->SetRead(read) ? kPimOk : kPimFailed;
  });
}

// The reason is taken from errno, so nothing that could change errno may be put between the failed
// Save and the message. The bool lets callers chain the save after a header change.
bool PhoneDataMailSaved(const pim::CMailBoxEntry& mail) {
  if (mail.Save()) return true;
  PhoneDataSetFailure("cannot write " + mail.GetPath() + ": " + PsaiHostFileFailure(errno));
  return false;
}

std::int32_t PFRecvMailSetRemainder(std::int32_t id, std::int32_t flag) {
  return traced(kPimReceivedMail, "SetRemainder", [&]() -> std::int32_t {
    const bool wasOpen = PhoneDataIsOpen(kPimReceivedMail);
    // Does not use withBoxOpen, because a box that cannot be opened must give kPimNoSuchElement
    // here instead of the open error.
    if (!wasOpen && openBox(kPimReceivedMail) != kPimReceivedMail) return kPimNoSuchElement;
    std::int32_t result = kPimNoSuchElement;
    if (pim::CMailBoxEntry* mail = findMail(kPimReceivedMail, id)) {
      result = kPimOk;
      // The file is written only when the flag really changes. Save runs after SetRemainder has
      // succeeded, and a failure of either gives kPimFailed.
      if (mail->GetHeader().IsRemainder() != (flag != 0))
        result = mail->GetHeader().SetRemainder(flag != 0 ? 1 : 0) && PhoneDataMailSaved(*mail) ? kPimOk : kPimFailed;
    }
    if (!wasOpen) closeBox(kPimReceivedMail);
    return result;
  });
}

std::int32_t PFMailGetAttachedFileRootPath(std::int32_t box, std::int32_t id, std::int32_t index, char* buffer,
                                           std::int32_t size) {
  if (!isBox(box)) return -1;
  return traced(box, "GetAttachedFileRootPath", [&]() -> std::int32_t {
    pim::CMailBoxEntry* mail = findMail(box, id);
    if (!mail) return kPimNoSuchElement;
    if (!buffer || size < 1) return kPimInvalidArgument;
    // Zeroing the whole buffer supplies the terminator for the path copied in at the end and
    // leaves an empty string on the failures that follow.
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    // The attachment goes to the handset storage's Pictures folder through the data-folder
    // mapping, which refuses names and links that would lead out of the storage.
    std::string folder;
    if (!mapDataFolderPath(kAttachmentFolder, &folder)) return kPimFailed;
    std::error_code error;
    // An existing folder is no error, and other errors are ignored because the export then yields
    // no saved path.
    std::filesystem::create_directory(folder, error);
    std::string saved;
    mail->ExportAttachment(
        index,
        [](const std::string& name) {
          std::string host;
          return mapDataFolderPath(std::string(kAttachmentFolder) + "/" + name, &host) ? host : std::string();
        },
        saved);
    // The callback answers a refused name with an empty path. An empty saved path after the export
    // means that no file was written under a usable name.
    if (saved.empty()) return kPimFailed;
    // Builds the handset path from the name the file was really saved under. A host path ending in
    // /a.jpg becomes /ms/Pictures/a.jpg; a path without a slash would be used whole, since npos +
    // 1 is 0.
    const std::string handset =
        std::string(kAttachmentFolder) + "/" + HostTextToStored(saved.substr(saved.find_last_of('/') + 1));
    // One byte is kept for the terminator. /ms/Pictures/a.jpg has 18 characters and so needs a
    // size of at least 19.
    if (static_cast<std::int32_t>(handset.size()) > size - 1) return kPimFailed;
    std::memcpy(buffer, handset.data(), handset.size());
    return kPimOk;
  });
}

std::int32_t PFSendMailAddElement(const SjisMailAddressBlock* address, const MailSubjectBlock* subject,
                                  const char* body, std::int32_t bodyLength, const MailAttachmentBlock* attachments) {
  return traced(kPimSentMail, "AddElement", [&]() -> std::int32_t {
    // The box has to be open for the limit check, since a closed box holds no mails in memory and
    // would look empty.
    return withBoxOpen(kPimSentMail, [&]() -> std::int32_t {
      if (kPimMaxElements - static_cast<std::int32_t>(model(kPimSentMail).GetCount()) <= 0) return kPimFull;
      return AddMailBoxFile(address, subject, body, bodyLength, attachments);
    });
  });
}

void PFSendMailSetSendState(std::int32_t mailId, std::int32_t state) {
  traced(kPimSentMail, "SetSendState", [&]() -> std::int32_t {
    return withBoxOpen(kPimSentMail, [&]() -> std::int32_t {
      // Looks up by mail id, not by the element id that findMail takes, so the test for the file
      // is repeated here.
      pim::CMailBoxEntry* mail = model(kPimSentMail).FindByMailId(mailId);
      if (!mail || !fileExists(mail->GetPath())) return kPimNoSuchElement;
      // A false from SetSendStatus skips the save and still counts as success. The function
      // returns nothing, so the codes in this body do not reach its caller.
      if (mail->GetHeader().SetSendStatus(state) && !PhoneDataMailSaved(*mail)) return kPimFailed;
      return kPimOk;
    });
  });
}

std::int32_t RkNxclMailGetSubject(std::int32_t type, std::int32_t id, std::uint16_t* buffer, std::int32_t* size) {
  // Cleared before anything else, so that a reason found after the call belongs to this call.
  lastRefusal.clear();
  if (!isBox(type)) return refuse(kPimNotSupported, "no mail box has the type " + std::to_string(type));
  return traced(type, "GetSubject", [&]() -> std::int32_t {
    const pim::CMailBoxEntry* mail = findMail(type, id);
    if (!mail) return missing(type, id);
    const std::string subject = mail->GetHeader().GetSubject();
    const std::int32_t result = textInto(subject, buffer, size);
    // The returned code is already in result; refuse is called here just to store the words.
    if (result != kPimOk) refuse(result, mailWords(type, id, *mail) + ": its Subject header " + textFailure(subject));
    return result;
  });
}

std::int32_t RkNxclMailGetBody(std::int32_t type, std::int32_t id, std::uint16_t* buffer, std::int32_t* size) {
  lastRefusal.clear();
  if (!isBox(type)) return refuse(kPimNotSupported, "no mail box has the type " + std::to_string(type));
  return traced(type, "GetBody", [&]() -> std::int32_t {
    // Follows the same two-call pattern as the subject: a null buffer asks for the size, a second
    // call converts the text.
    const pim::CMailBoxEntry* mail = findMail(type, id);
    if (!mail) return missing(type, id);
    const std::string text = bodyText(*mail);
    const std::int32_t result = textInto(text, buffer, size);
    if (result != kPimOk)
      refuse(result, mailWords(type, id, *mail) + ": " + bodyWords(*mail) + " " + textFailure(text));
    return result;
  });
}

std::int32_t RkNxclMailGetAttachedFileName(std::int32_t type, std::int32_t id, std::int32_t index,
                                           std::uint16_t* buffer, std::int32_t capacity) {
  lastRefusal.clear();
  if (!isBox(type)) return refuse(kPimNotSupported, "no mail box has the type " + std::to_string(type));
  return traced(type, "GetAttachedFileName", [&]() -> std::int32_t {
    const pim::CMailBoxEntry* mail = findMail(type, id);
    if (!mail) return missing(type, id);
    if (attachmentIndexCheck(*mail, index) != 0) return noSuchAttachment(type, id, *mail, index);
    std::string name;
    mail->GetAttachmentName(index, name);
    // There is no size query in this getter: a null buffer is refused, so the caller chooses the
    // capacity beforehand.
    if (name.empty() || !buffer || capacity < 1)
      return refuse(kPimFailed, mailWords(type, id, *mail) + ": no room was given for the name of attachment " +
                                    std::to_string(index));
    int written = 0;
    const std::string kept = name.substr(0, kAttachmentNameBytes);
    if (pim::StringToUtf16(kept, buffer, capacity, &written)) return kPimOk;
    return refuse(kPimFailed, mailWords(type, id, *mail) + ": the file name of attachment " + std::to_string(index) +
                                  " (" + partWords(*mail, attachmentPart(*mail, index)) +
                                  "), the filename parameter of its Content-Disposition header, " + textFailure(kept));
  });
}

std::int32_t RkNxclMailGetAttachedFileData(std::int32_t type, std::int32_t id, std::int32_t index,
                                           std::uint8_t* buffer, std::int32_t* size) {
  lastRefusal.clear();
  if (!isBox(type)) return refuse(kPimNotSupported, "no mail box has the type " + std::to_string(type));
  return traced(type, "GetAttachedFileData", [&]() -> std::int32_t {
    const pim::CMailBoxEntry* mail = findMail(type, id);
    if (!mail) return missing(type, id);
    if (attachmentIndexCheck(*mail, index) != 0) return noSuchAttachment(type, id, *mail, index);
    if (!size)
      return refuse(kPimFailed,
                    mailWords(type, id, *mail) + ": no size was asked for attachment " + std::to_string(index));
    const std::string bytes = attachmentBytes(*mail, index);
    // An attachment without data is refused in the size query too, so a caller learns of it before
    // allocating. The part's own reason is preferred; the general words serve when it has none.
    if (bytes.empty()) {
      const pim::CMimePart* part = attachmentPart(*mail, index);
      std::string name;
      mail->GetAttachmentName(index, name);
      const std::string reason =
          part && !part->GetEmptyBodyReason().empty() ? part->GetEmptyBodyReason() : std::string("its body is empty");
      return refuse(kPimFailed, mailWords(type, id, *mail) + ": attachment " + std::to_string(index) + " " +
                                    shown(name) + " (" + partWords(*mail, part) + ") has no data: " + reason);
    }
    if (!buffer) {
      *size = static_cast<std::int32_t>(bytes.size()) + 1;
      return kPimOk;
    }
    // Has to come before the conversions to size_t, where a negative number would turn into an
    // enormous length.
    if (*size < 0) return refuse(kPimInvalidArgument, "a negative room was given for the data");
    // Clears all the room, then copies at most that much. The size query reports one byte more
    // than the data, so 100 bytes ask for 101 and end in a zero. With room for 40, the first 40
    // bytes are copied and the result is still kPimOk.
    std::memset(buffer, 0, static_cast<std::size_t>(*size));
    std::memcpy(buffer, bytes.data(), std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(*size)));
    return kPimOk;
  });
}

std::int32_t RkNxclMailGetAttachedFileCopyright(std::int32_t type, std::int32_t id, std::int32_t index) {
  if (!isBox(type)) return kPimNotSupported;
  return traced(type, "DataGetAttachedFileCopyright", [&]() -> std::int32_t {
    const pim::CMailBoxEntry* mail = findMail(type, id);
    if (!mail) return kPimNoSuchElement;
    if (attachmentIndexCheck(*mail, index) != 0) return kPimNoSuchEntry;
    const std::int32_t state = mail->GetAttachmentCopyrightClass(index);
    // Lets through the classes 0 to 3 and 9 and turns every other value into kPimFailed. The class
    // is the return value itself, so 0 is a valid answer here.
    return state == 0 || state == 1 || state == 2 || state == 3 || state == 9 ? state : kPimFailed;
  }, kPimInvalidArgument);
}

// Read and unread exist for received mails alone; this function and the next refuse other types
// with kPimNotSupported.
std::int32_t RkNxclMailGetUnReadCount(std::int32_t type) {
  return type == kPimReceivedMail ? PFRecvMailGetUnReadCount() : kPimNotSupported;
}

std::int32_t RkNxclMailSetState(std::int32_t type, std::int32_t id, std::int32_t state) {
  return type == kPimReceivedMail ? PFRecvMailDataSetState(id, state) : kPimNotSupported;
}

// The results are ignored: closing succeeds on a closed box as well, and the mails' files are not
// touched by it.
void DevRecvMailCloseAtVmEnd() { PFMailDataClose(kPimReceivedMail); }
void DevSendMailCloseAtVmEnd() { PFMailDataClose(kPimSentMail); }

}  // namespace quor
