// The mail agent: sends a mail (checked, stored in the sent box, then the developer
// answers through the mail-send dialog how the sending went), measures one, and fetches
// the remainder of a partly received mail (answered through the remainder dialog). Each
// request works on its own Shift_JIS copy, on threads of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "settings/data_folder_map.h"
#include "device/handset/handset_state.h"
#include "device/handset/native_ui_requests.h"
#include "device/pim/phonedata/phone_data.h"
#include "device/pim/phonedata/phone_data_stores.h"
#include "interp/charset/work_buffer.h"
#include "project_data.h"
#include "project_paths.h"
#include "vm/platform/host_file_open.h"
#include "vm/platform/vm_word.h"

namespace quor {

namespace {

constexpr const char* kModule = "dev_mailagent";
constexpr std::int32_t kEventRemainder = 420, kEventSent = 421;
// Size limits in bytes as MailAgentMeasureSize counts them: the short one for a non-zero mailType,
// the other for mailType 0.
constexpr std::int32_t kMaxShortMessage = 150, kMaxMail = 307200;

// A Shift_JIS request whose buffers it owns.
struct OwnedRequest {
  // Starts with null pointers and zero counts, so the destructor can run after a conversion that
  // stopped halfway.
  SjisMailAgentRequest r{};
  // The list of texts the destructor frees. A text added to the request must be added here as
  // well, or its buffer leaks.
  std::vector<SjisText*> texts() {
    SjisMailAddressBlock& a = r.address;
    return {&a.from, &a.to, &a.cc, &a.bcc, &a.fromName, &a.toNames, &a.ccNames, &a.bccNames, &a.replyTo,
            &r.subject.subject, &r.body, &r.attachments.files};
  }
  // Frees the buffers one by one, so a copy of this struct would free them twice. It is therefore
  // passed by reference or held in a shared_ptr, and the last thread to let go of it releases the
  // memory.
  ~OwnedRequest() {
    for (SjisText* text : texts()) freeWorkBuffer(text->text);
    for (std::int32_t i = 0; r.attachments.data && i < r.attachments.dataCount; ++i) {
      freeWorkBuffer(const_cast<std::uint8_t*>(r.attachments.data[i].data));
      freeWorkBuffer(r.attachments.data[i].name);
    }
    delete[] r.attachments.data;
  }
};

// A size of 0 or less means no text: the result stays null and that is a success. A positive size
// with a null pointer is refused.
std::int32_t convertText(const Utf16Text& from, SjisText& to) {
  to = {nullptr, 0};
  if (from.size <= 0) return 0;
  if (!from.text) return kPimInvalidArgument;
  to.text = PhoneDataToSjis(from.text, from.size, &to.size);
  return to.text ? 0 : kPimFailed;
}

// The Shift_JIS copy; data attachments are copied too, so the worker never reads Java
// arrays that the collector may move.
std::int32_t convertRequest(const MailAgentRequest& in, OwnedRequest& out, bool withAttachments) {
  const MailAddressBlock& a = in.address;
  SjisMailAddressBlock& o = out.r.address;
  // Stops at the first text that fails. What was converted until then belongs to the OwnedRequest
  // and is freed with it.
  for (auto [from, to] : {std::pair{&a.from, &o.from}, std::pair{&a.to, &o.to}, std::pair{&a.cc, &o.cc},
                          std::pair{&a.bcc, &o.bcc}, std::pair{&a.fromName, &o.fromName},
                          std::pair{&a.toNames, &o.toNames}, std::pair{&a.ccNames, &o.ccNames},
                          std::pair{&a.bccNames, &o.bccNames}, std::pair{&a.replyTo, &o.replyTo},
                          std::pair{&in.subject.subject, &out.r.subject.subject}, std::pair{&in.body, &out.r.body}})
    if (std::int32_t failed = convertText(*from, *to)) return failed;
  out.r.subject.confirm = in.subject.confirm;
  out.r.subject.priority = in.subject.priority;
  out.r.subject.mailType = in.subject.mailType;
  out.r.handle = in.handle;
  if (!withAttachments) return 0;
  out.r.attachments.fileCount = in.attachments.fileCount;
  if (std::int32_t failed = convertText(in.attachments.files, out.r.attachments.files)) return failed;
  // A null array counts as no attachments, whatever dataCount says.
  const std::int32_t dataCount = in.attachments.data ? in.attachments.dataCount : 0;
  if (dataCount <= 0) return 0;
  // The trailing parentheses set the elements to zero. Together with the count stored before the
  // loop, this lets the destructor walk the whole array even if copying stops in the middle.
  out.r.attachments.data = new BasicMailAttachedData<char>[dataCount]();
  out.r.attachments.dataCount = dataCount;
  for (std::int32_t i = 0; i < dataCount; ++i) {
    const MailAttachedData& d = in.attachments.data[i];
    BasicMailAttachedData<char>& c = out.r.attachments.data[i];
    c.type = d.type;
    c.length = d.length;
    // An attachment without bytes keeps a null pointer and is not an error yet;
    // MailAgentCheckRequest refuses it later with -207.
    if (d.data && d.length > 0) {
      auto* bytes = static_cast<std::uint8_t*>(allocWorkBuffer(d.length));
      if (!bytes) return kPimFailed;
      std::memcpy(bytes, d.data, static_cast<std::size_t>(d.length));
      c.data = bytes;
    }
    if (d.name) {
      std::int32_t units = 0, bytes = 0;
      while (d.name[units] != 0) ++units;
      c.name = PhoneDataToSjis(d.name, units + 1, &bytes);
      if (!c.name) return kPimFailed;
    }
  }
  return 0;
}

// Splits a list of zero-separated texts, ending at an empty text or at the stated size.
// "a@b\0c@d\0\0" with size 9 is read at offsets 0 and 4 and ends at 8.
std::vector<std::string> textsOf(const SjisText& list) {
  std::vector<std::string> texts;
  if (!list.text || list.size <= 0) return texts;
  std::int32_t at = 0;
  while (at < list.size) {
    std::size_t length = strnlen(list.text + at, static_cast<std::size_t>(list.size - at));
    if (length == 0) break;
    texts.emplace_back(list.text + at, length);
    at += static_cast<std::int32_t>(length) + 1;
  }
  return texts;
}

// Printable single-byte characters and valid double-byte Shift_JIS characters only.
bool bodyIsPrintable(const SjisText& body) {
  if (!body.text) return true;
  const auto* b = reinterpret_cast<const unsigned char*>(body.text);
  const std::size_t n = strnlen(body.text, static_cast<std::size_t>(body.size));
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = b[i];
    // Bytes from 0xA1 to 0xDF are single-byte half-width kana in Shift_JIS. Control bytes such as
    // 0x0A match neither this nor the lead ranges and fail.
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF)) continue;
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // A lead byte needs a partner: 0x82 0xA0 passes as a pair, while 0x82 as the last byte fails.
    if (!lead || i + 1 >= n) return false;
    const unsigned char t = b[++i];
    if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) return false;
  }
  return true;
}

