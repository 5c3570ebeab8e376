// The sent-mail writer: turns the mail agent's Shift_JIS copy of a mail into a new mail
// file of the sent-mail folder (header fields in their fixed order, a single text body or
// a multipart body with the attached files) and adds it to the sent box.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "settings/data_folder_map.h"
#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/mail_date.h"
#include "device/pim/mailbox/mail_box.h"
#include "device/pim/phonedata/phone_data.h"
#include "device/pim/phonedata/phone_data_stores.h"
#include "interp/charset/stream_converter.h"
#include "project_paths.h"
#include "vm/platform/host_file_open.h"

namespace quor {

namespace {

// Builds a mail from the agent's Shift_JIS blocks, saves it as a file and then lists it in the
// sent box. AddMailBoxFile first rejects blocks whose sizes and pointers disagree, since the later
// helpers read through them, then picks a free second that gives the mail its file name, boundary
// and date. Header fields are added next, then one text body or a text part followed by the
// attachments. The box receives the entry only after the file was saved.
constexpr std::size_t kAddressBytes = 128, kNameBytes = 64;

// The size is an upper limit: the text ends at the first NUL or at size, whichever comes first, so
// a missing terminator is tolerated.
std::string textOf(const SjisText& text) {
  if (!text.text || text.size <= 0) return std::string();
  return std::string(text.text, strnlen(text.text, static_cast<std::size_t>(text.size)));
}

// The texts of a NUL-separated list up to its first empty one.
std::vector<std::string> listOf(const SjisText& list) {
  std::vector<std::string> texts;
  if (!list.text || list.size <= 0) return texts;
  std::int32_t at = 0;
  while (at < list.size) {
    // For "a", "bc" and a closing NUL, size 6, the positions are 0, 2 and 5; at 5 the length is 0
    // and the loop ends. A last text without a NUL is cut at the end of the list, and the step
    // past it ends the loop.
    std::size_t length = strnlen(list.text + at, static_cast<std::size_t>(list.size - at));
    if (length == 0) break;
    texts.emplace_back(list.text + at, length);
    at += static_cast<std::int32_t>(length) + 1;
  }
  return texts;
}

// "name<address>" joined by ","; without a name list the addresses alone.
std::string addressValue(const SjisText& list, const SjisText& names) {
  const std::vector<std::string> addresses = listOf(list);
  const std::vector<std::string> nameTexts = listOf(names);
  // Decided by the name block as a whole, not for each address. With addresses x and y and the one
  // name Ann the value is "Ann<x>,<y>"; without a name block it is "x,y".
  const bool withNames = names.text && names.size > 0;
  std::string value;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i > 0) value += ",";
    // The limits count bytes and apply to each address and each name separately, not to the joined
    // value.
    const std::string address = addresses[i].substr(0, kAddressBytes);
    if (withNames) {
      value += (i < nameTexts.size() ? nameTexts[i].substr(0, kNameBytes) : std::string()) + "<" + address + ">";
    } else {
      value += address;
    }
  }
  return value;
}

// A size without a pointer. A null pointer with size 0 is fine and stands for an absent field.
bool missing(const SjisText& text) { return text.size > 0 && !text.text; }

// Must pass before anything else reads the blocks. Files are optional, but a file count of 1 or
// more needs a list of non-zero size, and a subject, body or list with a size needs its pointer.
bool inconsistent(const SjisMailAddressBlock* a, const MailSubjectBlock* s, const char* body, std::int32_t bodyLength,
                  const MailAttachmentBlock* files) {
  if (!a || !s) return true;
  for (const SjisText* text : {&a->to, &a->toNames, &a->cc, &a->ccNames, &a->bcc, &a->bccNames, &a->replyTo})
    if (missing(*text)) return true;
  if (files && files->fileCount >= 1 && files->files.size == 0) return true;
  if (files && files->files.size >= 1 && !files->files.text) return true;
  if (s->subject.size >= 1 && !s->subject.text) return true;
  return bodyLength >= 1 && !body;
}

// The line end is added even for an empty text, so a body part is never zero bytes long.
std::string toIso2022Jp(const std::string& sjis) {
  std::string converted;
  if (!sjis.empty()) pim::ConvertCStringEncoding(sjis, kMailShiftJis, converted, kMailIso2022Jp);
  return converted + "\r\n";
}

std::string lowerAscii(std::string text) {
  // The cast matters because Shift_JIS bytes from 0x80 up may be negative as char, which tolower
  // does not accept.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct AttachmentKind {
  const char* type;  // null: a text attachment
};

