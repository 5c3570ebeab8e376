// Natives of the mail data, the two mail boxes, the mail agent and its event thread of the
// first class library (jp/co/dovra/cldc/nxcl12/nxcl/phonedata/MailDataImpl,
// ReceivedMailBoxImpl, SentMailBoxImpl, com/nuvix/system/MailAgent and
// jp/co/dovra/cldc/nxcl12/micro/event/MailAgentEventThread).
#include <algorithm>
#include <cstring>
#include <vector>

#include "device/datafolder/data_folder_entry.h"
#include "device/pim/phonedata/phone_data.h"
#include "device/pim/phonedata/phone_data_java.h"
#include "device/text/string_lists.h"
#include "vm/memory/pinning.h"
#include "vm/memory/temporary_roots.h"
#include "vm/native/event_queues.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vmhost/platform_notify.h"

using namespace quor;

namespace {

// Links the Java mail classes to the phone-data stores: parameters come from the native frame,
// texts are copied between Java objects and UTF-16 buffers, and result codes are pushed as return
// values. Each nativeInit fills the same table of field indexes, which the reading, sending and
// cloning natives rely on, so one of them has to run first. Reading a mail takes two store calls,
// one for the sizes and one for the contents. Sending goes the other way: nativeSend gathers the
// mail into the shared gSend buffers and passes pointers into them, and nativeSendPostProcess
// releases them.
const char kMailDataClass[] = "jp/co/dovra/cldc/nxcl12/nxcl/phonedata/MailDataImpl";
constexpr std::int32_t kAttachmentNameUnits = 257, kToLook = 5, kAttachmentSlots = 20;
constexpr const char* kStringType = "Ljava/lang/String;";
constexpr const char* kStringsType = "[Ljava/lang/String;";

// Holds field indexes of MailDataImpl, not values. One table is enough for the boxes and the agent
// too, because they are handed objects of that same class. All entries are 0 until
// lookUpMailFields has run.
struct MailFields {
  std::uint32_t nId, eId, type, fromMail, fromName, toMail, ccMail, bccMail, toMailCount, ccMailCount, bccMailCount,
      toName, ccName, bccName, toNameCount, ccNameCount, bccNameCount, replytoMail, readState, remainder, sendState,
      attachedCount, date, mailType, subject, body, priority, confirm, attachedFileName, attachedFileData,
      attachedFileType;
} f;

// Leaves the table untouched and returns false when the class is not found, which each nativeInit
// reports as 0. Later calls from the other classes overwrite the table with the same lookups. The
// descriptors have to match the Java declarations: "J" is a long, "[[B" an array of byte arrays.
bool lookUpMailFields() {
  ClassRecord* c = nullptr;
  if (!FindJavaClass(kMailDataClass, &c)) return false;
  auto field = [c](const char* name, const char* type) { return getFieldIndex(name, type, c); };
  f.nId = field("_nId", "I");
  f.eId = field("_eId", "I");
  f.type = field("_type", "I");
  f.fromMail = field("_fromMail", kStringType);
  f.fromName = field("_fromName", kStringType);
  f.toMail = field("_toMail", kStringsType);
  f.ccMail = field("_ccMail", kStringsType);
  f.bccMail = field("_bccMail", kStringsType);
  f.toMailCount = field("_toMailCount", "I");
  f.ccMailCount = field("_ccMailCount", "I");
  f.bccMailCount = field("_bccMailCount", "I");
  f.toName = field("_toName", kStringsType);
  f.ccName = field("_ccName", kStringsType);
  f.bccName = field("_bccName", kStringsType);
  f.toNameCount = field("_toNameCount", "I");
  f.ccNameCount = field("_ccNameCount", "I");
  f.bccNameCount = field("_bccNameCount", "I");
  f.replytoMail = field("_replytoMail", kStringType);
  f.readState = getBooleanFieldIndex("_readState", c);
  f.remainder = getBooleanFieldIndex("_remainder", c);
  f.sendState = field("_sendState", "I");
  f.attachedCount = field("_attachedCount", "I");
  f.date = field("_date", "J");
  f.mailType = field("_mailType", "I");
  f.subject = field("_subject", kStringType);
  f.body = field("_body", kStringType);
  f.priority = field("_priority", "I");
  f.confirm = field("_confirm", "I");
  f.attachedFileName = field("_attachedFileName", kStringsType);
  f.attachedFileData = field("_attachedFileData", "[[B");
  f.attachedFileType = field("_attachedFileType", "[I");
  return true;
}

// Reads the parameter from the native frame at each call. Code that allocates Java objects relies
// on this and asks for arg(0) again instead of keeping a pointer.
JavaObject* arg(std::uint32_t i) { return nativeObjectParameter(i); }
std::int32_t intArg(std::uint32_t i) { return nativeIntParameter(i); }

// Buffers for the pairs whose size is 2 or more; the others are skipped.
void allocate(std::initializer_list<std::pair<Utf16Text*, Units*>> pairs) {
  for (auto [pair, buffer] : pairs) {
    // The size counts the terminator, so 1 is a text without characters. Size 4 gets four zeroed
    // units, while 0 and 1 both end as size 0 with a null pointer. The record holds raw pointers
    // into the buffers, so these have to live until the second store call is over.
    if (pair->size >= 2) {
      buffer->assign(static_cast<std::size_t>(pair->size), 0);
      pair->text = buffer->data();
    } else {
      pair->size = 0;
      pair->text = nullptr;
    }
  }
}

// An empty buffer means that allocate skipped the text, and the field then keeps its previous
// value instead of becoming null. Otherwise the terminator is cut off: size 4 gives a string of 3
// units.
void setText(std::uint32_t field, const Units& buffer, const Utf16Text& pair) {
  if (buffer.empty()) return;
  JavaString* text = NewStringFromUnits(buffer.data(), pair.size - 1);  // may move the mail object
  // arg(0) is evaluated only now, after the string was created, so the store reaches the mail
  // where it lies after the allocation.
  setObjectField(field, arg(0), text);
}

// Sets an array field and its count from a list; false after OutOfMemoryError.
bool setList(std::uint32_t field, std::uint32_t countField, const Units& buffer, const Utf16Text& pair,
             std::int32_t capacity) {
  std::int32_t count = 0;
  // A skipped list goes in as null with size 0, and a negative capacity is raised to 0. The count
  // field below receives the number the conversion reports, not the capacity that was asked for.
  JavaArray* array = Utf16ListToStringArray(buffer.empty() ? nullptr : buffer.data(), pair.size,
                                            capacity < 0 ? 0 : capacity, &count);
  if (!array) return false;
  setObjectField(field, arg(0), array);
  setIntField(countField, arg(0), count);
  return true;
}

void setDate(std::int32_t date) {
  // Widening before the split keeps the sign: 100 gives the low word 100 and the high word 0,
  // while -1 gives 0xFFFFFFFF in both.
  const std::int64_t seconds = date;
  setLongFieldByName("_date", arg(0), static_cast<std::uint32_t>(seconds), static_cast<std::uint32_t>(seconds >> 32));
}

// An IOException that says why the mail getter just called failed.
void throwMailRefusal() {
  // The text belongs to the last mail getter called, so it has to be fetched before another getter
  // runs.
  const std::string& why = MailLastRefusal();
  nativeThrowWithMessage("java/io/IOException", why.empty() ? "the mail cannot be read" : why.c_str());
}

// The two-call text getters: the size, then the text; null for an empty text.
template <typename Get>
void pushMailText(Get get) {
  // The first call passes no buffer and only learns the size. A size below 1 gives null, whereas a
  // size of 1, a lone terminator, gives an empty string.
  std::int32_t size = 0;
  if (get(nullptr, &size) != 0) return throwMailRefusal();
  if (size < 1) return pushObjectResult(nullptr);
  Units buffer(static_cast<std::size_t>(size), 0);
  if (get(buffer.data(), &size) != 0) return throwMailRefusal();
  // The length comes from the buffer as the first call sized it, less the terminator: size 4 makes
  // a string of 3 units.
  pushObjectResult(NewStringFromUnits(buffer.data(), static_cast<std::int32_t>(buffer.size()) - 1));
}

// The request of the send in progress: its UTF-16 texts and the data attachments.
struct SendBuffers {
  // The request holds only pointers, so its texts need an owner that outlives the helpers filling
  // it. These vectors are that owner until the next nativeSend or nativeSendPostProcess clears
  // them. The attachment bytes are not held here: the entries in data point straight into the Java
  // byte arrays.
  Units to, cc, bcc, replyTo, subject, body, files;
  std::vector<Units> dataNames;
  std::vector<MailAttachedData> data;
  void clear() { *this = SendBuffers(); }
} gSend;

// The result points into the vector, so take the pair only once the text is complete; growing or
// replacing the vector afterwards would leave the pointer dangling. The size includes the
// terminators.
Utf16Text pairOf(Units& text) {
  return text.empty() ? Utf16Text{nullptr, 0} : Utf16Text{text.data(), static_cast<std::int32_t>(text.size())};
}

// Sorts the attachment slots into two groups. A slot with a name and bytes becomes a data
// attachment, and a slot with only a name is taken as a handset path. Slots without a name are
// skipped, and only slots below both 20 and _attachedCount are read.
void buildAttachments(JavaObject* mail, MailAgentRequest& r) {
  void* names = getObjectField(f.attachedFileName, mail);
  void* datas = getObjectField(f.attachedFileData, mail);
  void* types = getObjectField(f.attachedFileType, mail);
  const std::int32_t count = getIntField(f.attachedCount, mail);
  if ((!names && !datas) || count <= 0) return;
  auto at = [](void* array, std::int32_t i) -> void* {
    // A missing array and an index past its end both read as null, so the three arrays may differ
    // in length.
    return array && i < getObjectArrayLength(array) ? getObjectArrayElement(array, i) : nullptr;
  };
  for (std::int32_t slot = 0; slot < kAttachmentSlots && slot < count; ++slot) {
    void* name = at(names, slot);
    if (!name) continue;
    void* data = at(datas, slot);
    Units text = JavaTextWithTerminator(name);
    if (data) {
      gSend.dataNames.push_back(text);
      // A missing or shorter type array gives type 0 instead of a read outside the array.
      const std::int32_t type = types && slot < getIntArrayLength(types) ? getIntArrayElement(types, slot) : 0;
      gSend.data.push_back({reinterpret_cast<const std::uint8_t*>(getByteArrayData(data)), getByteArrayLength(data),
                            nullptr, type});
      ++r.attachments.dataCount;
    } else {
      // Each path is appended with its own terminator, and the extra 0 after the loop closes the
      // list: "a" and "b" become a, 0, b, 0, 0, a size of 5.
      gSend.files.insert(gSend.files.end(), text.begin(), text.end());
      ++r.attachments.fileCount;
    }
  }
  // dataNames and data grow in step, so entry i of one belongs to entry i of the other. The name
  // pointers, null until here, are filled in once both vectors have reached their final length.
  for (std::size_t i = 0; i < gSend.data.size(); ++i) gSend.data[i].name = gSend.dataNames[i].data();
  if (r.attachments.fileCount > 0) gSend.files.push_back(0);
  r.attachments.files = pairOf(gSend.files);
  r.attachments.data = gSend.data.empty() ? nullptr : gSend.data.data();
}

}  // namespace