// The host size of a handset file, or -1 when it does not map to a readable file.
long long hostFileSize(const std::string& handsetPath) {
  char host[kDataFolderHostPathBytes];
  if (DataFolderMapPath(StoredTextToHost(handsetPath).c_str(), host) != 0) return -1;
  const int fd = PsaiHostFileOpen(host, O_RDONLY, PsaiFileKind::kDataFolderFile);
  if (fd < 0) return -1;
  struct stat info;
  // The result is taken before the descriptor is closed, so it is closed whether or not fstat
  // worked.
  const bool known = ::fstat(fd, &info) == 0;
  ::close(fd);
  return known ? static_cast<long long>(info.st_size) : -1;
}

// Checks one list and adds to the caller's running total, so several lists can share one sum. Each
// address counts with its terminator.
std::int32_t addressCheck(const SjisText& list, std::int32_t code, std::int32_t* total, bool* any) {
  for (const std::string& address : textsOf(list)) {
    // With the terminator counted, the longest address that passes has 127 bytes.
    if (address.size() + 1 > 128) return code;
    *total += static_cast<std::int32_t>(address.size()) + 1;
    *any = true;
  }
  return 0;
}

bool offline() {
  CProjectData* project = GetCurrentProject();
  // Having no current project counts as offline too.
  return !(project && project->m_java.m_network.m_connected);
}

bool noService() { return SettingsGetFieldIntensity() == 0; }

// Turns the dialog's answer into the state stored with the mail. An answer outside the three known
// ones becomes kMailUnknown.
std::int32_t sendAnswerToState(std::int32_t answer) {
  switch (answer) {
    case 0: return kMailSent;
    case -2: return kMailInterrupted;
    case -1: return kMailSendFailed;
    default: return kMailUnknown;
  }
}