// Goes by what follows the last dot, ignoring case: "a.b.PNG" is image/png. A name without a dot
// or with an unlisted ending is application/octet-stream. Null marks a text attachment, and the
// caller must test for it before building a string from the result.
const char* contentTypeOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : lowerAscii(name.substr(dot + 1));
  if (extension == "jpeg" || extension == "jpg" || extension == "jpe" || extension == "jpz") return "image/jpeg";
  if (extension == "txt") return nullptr;
  if (extension == "mp4") return "video/mpeg";
  if (extension == "gif") return "image/gif";
  if (extension == "mp3") return "audio/mpeg";
  if (extension == "png") return "image/png";
  if (extension == "htm" || extension == "html") return "text/html";
  return "application/octet-stream";
}

// False when the path cannot be mapped, the file cannot be opened or the read fails; the caller
// then leaves this attachment out.
bool readHostFile(const std::string& handsetPath, std::string& bytes) {
  char host[kDataFolderHostPathBytes];
  if (DataFolderMapPath(StoredTextToHost(handsetPath).c_str(), host) != 0) return false;
  const int fd = PsaiHostFileOpen(host, O_RDONLY, PsaiFileKind::kDataFolderFile);
  if (fd < 0) return false;
  // An attachment goes into a mail: no larger than a mail may be.
  const bool read = PsaiHostFileReadOpened(fd, PsaiFilePolicyOf(PsaiFileKind::kMail).maxBytes, &bytes);
  ::close(fd);
  return read;
}

void addTextPart(pim::CMailMessage& mail, const std::string& sjis) {
  pim::CMimePart* part = mail.GetBody().AddPart();
  part->GetHeaders().Add(pim::kHeaderContentType, "text/plain; charset=\"ISO-2022-JP\"");
  part->GetHeaders().Add(pim::kHeaderContentTransferEncoding, "7bit");
  part->ReadSingleBody(toIso2022Jp(sjis), pim::kTransferBinary, "ISO-2022-JP");
}

void addFilePart(pim::CMailMessage& mail, const std::string& handsetPath, const std::string& bytes) {
  const std::size_t slash = handsetPath.rfind('/');
  // A path without a slash is sent as image.jpg, which also makes its type image/jpeg.
  const std::string name = slash == std::string::npos ? "image.jpg" : handsetPath.substr(slash + 1);
  const char* type = contentTypeOf(name);
  const std::string disposition = "attachment; filename=\"" + name + "\"";
  pim::CMimePart* part = mail.GetBody().AddPart();
  pim::CMimeHeaderList& headers = part->GetHeaders();
  if (!type) {
    headers.Add(pim::kHeaderContentType, "text/plain; charset=\"ISO-2022-JP\"");
    headers.Add(pim::kHeaderContentTransferEncoding, "7bit");
    headers.Add(pim::kHeaderContentDisposition, disposition);
    // A text file is treated as Shift_JIS and converted like the mail body, so its bytes in the
    // mail differ from those on disk. Other types keep their bytes and are only encoded as base64.
    part->ReadSingleBody(toIso2022Jp(bytes), pim::kTransferBinary, "ISO-2022-JP");
    return;
  }
  headers.Add(pim::kHeaderContentType, std::string(type) + "; name=\"" + name + "\"");
  headers.Add(pim::kHeaderContentDisposition, disposition);
  headers.Add(pim::kHeaderContentTransferEncoding, "base64");
  part->SetBodyBytes(bytes);
}

std::string timeText(const std::tm& local) {
  char text[32];
  // tm counts years from 1900 and months from 0, hence the additions; every field has a fixed
  // width, so January is 01 and the usual result is 14 digits.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Both checks are needed: a file may lie in the folder without being listed in the box, and a
// listed mail may already hold the id this name would give.
bool nameTaken(const pim::CSentMailBox& box, const std::string& folder, const std::string& name) {
  struct stat info;
  return ::stat((folder + "/" + name).c_str(), &info) == 0 || box.FindByMailId(pim::MailIdFromFileName(name));
}

}  // namespace