extern "C" {

// ---- MailDataImpl ----

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeInit() { pushIntResult(lookUpMailFields() ? 1 : 0); }

// Fills the mail object in parameter 0. The size call writes the text sizes into the record,
// allocate hangs buffers onto it, and the data call gets the same record back. Fields are set only
// after both calls succeeded; a failing call's code is returned with the object unchanged.
void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeGetReceivedMailData() {
  const std::int32_t type = intArg(1), id = intArg(2);
  RecvMailElementData r{};
  std::int32_t result = RkNxclPhoneDataGetDataSize(type, id, &r);
  if (result != 0) return pushIntResult(result);
  if (type != kPimReceivedMail) return pushIntResult(kPimInvalidArgument);
  MailAddressBlock& a = r.address;
  Units from, to, cc, fromName, replyTo;
  allocate({{&a.from, &from}, {&a.to, &to}, {&a.cc, &cc}, {&a.fromName, &fromName}, {&a.replyTo, &replyTo}});
  // These four texts get no buffer here, so their sizes are reset to keep the record from
  // announcing room that does not exist.
  a.toNames.size = a.ccNames.size = a.bcc.size = a.bccNames.size = 0;
  result = RkNxclPhoneDataGetElementData(type, id, &r, static_cast<std::int32_t>(sizeof r));
  if (result != 0) return pushIntResult(result);
  setText(f.fromMail, from, a.from);
  setText(f.fromName, fromName, a.fromName);
  // A failed list leaves an exception pending, so the native returns without pushing a result.
  // Fields set before that point keep their new values.
  if (!setList(f.toMail, f.toMailCount, to, a.to, a.toCount)) return;
  if (!setList(f.ccMail, f.ccMailCount, cc, a.cc, a.ccCount)) return;
  setText(f.replytoMail, replyTo, a.replyTo);
  // The store's int is reduced to 0 or 1 before it goes into a Java boolean.
  setBooleanField(f.readState, arg(0), r.readState ? 1 : 0);
  setIntField(f.attachedCount, arg(0), r.attachedCount);
  setBooleanField(f.remainder, arg(0), r.remainder ? 1 : 0);
  setDate(r.date);
  setIntField(f.mailType, arg(0), r.mailType);
  pushIntResult(0);
}

// Takes the same two-call path as nativeGetReceivedMailData, but with the blind copies and the
// recipients' names, and without the sender, whose two sizes are reset before the data call.
void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeGetSendMailData() {
  const std::int32_t type = intArg(1), id = intArg(2);
  SendMailElementData r{};
  std::int32_t result = RkNxclPhoneDataGetDataSize(type, id, &r);
  if (result != 0) return pushIntResult(result);
  if (type != kPimSentMail) return pushIntResult(kPimInvalidArgument);
  MailAddressBlock& a = r.address;
  Units to, cc, bcc, toNames, ccNames, bccNames, replyTo;
  allocate({{&a.to, &to}, {&a.cc, &cc}, {&a.bcc, &bcc}, {&a.toNames, &toNames}, {&a.ccNames, &ccNames},
            {&a.bccNames, &bccNames}, {&a.replyTo, &replyTo}});
  a.from.size = a.fromName.size = 0;
  result = RkNxclPhoneDataGetElementData(type, id, &r, static_cast<std::int32_t>(sizeof r));
  if (result != 0) return pushIntResult(result);
  // Each name list is limited by the count of its address list, as the record has no separate name
  // counts. The chain stops at the first list that cannot be created, with the exception pending.
  if (!setList(f.toMail, f.toMailCount, to, a.to, a.toCount) || !setList(f.ccMail, f.ccMailCount, cc, a.cc, a.ccCount) ||
      !setList(f.bccMail, f.bccMailCount, bcc, a.bcc, a.bccCount) ||
      !setList(f.toName, f.toNameCount, toNames, a.toNames, a.toCount) ||
      !setList(f.ccName, f.ccNameCount, ccNames, a.ccNames, a.ccCount) ||
      !setList(f.bccName, f.bccNameCount, bccNames, a.bccNames, a.bccCount))
    return;
  setText(f.replytoMail, replyTo, a.replyTo);
  setIntField(f.attachedCount, arg(0), r.attachedCount);
  setIntField(f.sendState, arg(0), r.sendState);
  setDate(r.date);
  setIntField(f.mailType, arg(0), r.mailType);
  pushIntResult(0);
}

// pushMailText runs the lambda twice, so the size and the text are asked for with the same type
// and id.
void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeGetSubject() {
  const std::int32_t type = intArg(0), id = intArg(1);
  pushMailText([&](std::uint16_t* buffer, std::int32_t* size) { return RkNxclMailGetSubject(type, id, buffer, size); });
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeGetBody() {
  const std::int32_t type = intArg(0), id = intArg(1);
  pushMailText([&](std::uint16_t* buffer, std::int32_t* size) { return RkNxclMailGetBody(type, id, buffer, size); });
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeSetState() {
  pushIntResult(RkNxclMailSetState(intArg(0), intArg(1), intArg(2)));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeAttachedFileCheck() {
  Units path = JavaTextWithTerminator(arg(0));
  // Without a path there is nothing to look up. Otherwise the length passed on leaves out the
  // terminator.
  if (path.empty()) return pushIntResult(-1);
  DataFolderEntryInfo info{};
  std::int32_t result = RkNxclStorageGetEntryInfo(path.data(), static_cast<std::int32_t>(path.size()) - 1, &info);
  // Only an entry that was found and has a protectedFlag of exactly 1 turns into -24; a failed
  // lookup keeps its own code.
  pushIntResult(result == 0 && info.protectedFlag == 1 ? -24 : result);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeGetAttachedFileName() {
  std::uint16_t name[kAttachmentNameUnits] = {};
  if (RkNxclMailGetAttachedFileName(intArg(0), intArg(1), intArg(2), name, kAttachmentNameUnits - 1) != 0)
    return throwMailRefusal();
  pushObjectResult(NewStringFromUnits(name, kAttachmentNameUnits - 1));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeGetAttachedFileCopyright() {
  pushIntResult(RkNxclMailGetAttachedFileCopyright(intArg(0), intArg(1), intArg(2)));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeGetAttachedFileData() {
  const std::int32_t type = intArg(0), id = intArg(1), index = intArg(2);
  std::int32_t size = 0;
  if (RkNxclMailGetAttachedFileData(type, id, index, nullptr, &size) != 0) return throwMailRefusal();
  // Unlike the text getters, which return null here, an attachment of size 0 is an IOException.
  if (size < 1) return nativeThrowWithMessage("java/io/IOException", "the attachment has no data");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (RkNxclMailGetAttachedFileData(type, id, index, bytes.data(), &size) != 0) return throwMailRefusal();
  // The bytes are collected in native memory first and the Java array is made last, so no pointer
  // into the Java heap is held across the allocation.
  JavaArray* array = nativeNewByteArray(bytes.data(), size);
  if (array) pushObjectResult(array);
}

// Copies what makes up a mail to be sent and leaves the ids, sender, names, date and states of the
// clone alone.
void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_MailDataImpl_nativeCreateClone() {
  JavaObject* source = arg(0);
  JavaObject* clone = arg(1);
  if (!source || !clone) return;
  for (std::uint32_t index : {f.toMailCount, f.ccMailCount, f.bccMailCount, f.attachedCount, f.mailType, f.priority,
                              f.confirm})
    setIntField(index, clone, getIntField(index, source));
  // Only references are copied: both mails share the same array objects, so a changed element in
  // one shows in the other.
  for (std::uint32_t index : {f.toMail, f.ccMail, f.bccMail, f.replytoMail, f.subject, f.body, f.attachedFileName,
                              f.attachedFileData, f.attachedFileType})
    setObjectField(index, clone, getObjectField(index, source));
}

// ---- ReceivedMailBoxImpl and SentMailBoxImpl ----

#define QUOR_MAIL_BOX_NATIVES(Box, type)                                                                      \
  void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_##Box##_nativeInit() { pushIntResult(lookUpMailFields() ? 1 : 0); } \
  void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_##Box##_nativeOpenPhoneData() {                            \
    pushIntResult(RkNxclPhoneDataOpen(type, intArg(0)));                                                      \
  }                                                                                                           \
  void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_##Box##_nativeClose() {                                    \
    pushIntResult(RkNxclPhoneDataClose(intArg(0)));                                                           \
  }                                                                                                           \
  void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_##Box##_nativeGetId() {                                    \
    JavaObject* element = arg(0);                                                                             \
    pushIntResult(element ? getIntField(f.eId, element) : -1);                                                \
  }                                                                                                           \
  void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_##Box##_nativeDelete() {                                   \
    pushIntResult(RkNxclPhoneDataDeleteElement(intArg(0), intArg(1), intArg(2)));                            \
  }                                                                                                           \
  void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_##Box##_nativeGetListMaxCount() {                          \
    const std::int32_t max = RkNxclPhoneDataGetListMaxCount(type, intArg(0));                                 \
    pushIntResult(max < 0 ? 0 : max);                                                                         \
  }

// Each expansion defines six natives for one box. Open and the maximum count have the store type
// built in, while close and delete use the value Java passes. The two agree because an opened
// store's handle equals its type.
QUOR_MAIL_BOX_NATIVES(ReceivedMailBoxImpl, kPimReceivedMail)
QUOR_MAIL_BOX_NATIVES(SentMailBoxImpl, kPimSentMail)

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_ReceivedMailBoxImpl_nativeGetUnReadMailCount() {
  pushIntResult(RkNxclMailGetUnReadCount(intArg(0)));
}

// ---- com/nuvix/system/MailAgent ----

void Java_com_nuvix_system_MailAgent_nativeInit() { pushIntResult(lookUpMailFields() ? 1 : 0); }

// A nonzero parameter 1 sends the mail and 0 only measures it, from the same request. The mail
// pointer and the attachment byte pointers are kept up to the final call, so a Java heap
// allocation added anywhere between could leave them stale.
void Java_com_nuvix_system_MailAgent_nativeSend() {
  JavaObject* mail = arg(0);
  if (!mail) return pushIntResult(kPimInvalidArgument);
  // Attachments are appended to these buffers, so leftovers of an earlier request would be sent
  // along with this one.
  gSend.clear();
  MailAgentRequest r{};
  std::int32_t mailType = getIntField(f.mailType, mail);
  // A type of -1 counts as a normal mail.
  if (mailType == -1) mailType = 0;
  std::int32_t toCount = getIntField(f.toMailCount, mail);
  // A short message needs a recipient and uses just the first: a count of 3 is cut to 1, and 0 is
  // refused. A normal mail passes its count on unchanged, even 0.
  if (mailType != 0) {
    if (toCount == 0) return pushIntResult(kPimInvalidArgument);
    toCount = 1;
  }
  gSend.to = JavaListOf(getObjectField(f.toMail, mail), kToLook, toCount);
  r.address.to = pairOf(gSend.to);
  r.address.toCount = toCount;
  // For a short message this block is skipped, and the copies, reply address, subject and
  // attachments stay zero from the request's initialization.
  if (mailType == 0) {
    r.address.ccCount = getIntField(f.ccMailCount, mail);
    r.address.bccCount = getIntField(f.bccMailCount, mail);
    gSend.cc = JavaListOf(getObjectField(f.ccMail, mail), kToLook, r.address.ccCount);
    gSend.bcc = JavaListOf(getObjectField(f.bccMail, mail), kToLook, r.address.bccCount);
    gSend.replyTo = JavaTextWithTerminator(getObjectField(f.replytoMail, mail));
    gSend.subject = JavaTextWithTerminator(getObjectField(f.subject, mail));
    r.address.cc = pairOf(gSend.cc);
    r.address.bcc = pairOf(gSend.bcc);
    r.address.replyTo = pairOf(gSend.replyTo);
    r.subject.subject = pairOf(gSend.subject);
    buildAttachments(mail, r);
  }
  r.subject.confirm = getIntField(f.confirm, mail);
  r.subject.priority = getIntField(f.priority, mail);
  r.subject.mailType = mailType;
  gSend.body = JavaTextWithTerminator(getObjectField(f.body, mail));
  r.body = pairOf(gSend.body);
  r.handle = intArg(2);
  // The porting functions copy everything, the data attachments' bytes included, before
  // they return: nothing here allocates in the heap in between.
  pushIntResult(intArg(1) != 0 ? RkNxclMailSend(r) : RkNxclMailMeasure(r));
}

void Java_com_nuvix_system_MailAgent_nativeSendPostProcess() { gSend.clear(); }

// Only a mail whose _type is 0, the received box, yields an id; a null mail or another type gives
// -1. nativeGetElementId follows the same rule.
void Java_com_nuvix_system_MailAgent_nativeGetListId() {
  JavaObject* mail = arg(0);
  pushIntResult(mail && getIntField(f.type, mail) == 0 ? getIntField(f.nId, mail) : -1);
}

void Java_com_nuvix_system_MailAgent_nativeGetElementId() {
  JavaObject* mail = arg(0);
  pushIntResult(mail && getIntField(f.type, mail) == 0 ? getIntField(f.eId, mail) : -1);
}

void Java_com_nuvix_system_MailAgent_nativeReceiveRemainder() {
  pushIntResult(RkNxclMailReceiveRemainder(intArg(0), intArg(1)));
}

void Java_com_nuvix_system_MailAgent_nativeCheckAddress() { pushIntResult(arg(0) ? 1 : 0); }

// ---- jp/co/dovra/cldc/nxcl12/micro/event/MailAgentEventThread ----

void Java_jp_co_dovra_cldc_nxcl12_micro_event_MailAgentEventThread_initEventQueue() {
  pushIntResult(omNxclMailAgentEventThread_createQueue(nativeIntParameter(1)));
}

// Returns the length the queue reported, not the number of values copied, so a caller can see that
// its array was too short: an event of 3 values with an array of 2 stores two and returns 3. A
// null array receives nothing.
void Java_jp_co_dovra_cldc_nxcl12_micro_event_MailAgentEventThread_getNextEvent() {
  JavaObject* array = nativeObjectParameter(2);
  const std::int32_t room = array ? getIntArrayLength(array) : 0;
  std::int32_t event[8] = {};
  const std::int32_t length = omEventThread_getNextEvent(nativeIntParameter(1), event, 8);
  for (std::int32_t i = 0; i < length && i < room; ++i) setIntArrayElement(array, i, event[i]);
  pushIntResult(length);
}

}  // extern "C"