// A text for the dialog record: the copy's own, or an empty work buffer.
char* dialogText(const SjisText& text, std::unique_ptr<char, void (*)(void*)>& spare) {
  if (text.text) return text.text;
  // The caller holds the spare, so the substitute buffer lives as long as the caller's variable
  // and not just for this call.
  spare.reset(static_cast<char*>(allocWorkBuffer(1)));
  return spare.get();
}

// Stores the mail first and then asks the dialog, so the mail is in the sent box while the answer
// is pending. The shared_ptr taken by value keeps the buffers alive for the whole wait.
void sendWorker(std::shared_ptr<OwnedRequest> request) {
  SjisMailAgentRequest& r = request->r;
  const std::int32_t mailId =
      PFSendMailAddElement(&r.address, &r.subject, r.body.text, r.body.size, &r.attachments);
  // These values stand when the mail could not be stored. The dialog is then not shown, and the
  // event reports -1.
  std::int32_t answer = -1, state = kMailSendFailed;
  if (mailId >= 0) {
    // Declared before the record because the record holds plain pointers into these buffers, which
    // must stay valid until the dialog returns.
    std::unique_ptr<char, void (*)(void*)> spareSubject(nullptr, freeWorkBuffer), spareTo(nullptr, freeWorkBuffer);
    MailSendRequest record{toVmWord(dialogText(r.subject.subject, spareSubject)), toVmWord(dialogText(r.address.to, spareTo))};
    answer = DevUiRequestMailSend(&record);
    state = sendAnswerToState(answer);
  }
  PFSendMailSetSendState(mailId, state);
  // The event carries the raw answer from the dialog, not the state derived from it.
  PhoneDataPostMailAgentEvent(kEventSent, answer);
}

}  // namespace

// Returns 0 or the code of the first check that fails, so the order of the checks decides what a
// request with several errors reports.
std::int32_t MailAgentCheckRequest(const SjisMailAgentRequest& r) {
  const BasicMailSubjectBlock<char>& s = r.subject;
  if (s.confirm != 0 && s.confirm != 1) return -205;
  if (s.priority < 0 || s.priority > 2) return -206;
  if (s.mailType == 0 && s.subject.size > 512) return -203;
  if (s.mailType != 0 && s.mailType != 1) return -208;
  std::int32_t total = 0;
  bool any = false;
  if (std::int32_t failed = addressCheck(r.address.to, -200, &total, &any)) return failed;
  // cc, bcc and reply-to are examined for mailType 0 alone, and so are the need for a recipient
  // and the limit on the total.
  if (s.mailType == 0) {
    if (std::int32_t failed = addressCheck(r.address.cc, -201, &total, &any)) return failed;
    if (std::int32_t failed = addressCheck(r.address.bcc, -202, &total, &any)) return failed;
    if (!any) return kPimNoAddress;
    // The sum over to, cc and bcc. Three addresses of 127 bytes make 3 x 128 = 384 and pass; a
    // fourth of 12 bytes adds 13, and 397 is refused.
    if (total > 396) return -210;
    if (r.address.replyTo.text && std::strlen(r.address.replyTo.text) + 1 > 128) return -209;
  }
  if (!bodyIsPrintable(r.body)) return -204;
  // A file must exist and be readable on the host now, since its size is needed for the
  // measurement that follows.
  for (const std::string& path : textsOf(r.attachments.files))
    if (hostFileSize(path) < 0) return -207;
  for (std::int32_t i = 0; r.attachments.data && i < r.attachments.dataCount; ++i) {
    const BasicMailAttachedData<char>& d = r.attachments.data[i];
    if (!d.data || d.length <= 0 || d.type < 1 || d.type > 23) return -207;
  }
  return 0;
}