std::int32_t AddMailBoxFile(const SjisMailAddressBlock* a, const MailSubjectBlock* s, const char* body,
                            std::int32_t bodyLength, const MailAttachmentBlock* files) {
  if (inconsistent(a, s, body, bodyLength, files)) return kPimNoAddress;
  const std::string to = addressValue(a->to, a->toNames), cc = addressValue(a->cc, a->ccNames),
                    bcc = addressValue(a->bcc, a->bccNames);
  const std::string replyTo = textOf(a->replyTo).substr(0, kAddressBytes);

  pim::CSentMailBox& box = pim::GetSentMailBox();
  // A mail stored within the same second as an earlier one takes the next free second,
  // so that no mail file is replaced and every mail id stays its own.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  std::string folder, name;
  // When the loop ends, local, folder and name all belong to the same accepted second, which may
  // lie slightly ahead of the clock.
  for (;; ++now) {
    localtime_r(&now, &local);
    box.GetNewFileName(timeText(local), folder, name);
    if (!nameTaken(box, folder, name)) break;
  }
  // Taken after the loop, so the boundary further down carries the same second as the file name
  // and the Date field.
  const std::string t = timeText(local);
  auto entry = box.CreateEntry(box.GetFirstFreeId());
  entry->SetLocation(folder, name);

  pim::CMailHeader& header = entry->GetHeader();
  if (!to.empty()) header.Add(pim::kHeaderTo, to);
  if (!cc.empty()) header.Add(pim::kHeaderCc, cc);
  if (!bcc.empty()) header.Add(pim::kHeaderBcc, bcc);
  if (!replyTo.empty()) header.Add(pim::kHeaderReplyTo, replyTo);
  header.Add(pim::kHeaderSendStatus, "0");
  header.Add(pim::kHeaderOmbrelContentType, s->mailType != 0 ? "sms" : "mms");
  pim::MailTime time;
  time.second = local.tm_sec;
  time.minute = local.tm_min;
  time.hour = local.tm_hour;
  time.dayOfMonth = local.tm_mday;
  // The month stays counted from 0 and the year from 1900, as tm delivers them; only timeText adds
  // the offsets.
  time.month = local.tm_mon;
  time.yearsSince1900 = local.tm_year;
  time.weekday = local.tm_wday;
  std::string date;
  pim::FormatMailDate(date, time, -pim::GetLocalZoneMinutesWest());
  header.Add(pim::kHeaderDate, date);
  // The size includes the terminator, so at most size - 1 bytes are read: size 4 gives up to three
  // characters and size 1 an empty subject. The Subject field is added even when empty, unlike the
  // address fields. The body length below is handled the same way.
  const std::string subject = s->subject.size >= 1 ? std::string(s->subject.text, strnlen(s->subject.text, s->subject.size - 1)) : std::string();
  header.Add(pim::kHeaderSubject, subject);
  const std::string bodyText = bodyLength >= 1 ? std::string(body, strnlen(body, bodyLength - 1)) : std::string();

  const std::vector<std::string> paths = files ? listOf(files->files) : std::vector<std::string>();
  // The file count alone chooses the form of the mail; with a count of 0 the path list is ignored.
  if (!files || files->fileCount <= 0) {
    header.Add(pim::kHeaderContentType, "text/plain; charset=ISO-2022-JP");
    header.Add(pim::kHeaderMimeVersion, "1.0");
    header.Add(pim::kHeaderContentTransferEncoding, "7bit");
    entry->GetBody().AddPart()->ReadSingleBody(toIso2022Jp(bodyText), pim::kTransferBinary, "ISO-2022-JP");
  } else {
    header.Add(pim::kHeaderContentType, "multipart/mixed; boundary=------" + t + "_MULTIPART_MIXED_");
    header.Add(pim::kHeaderMimeVersion, "1.0");
    header.Add(pim::kHeaderContentTransferEncoding, "7bit");
    entry->GetBody().SetMultipart(true);
    addTextPart(*entry, bodyText);
    // Stops at the shorter of the two: three files announced with two paths in the list give two
    // attempts.
    for (std::size_t i = 0; i < paths.size() && static_cast<std::int32_t>(i) < files->fileCount; ++i) {
      std::string bytes;
      // An attachment that cannot be read is skipped and the mail is still written with the rest.
      if (readHostFile(paths[i], bytes)) addFilePart(*entry, paths[i], bytes);
    }
  }
  // Saving comes before adding, so a failed save leaves the box without an entry that has no file;
  // the unsaved entry is freed on return.
  if (!PhoneDataMailSaved(*entry)) return kPimFailed;
  // Read before the move, because entry no longer holds the mail once the box has taken it over.
  const std::int32_t mailId = entry->GetMailId();
  box.Add(std::move(entry));
  return mailId < 0 ? kPimFailed : mailId;
}

}  // namespace quor
