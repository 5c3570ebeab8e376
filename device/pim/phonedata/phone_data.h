// The handset's three phone-data stores (received mails, sent mails, the address book) as
// the first class library reaches them: the record layouts the natives and the store
// layers exchange, the dispatch by data type, and each store layer's operations. Texts
// are UTF-16 at this boundary and Shift_JIS inside the models. Records are native structs
// passed from C to C; nothing here goes into a VM word. The data types 0, 1 and 2 are
// also the handles of the opened stores.
#pragma once

#include <cstdint>
#include <string>

namespace quor {

// The data type of a store, which is also the handle of the opened store.
enum PimDataType : std::int32_t { kPimReceivedMail = 0, kPimSentMail = 1, kPimAddressBook = 2 };

constexpr std::int32_t kPimMaxElements = 1000;

// Results of the store operations.
enum PimResult : std::int32_t {
  kPimOk = 0,
  kPimFailed = -1,
  kPimNoSuchElement = -2,
  kPimNoSuchEntry = -3,
  kPimNotSupported = -4,
  kPimNoAddress = -5,
  kPimFull = -6,
  kPimOpenFailed = -10,
  kPimAlreadyOpen = -11,
  kPimInvalidArgument = -99,
};

// A text and its size in units, terminators included.
template <typename Unit>
struct PimText {
  Unit* text;
  std::int32_t size;
};
using Utf16Text = PimText<std::uint16_t>;
using SjisText = PimText<char>;

template <typename Unit>
struct BasicMailAddressBlock {
  PimText<Unit> from;
  std::int32_t toCount;
  PimText<Unit> to;
  std::int32_t ccCount;
  PimText<Unit> cc;
  std::int32_t bccCount;
  PimText<Unit> bcc;
  PimText<Unit> fromName;
  PimText<Unit> toNames;
  PimText<Unit> ccNames;
  PimText<Unit> bccNames;
  PimText<Unit> replyTo;
};
using MailAddressBlock = BasicMailAddressBlock<std::uint16_t>;
using SjisMailAddressBlock = BasicMailAddressBlock<char>;

struct RecvMailElementData {
  MailAddressBlock address;
  std::int32_t readState;
  std::int32_t attachedCount;
  std::int32_t remainder;
  std::int32_t date;
  std::int32_t mailType;
};

struct SendMailElementData {
  MailAddressBlock address;
  std::int32_t attachedCount;
  std::int32_t sendState;
  std::int32_t date;
  std::int32_t mailType;
};

constexpr std::int32_t kAddrPhotoUnits = 513;
constexpr std::int32_t kAddrDatumUnits = 64;
constexpr std::int32_t kAddrPhotoBytes = 1025;
constexpr std::int32_t kAddrDatumBytes = 130;
constexpr std::int32_t kAddrGroupNameUnits = 17;

struct AddrBookElementData {
  std::int32_t id;
  Utf16Text name;
  Utf16Text kana;
  Utf16Text phones;
  Utf16Text mails;
  std::int32_t group;
  std::int32_t secret;
  std::uint16_t photo[kAddrPhotoUnits];
  std::int32_t accuracy;
  std::uint16_t datum[kAddrDatumUnits];
  std::int32_t latitude;
  std::int32_t longitude;
};

struct SjisAddrBookElementData {
  std::int32_t id;
  SjisText name;
  SjisText kana;
  SjisText phones;
  SjisText mails;
  char photo[kAddrPhotoBytes];
  std::int32_t group;
  std::int32_t secret;
  std::int32_t accuracy;
  char datum[kAddrDatumBytes];
  std::int32_t latitude;
  std::int32_t longitude;
};

template <typename Unit>
struct BasicMailSubjectBlock {
  PimText<Unit> subject;
  std::int32_t confirm;
  std::int32_t priority;
  std::int32_t mailType;  // 0 a normal mail, 1 a short message
};

// One data attachment. In the Shift_JIS copy the bytes are the copy's own.
template <typename Unit>
struct BasicMailAttachedData {
  const std::uint8_t* data;
  std::int32_t length;
  Unit* name;
  std::int32_t type;
};

template <typename Unit>
struct BasicMailAttachmentBlock {
  std::int32_t fileCount;
  PimText<Unit> files;  // handset paths, each terminated, the list closed by one more
  std::int32_t dataCount;
  BasicMailAttachedData<Unit>* data;
};

template <typename Unit>
struct BasicMailAgentRequest {
  BasicMailAddressBlock<Unit> address;
  BasicMailSubjectBlock<Unit> subject;
  PimText<Unit> body;
  BasicMailAttachmentBlock<Unit> attachments;
  std::int32_t handle;
};
using MailAgentRequest = BasicMailAgentRequest<std::uint16_t>;
using SjisMailAgentRequest = BasicMailAgentRequest<char>;
using MailAttachedData = BasicMailAttachedData<std::uint16_t>;
using MailSubjectBlock = BasicMailSubjectBlock<char>;
using MailAttachmentBlock = BasicMailAttachmentBlock<char>;

enum MailSendState : std::int32_t { kMailStored = 0, kMailSent = 1, kMailInterrupted = 2, kMailSendFailed = 3, kMailUnknown = 4 };

// ---- dispatch by data type ----
std::int32_t RkNxclPhoneDataOpen(std::int32_t type, std::int32_t ignored);
std::int32_t RkNxclPhoneDataClose(std::int32_t type);
std::int32_t RkNxclPhoneDataGetElementCount(std::int32_t type, std::int32_t ignored);
std::int32_t RkNxclPhoneDataGetRestCount(std::int32_t type, std::int32_t ignored);
std::int32_t RkNxclPhoneDataGetListMaxCount(std::int32_t type, std::int32_t ignored);
std::int32_t RkNxclPhoneDataGetElements(std::int32_t type, std::int32_t start, std::int32_t count, std::int32_t* list,
                                        std::int32_t order, std::int32_t handle);
std::int32_t RkNxclPhoneDataDeleteElement(std::int32_t type, std::int32_t id, std::int32_t handle);
std::int32_t RkNxclPhoneDataExportElement(std::int32_t type, std::int32_t id, std::int32_t ignored, std::uint8_t* buffer,
                                          std::int32_t ignored2);
// record: a RecvMailElementData, SendMailElementData or AddrBookElementData by type.
std::int32_t RkNxclPhoneDataGetElementData(std::int32_t type, std::int32_t id, void* record, std::int32_t size);
std::int32_t RkNxclPhoneDataGetDataSize(std::int32_t type, std::int32_t id, void* record);

// ---- address book ----
std::int32_t PFAddrBookDataOpen();
std::int32_t PFAddrBookDataClose();
std::int32_t PFAddrBookGetElementCount();
std::int32_t AddrBookGetRestCount();
std::int32_t PFAddrBookGetElements(std::int32_t start, std::int32_t count, std::int32_t* list, std::int32_t handle);
// The key is a work buffer that the request owns from now on.
std::int32_t PFAddrBookSearchElements(std::int32_t kind, char* key, std::int32_t start, std::int32_t count,
                                      std::int32_t* list, std::int32_t handle);
std::int32_t PFAddrBookGetElementData(std::int32_t id, AddrBookElementData* record, std::int32_t size);
std::int32_t PFAddrBookGetDataSize(std::int32_t id, AddrBookElementData* record);
std::int32_t PFAddrBookExportElement(std::int32_t id, std::uint8_t* buffer);
std::int32_t PFAddrBookCreateNewElement(const SjisAddrBookElementData* record, std::int32_t size);
std::int32_t PFAddrBookGetGroupName(std::int32_t group, std::uint16_t* buffer);
std::int32_t AddrBookCheckGroup(std::int32_t group);
std::int32_t AddrBookGetGroupNoList(std::int32_t* list);
std::int32_t RkNxclAddrBookSearchElements(std::int32_t type, std::int32_t kind, const std::uint16_t* key,
                                          std::int32_t start, std::int32_t count, std::int32_t* list,
                                          std::int32_t handle);
std::int32_t RkNxclAddrBookCreateElement(std::int32_t type, const AddrBookElementData* record, std::int32_t size);
// The entry id (its line in the address file) that the last creation stored its element
// under; -1 when that creation failed.
std::int32_t AddrBookLastCreatedId();
std::int32_t RkNxclAddrBookGetGroupNoList(std::int32_t* list);
std::int32_t RkNxclAddrBookGetGroupName(std::int32_t group, std::uint16_t* buffer);

// ---- mail boxes (box: kPimReceivedMail or kPimSentMail) ----
std::int32_t PFMailDataOpen(std::int32_t box);
std::int32_t PFMailDataClose(std::int32_t box);
std::int32_t PFMailGetElementCount(std::int32_t box);
std::int32_t PFMailGetElements(std::int32_t box, std::int32_t start, std::int32_t count, std::int32_t* list,
                               std::int32_t order, std::int32_t handle);
std::int32_t PFMailDeleteElement(std::int32_t box, std::int32_t id, std::int32_t handle);
std::int32_t PFRecvMailGetElementData(std::int32_t id, RecvMailElementData* record, std::int32_t size);
std::int32_t PFSendMailGetElementData(std::int32_t id, SendMailElementData* record, std::int32_t size);
std::int32_t PFRecvMailGetDataSize(std::int32_t id, RecvMailElementData* record);
std::int32_t PFSendMailGetDataSize(std::int32_t id, SendMailElementData* record);
std::int32_t PFRecvMailGetUnReadCount();
std::int32_t PFRecvMailDataSetState(std::int32_t id, std::int32_t state);
std::int32_t PFRecvMailSetRemainder(std::int32_t id, std::int32_t flag);
// Saves the attachment into the handset storage's "Pictures" and gives its handset path.
std::int32_t PFMailGetAttachedFileRootPath(std::int32_t box, std::int32_t id, std::int32_t index, char* buffer,
                                           std::int32_t size);
std::int32_t PFSendMailAddElement(const SjisMailAddressBlock* address, const MailSubjectBlock* subject,
                                  const char* body, std::int32_t bodyLength, const MailAttachmentBlock* attachments);
void PFSendMailSetSendState(std::int32_t mailId, std::int32_t state);
// The writer behind PFSendMailAddElement: the stored mail's mail id or a negative code.
std::int32_t AddMailBoxFile(const SjisMailAddressBlock* address, const MailSubjectBlock* subject, const char* body,
                            std::int32_t bodyLength, const MailAttachmentBlock* attachments);

std::int32_t RkNxclMailGetSubject(std::int32_t type, std::int32_t id, std::uint16_t* buffer, std::int32_t* size);
std::int32_t RkNxclMailGetBody(std::int32_t type, std::int32_t id, std::uint16_t* buffer, std::int32_t* size);
std::int32_t RkNxclMailGetAttachedFileName(std::int32_t type, std::int32_t id, std::int32_t index,
                                           std::uint16_t* buffer, std::int32_t capacity);
std::int32_t RkNxclMailGetAttachedFileData(std::int32_t type, std::int32_t id, std::int32_t index,
                                           std::uint8_t* buffer, std::int32_t* size);
std::int32_t RkNxclMailGetAttachedFileCopyright(std::int32_t type, std::int32_t id, std::int32_t index);
// Why the last subject, body or attachment getter above failed, in words: the mail, and
// what was wrong and where (which part, which header field); empty after a success.
const std::string& MailLastRefusal();
std::int32_t RkNxclMailGetUnReadCount(std::int32_t type);
std::int32_t RkNxclMailSetState(std::int32_t type, std::int32_t id, std::int32_t state);

// ---- mail agent ----
std::int32_t RkNxclMailSend(MailAgentRequest request);
std::int32_t RkNxclMailMeasure(MailAgentRequest request);
std::int32_t RkNxclMailReceiveRemainder(std::int32_t listId, std::int32_t elementId);
// Checks (first failure) and sizes of a Shift_JIS request; exposed for the tests.
std::int32_t MailAgentCheckRequest(const SjisMailAgentRequest& request);
std::int32_t MailAgentMeasureSize(const SjisMailAgentRequest& request, std::int32_t* size);

// ---- the stores' life ----
void DevAddrBookCloseAtVmEnd();
void DevRecvMailCloseAtVmEnd();
void DevSendMailCloseAtVmEnd();
// Where worker completions and mail-agent events go (DmNotifyPimJoinEvent and
// DmNxclNotifyMailAgentEvent unless replaced, for the tests).
using PimCompletionSink = std::int32_t (*)(std::int32_t handle, std::int32_t result, std::int32_t value);
using MailAgentEventSink = std::int32_t (*)(std::int32_t event, std::int32_t value);
void PhoneDataSetCompletionSink(PimCompletionSink sink);
void PhoneDataSetMailAgentEventSink(MailAgentEventSink sink);
// Waits until no worker of the stores runs (the end of a VM run and the tests).
void PhoneDataWaitForWorkers();

}  // namespace quor