// Writes *size only on success. For a non-zero mailType the body alone counts, while for mailType
// 0 recipients, names, subject and attachments are added.
std::int32_t MailAgentMeasureSize(const SjisMailAgentRequest& r, std::int32_t* size) {
  auto textSize = [](const SjisText& text) -> long long {
    return text.text ? static_cast<long long>(strnlen(text.text, static_cast<std::size_t>(text.size))) + 1 : 0;
  };
  if (r.subject.mailType != 0) {
    *size = static_cast<std::int32_t>(textSize(r.body));
    return 0;
  }
  // Summed in 64 bits so that large attachments cannot overflow before the range check at the end.
  // A body "hi" gives 3, one recipient "a@b" gives 4 and a subject of size 3 gives 8, which makes
  // 15.
  long long total = textSize(r.body);
  for (const SjisText* list : {&r.address.to, &r.address.cc, &r.address.bcc, &r.address.toNames, &r.address.ccNames,
                               &r.address.bccNames})
    for (const std::string& text : textsOf(*list)) total += static_cast<long long>(text.size()) + 1;
  total += r.subject.subject.size + 5;
  for (const std::string& path : textsOf(r.attachments.files)) {
    const long long bytes = hostFileSize(path);
    if (bytes < 0) return -1;
    total += bytes;
  }
  for (std::int32_t i = 0; r.attachments.data && i < r.attachments.dataCount; ++i) {
    if (!r.attachments.data[i].data) return -1;
    total += r.attachments.data[i].length;
  }
  if (total > 0x7FFFFFFF) return -1;
  *size = static_cast<std::int32_t>(total);
  return 0;
}

std::int32_t RkNxclMailSend(MailAgentRequest request) {
  auto owned = std::make_shared<OwnedRequest>();
  // Converted on the calling thread before the function returns, so the threads started below work
  // on the copy and do not need the caller's buffers.
  if (std::int32_t failed = convertRequest(request, *owned, true)) return failed;
  return PhoneDataStartThread([owned] {
    // The first step that fails sets the code and the later ones are passed over, so sending
    // starts only when the request is valid, small enough and the handset has a connection.
    std::int32_t code = MailAgentCheckRequest(owned->r);
    std::int32_t size = 0;
    if (code == 0) {
      if (MailAgentMeasureSize(owned->r, &size) != 0) {
        // For a short message of 149 bytes the measured size is 150 with the terminator, which
        // still fits.
        code = kPimInvalidArgument;
      } else if (size > (owned->r.subject.mailType != 0 ? kMaxShortMessage : kMaxMail)) {
        code = -20;
      }
    }
    if (code == 0 && offline()) code = -23;
    if (code == 0 && noService()) code = -22;
    // Sending gets a thread of its own because it waits for the dialog. The completion below can
    // then be posted at once and says that the request was accepted; how the sending went arrives
    // later as the kEventSent event.
    if (code == 0 && PhoneDataStartThread([owned] { sendWorker(owned); }) != 0) code = kPimFailed;
    PhoneDataPostCompletion(owned->r.handle, code == 0 ? 0 : -1, code);
  });
}

std::int32_t RkNxclMailMeasure(MailAgentRequest request) {
  auto owned = std::make_shared<OwnedRequest>();
  // Attachments are copied for mailType 0 alone, since the size of the other type does not depend
  // on them.
  if (std::int32_t failed = convertRequest(request, *owned, request.subject.mailType == 0)) return failed;
  return PhoneDataStartThread([owned] {
    std::int32_t code = MailAgentCheckRequest(owned->r);
    if (code != 0) {
      PhoneDataPostCompletion(owned->r.handle, -1, code);
      return;
    }
    std::int32_t size = 0;
    if (MailAgentMeasureSize(owned->r, &size) != 0) {
      PhoneDataPostCompletion(owned->r.handle, -1, kPimInvalidArgument);
      return;
    }
    // The last argument carries the size on success and an error code on failure, so the receiver
    // must look at the 0 or -1 before it to tell them apart.
    PhoneDataPostCompletion(owned->r.handle, 0, size);
  });
}

std::int32_t RkNxclMailReceiveRemainder(std::int32_t listId, std::int32_t elementId) {
  if (listId < 0 || elementId < 0) return kPimInvalidArgument;
  // Connection and signal are checked before a thread starts, so these errors are return values
  // here, while for a mail being sent they arrive with the completion.
  if (offline()) return -23;
  if (noService()) return -22;
  return PhoneDataStartThread([listId, elementId] {
    MailRemainderRequest record{listId, elementId};
    std::int32_t value = DevUiRequestMailReceive(&record);
    // The stored remainder is set to 0 only after a successful answer. The result of that update
    // replaces the answer, so the event also reports a failure to store it.
    if (value == 0) value = PFRecvMailSetRemainder(elementId, 0);
    PhoneDataPostMailAgentEvent(kEventRemainder, value);
  });
}

}  // namespace quor
