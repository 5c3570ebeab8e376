// Natives of the phone-data connector, the enumerator and the address book of the first
// class library (com/nuvix/phonedata/PhoneDataConnector,
// jp/co/dovra/cldc/nxcl12/nxcl/phonedata/DataEnumerator, AddressBookImpl and
// AddressDataImpl) over the phone-data porting functions.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "device/datafolder/data_folder_entry.h"
#include "device/handset/launcher.h"
#include "device/pim/phonedata/phone_data.h"
#include "device/pim/phonedata/phone_data_java.h"
#include "device/pim/phonedata/phone_data_stores.h"
#include "device/text/string_lists.h"
#include "vm/memory/pinning.h"
#include "vm/memory/temporary_roots.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/support/vm_options.h"
#include "vmhost/vm_modules.h"

namespace quor {

// Carries phone-data calls between Java and the porting functions: arguments and object fields are
// copied into host buffers and plain records, a porting function is called, and its result code or
// new Java objects go back. The address natives reach Java fields through the indices in gAddress,
// so an nativeInit has to fill them first. A listing takes several calls that share gIds and gKey:
// a nativeDoList call fills them, nativeGetListData copies the ids out, and nativeListPostProcess
// frees them. Where Java objects are created, the target object is fetched again before each
// store, because a collection may have moved it.
Units JavaTextWithTerminator(const void* string) {
  Units out;
  if (!string) return out;
  auto* s = static_cast<JavaString*>(const_cast<void*>(string));
  const std::int32_t n = getStringLength(s);
  const std::uint16_t* chars = getStringChars(s);  // no allocation until the copy is made
  out.assign(chars, chars + n);
  // An empty String therefore gives size 1 and null gives size 0, which is how callers tell the
  // two apart with empty().
  out.push_back(0);
  return out;
}

// Sizes the list in a first pass and writes it in a second. For {null, "12", ""} with look 3 and
// count 3 the size is 4: two characters, their terminator and the closing one. The helpers take
// count before look, the reverse of the order here, so a swapped pair would still compile.
Units JavaListOf(const void* array, std::int32_t look, std::int32_t count) {
  // A list without a text (size 1: the end alone) is no list for the porting functions.
  const std::int32_t size = StringArrayUtf16Size(array, count, look);
  if (size <= 1) return {};
  Units out(static_cast<std::size_t>(size));
  std::int32_t written = 0;
  StringArrayToUtf16List(array, count, look, out.data(), &written);
  return out;
}

// The bound is tested before the unit is read, so units[max] is never touched and a buffer without
// a terminator is allowed. Creating the String may move Java objects, so raw object pointers held
// by the caller are stale afterwards.
JavaString* NewStringFromUnits(const std::uint16_t* units, std::int32_t max) {
  std::int32_t n = 0;
  while (n < max && units[n] != 0) ++n;
  return nativeNewStringFromChars(units, n);
}

// The result is true when the class was found; otherwise *clazz is null and false is returned.
bool FindJavaClass(const char* name, ClassRecord** clazz) {
  *clazz = nativeFindClass(name);
  return *clazz != nullptr;
}

namespace {

// Used both as the number of array elements looked at when an entry is stored and as the limit on
// texts when one is read back, so both directions must keep the same value.
constexpr std::int32_t kListMax = 3;
const char kAddressDataClass[] = "jp/co/dovra/cldc/nxcl12/nxcl/phonedata/AddressDataImpl";

// The enumeration in progress: its id list and its key copy.
std::unique_ptr<std::int32_t[]> gIds;
// The usable length of gIds, which is one less than what was allocated; nativeGetListData relies
// on it as its bound.
std::int32_t gIdCount = 0;
// Kept beside the ids rather than in the native that fills it, so the text handed to the search
// stays valid until the enumeration is released.
Units gKey;

// Field indices of AddressDataImpl, not values. Both nativeInit functions write them, and the
// indices are zero until then.
struct AddressFields {
  std::uint32_t nId, eId, memorydial, name, kana, phoneNumber, phoneNumberCount, mailAddress, mailAddressCount, group,
      secret, photo, accuracy, datum, latitude, longitude;
} gAddress;
std::int32_t gPhoneMax = 0, gMailMax = 0;

// False means the class was not found and no index was changed. Only the address book's nativeInit
// asks for the handles; the one of AddressDataImpl leaves nId and eId as they are, so creating and
// exporting entries depends on the book's nativeInit having run.
bool lookUpAddressFields(bool withHandles) {
  ClassRecord* clazz = nullptr;
  if (!FindJavaClass(kAddressDataClass, &clazz)) return false;
  auto field = [clazz](const char* name, const char* type) { return getFieldIndex(name, type, clazz); };
  if (withHandles) {
    gAddress.nId = field("_nId", "I");
    gAddress.eId = field("_eId", "I");
  }
  gAddress.memorydial = field("_memorydial", "I");
  gAddress.name = field("_name", "Ljava/lang/String;");
  gAddress.kana = field("_kana", "Ljava/lang/String;");
  gAddress.phoneNumber = field("_phoneNumber", "[Ljava/lang/String;");
  gAddress.phoneNumberCount = field("_phoneNumberCount", "I");
  gAddress.mailAddress = field("_mailAddress", "[Ljava/lang/String;");
  gAddress.mailAddressCount = field("_mailAddressCount", "I");
  gAddress.group = field("_group", "I");
  gAddress.secret = getBooleanFieldIndex("_secret", clazz);
  gAddress.photo = field("_photo", "Ljava/lang/String;");
  gAddress.accuracy = field("_accuracy", "I");
  gAddress.datum = field("_geodetic_datum", "Ljava/lang/String;");
  gAddress.latitude = field("_latitude", "I");
  gAddress.longitude = field("_longitude", "I");
  return true;
}

// Copies into a fixed array of a record, cutting what does not fit and always ending with a 0. A
// text of three characters has size 4; with capacity 3, n is min(3, 2) = 2, so two characters and
// the terminator are written. The capacity must be at least 1.
void copyInline(const Units& text, std::uint16_t* out, std::int32_t capacity) {
  const std::int32_t n = std::min<std::int32_t>(text.empty() ? 0 : static_cast<std::int32_t>(text.size()) - 1, capacity - 1);
  std::copy(text.begin(), text.begin() + n, out);
  out[n] = 0;
}

void releaseEnumeration() {
  gIds.reset();
  gIdCount = 0;
  gKey.clear();
}

// Allocates the id list; false after OutOfMemoryError.
bool allocateIds(std::int32_t count) {
  // Any earlier enumeration is dropped first, its key included, so a caller has to fill gKey after
  // this call and not before it.
  releaseEnumeration();
  if (count < 0) count = 0;
  // The extra element keeps the allocation non-empty for a count of 0, and the trailing () zeroes
  // the list, so slots a porting function does not write read as 0.
  gIds.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(count) + 1]());
  if (!gIds) {
    nativeThrowOutOfMemory();
    return false;
  }
  gIdCount = count;
  return true;
}

JavaObject* arg(std::uint32_t i) { return nativeObjectParameter(i); }
std::int32_t intArg(std::uint32_t i) { return nativeIntParameter(i); }

// The String is made before the object is read from the arguments: making it may move it.
void setStringField(std::uint32_t field, const std::uint16_t* units, std::int32_t max) {
  JavaString* text = NewStringFromUnits(units, max);
  setObjectField(field, arg(0), text);
}

}  // namespace

}  // namespace quor

using namespace quor;

extern "C" {

// ---- com/nuvix/phonedata/PhoneDataConnector ----

void Java_com_nuvix_phonedata_PhoneDataConnector_nativeGetElementCount() {
  // A negative count is an error code: it is logged and Java sees 0, so the Java side cannot tell
  // a failure from an empty store by this value.
  std::int32_t count = RkNxclPhoneDataGetElementCount(intArg(0), intArg(1));
  if (count < 0) {
    omLog_error("RkNxclPhoneDataGetElementCount ERROR\n");
    count = 0;
  }
  pushIntResult(count);
}

void Java_com_nuvix_phonedata_PhoneDataConnector_nativeGetRestCount() {
  std::int32_t count = RkNxclPhoneDataGetRestCount(intArg(0), intArg(1));
  if (count < 0) {
    omLog_error("RkNxclPhoneDataGetRestCount ERROR\n");
    count = 0;
  }
  pushIntResult(count);
}

void Java_com_nuvix_phonedata_PhoneDataConnector_nativeGetElementCountIsInternalUse() {
  static const char* const kInternal[] = {
      "jp/co/dovra/cldc/nxcl12/nxcl/phonedata/AddressBookImpl.elements",
      "jp/co/dovra/cldc/nxcl12/nxcl/phonedata/SentMailBoxImpl.elements",
      "jp/co/dovra/cldc/nxcl12/nxcl/phonedata/ReceivedMailBoxImpl.elements",
  };
  // The name may come back as null or as the pointer value -1; both must be ruled out before
  // strcmp reads it, and both count as not internal.
  const char* caller = getCallerMethodName(1);
  bool internal = false;
  if (caller && caller != reinterpret_cast<const char*>(-1))
    for (const char* name : kInternal) internal = internal || std::strcmp(caller, name) == 0;
  // The comparison is exact, class path and method name together, so renaming one of the listed
  // Java methods changes the answer to 0.
  pushIntResult(internal ? 1 : 0);
}

// ---- jp/co/dovra/cldc/nxcl12/nxcl/phonedata/DataEnumerator ----

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_DataEnumerator_nativeDoListFromPhoneBook() {
  const std::int32_t count = intArg(2);
  if (!allocateIds(count)) return;
  // The count passed here is the raw argument, while allocateIds treats a negative one as 0 for
  // the buffer.
  std::int32_t result = RkNxclPhoneDataGetElements(intArg(0), intArg(1), count, gIds.get(), intArg(3), intArg(4));
  // Only a negative result is a failure here, and the list is then dropped at once. With any other
  // result it stays for nativeGetListData.
  if (result < 0) releaseEnumeration();
  pushIntResult(result);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_DataEnumerator_nativeDoListFromAddressBook() {
  const std::int32_t count = intArg(2);
  if (!allocateIds(count)) return;
  // Copied after allocateIds, which clears gKey.
  gKey = JavaTextWithTerminator(arg(4));
  // A null key becomes an empty text, so the search gets a pointer to a terminator.
  if (gKey.empty()) gKey.push_back(0);
  // The Java argument is lowered by one on its way to the search: 1 is passed as 0.
  std::int32_t result = RkNxclAddrBookSearchElements(intArg(0), intArg(3) - 1, gKey.data(), intArg(1), count,
                                                     gIds.get(), intArg(5));
  // Unlike the phone-book listing, any result other than 0 counts as failure here, and the ids and
  // the key are released.
  if (result != 0) releaseEnumeration();
  pushIntResult(result);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_DataEnumerator_nativeGetListData() {
  JavaObject* ids = arg(0);
  if (!ids || !gIds) return;
  // The Java array and the id list may differ in length, so the shorter one decides. With no list
  // in progress the native has already returned and the array is left unchanged.
  const std::int32_t n = std::min(getIntArrayLength(ids), gIdCount);
  for (std::int32_t i = 0; i < n; ++i) setIntArrayElement(ids, i, gIds[static_cast<std::size_t>(i)]);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_DataEnumerator_nativeListPostProcess() { releaseEnumeration(); }

// ---- jp/co/dovra/cldc/nxcl12/nxcl/phonedata/AddressBookImpl ----

// ()String: why the last open, save or add of a store failed (the file and the cause), once;
// null when the native side said nothing.
void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_StoreState_nativeTakeFailure() {
  // Taking the text clears it, so a second call without a new failure in between gives null.
  const std::string failure = PhoneDataTakeFailure();
  pushObjectResult(
      failure.empty() ? nullptr : nativeNewStringFromUtf8(failure.data(), static_cast<std::int32_t>(failure.size())));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeInit() {
  pushIntResult(lookUpAddressFields(true) ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeGetGroupNoListCount() {
  pushIntResult(RkNxclAddrBookGetGroupNoList(nullptr));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeGetGroupNoList() {
  JavaObject* groups = arg(0);
  std::int32_t all[11] = {};
  // A null pointer asks for the number of groups only. The value is capped at the size of the
  // local array, and a negative one makes the copy loop below run zero times.
  const std::int32_t n = std::min<std::int32_t>(RkNxclAddrBookGetGroupNoList(nullptr), 11);
  RkNxclAddrBookGetGroupNoList(all);
  const std::int32_t room = groups ? std::min(getIntArrayLength(groups), n) : 0;
  for (std::int32_t i = 0; i < room; ++i) setIntArrayElement(groups, i, all[i]);
  pushIntResult(0);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeGetGroupName() {
  // The buffer starts zeroed and one unit less than its size is read, so the name ends inside the
  // buffer.
  std::uint16_t name[kAddrGroupNameUnits] = {};
  if (RkNxclAddrBookGetGroupName(intArg(0), name) != 0) return pushObjectResult(nullptr);
  pushObjectResult(NewStringFromUnits(name, kAddrGroupNameUnits - 1));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeGetPhoneNumberMaxCount() { pushIntResult(kListMax); }
void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeGetMailAddressMaxCount() { pushIntResult(kListMax); }

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeOpenPhoneData() {
  pushIntResult(RkNxclPhoneDataOpen(kPimAddressBook, intArg(0)));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeClose() {
  pushIntResult(RkNxclPhoneDataClose(intArg(0)));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeCreateElement() {
  // This method creates no Java object, so the raw pointer is used down to the last store without
  // being fetched again.
  JavaObject* element = arg(1);
  if (!element) return pushIntResult(kPimInvalidArgument);
  AddrBookElementData record{};
  // The four vectors own the memory the record points into and must live until the create call has
  // returned.
  Units name = JavaTextWithTerminator(getObjectField(gAddress.name, element));
  Units kana = JavaTextWithTerminator(getObjectField(gAddress.kana, element));
  Units phones = JavaListOf(getObjectField(gAddress.phoneNumber, element), kListMax,
                            getIntField(gAddress.phoneNumberCount, element));
  Units mails = JavaListOf(getObjectField(gAddress.mailAddress, element), kListMax,
                           getIntField(gAddress.mailAddressCount, element));
  // The id to store under comes from the object's memorydial field; nativeGetElementData writes
  // the record's id back into the same field.
  record.id = getIntField(gAddress.memorydial, element);
  for (auto [pair, text] : {std::pair{&record.name, &name}, std::pair{&record.kana, &kana},
                            std::pair{&record.phones, &phones}, std::pair{&record.mails, &mails}})
    *pair = {text->empty() ? nullptr : text->data(), static_cast<std::int32_t>(text->size())};
  const std::int32_t group = getIntField(gAddress.group, element);
  // Every negative group is passed on as -1.
  record.group = group < 0 ? -1 : group;
  record.secret = getBooleanField(gAddress.secret, element) ? 1 : 0;
  copyInline(JavaTextWithTerminator(getObjectField(gAddress.photo, element)), record.photo, kAddrPhotoUnits);
  record.accuracy = getIntField(gAddress.accuracy, element);
  copyInline(JavaTextWithTerminator(getObjectField(gAddress.datum, element)), record.datum, kAddrDatumUnits);
  record.latitude = getIntField(gAddress.latitude, element);
  record.longitude = getIntField(gAddress.longitude, element);
  const std::int32_t result = RkNxclAddrBookCreateElement(intArg(0), &record, static_cast<std::int32_t>(sizeof record));
  // The element is now the book's entry: it answers the id it was stored under.
  if (result == kPimOk && AddrBookLastCreatedId() >= 0) {
    // The first argument and the new id are kept in the object, because nativeExportElement later
    // reads exactly these two fields to find the entry.
    setIntField(gAddress.nId, element, intArg(0));
    setIntField(gAddress.eId, element, AddrBookLastCreatedId());
  }
  pushIntResult(result);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeImportElement() {
  JavaObject* data = arg(1);
  // The lock keeps the byte array in place while the launched application reads it through a raw
  // pointer. A failed lock ends the call before anything needs unlocking.
  if (data && objectLock(data) != 0) return nativeThrowOutOfMemory();
  struct {
    std::int32_t value;
    const void* bytes;
    std::int32_t length;
  } record{intArg(0), data ? static_cast<const void*>(getByteArrayData(data)) : nullptr,
           data ? getByteArrayLength(data) : 0};
  // The record lives on this stack frame and the array is locked only until the next step, so this
  // has to be the blocking launch.
  std::int32_t result = launchNativeAppBlocking(9, &record, static_cast<std::int32_t>(sizeof record), nullptr, 0);
  if (data) objectUnlock(data);
  pushIntResult(result);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeExportElement() {
  JavaObject* element = arg(0);
  if (!element) return nativeThrow("java/io/IOException");
  const std::int32_t type = getIntField(gAddress.nId, element), id = getIntField(gAddress.eId, element);
  // The export runs twice: without a buffer it answers the size, with one it fills it and answers
  // 0. A size of 0 or less becomes an IOException, as does a failed second call.
  const std::int32_t size = RkNxclPhoneDataExportElement(type, id, 0, nullptr, 0);
  if (size <= 0) return nativeThrow("java/io/IOException");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (RkNxclPhoneDataExportElement(type, id, 0, bytes.data(), 0) != 0) return nativeThrow("java/io/IOException");
  // The bytes are gathered in host memory first, so creating the Java array cannot move the source
  // of the copy.
  JavaArray* array = nativeNewByteArray(bytes.data(), size);
  if (array) pushObjectResult(array);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressBookImpl_nativeGetListMaxCount() {
  const std::int32_t max = RkNxclPhoneDataGetListMaxCount(kPimAddressBook, intArg(0));
  pushIntResult(max < 0 ? 0 : max);
}

// ---- jp/co/dovra/cldc/nxcl12/nxcl/phonedata/AddressDataImpl ----

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressDataImpl_nativeInit() {
  if (!lookUpAddressFields(false)) return pushIntResult(0);
  gPhoneMax = gMailMax = kListMax;
  // The limits must lie between 1 and 10 for Java to see success; the present 3 passes. Until this
  // native has run, the two getters for these limits answer 0.
  pushIntResult(gPhoneMax >= 1 && gPhoneMax <= 10 && gMailMax >= 1 && gMailMax <= 10 ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressDataImpl_nativeGetElementData() {
  const std::int32_t type = intArg(1), id = intArg(2);
  AddrBookElementData record{};
  // The first call reports only the sizes of the four texts, the second fills buffers of those
  // sizes. If either fails, its code is returned and the Java object has not been touched.
  std::int32_t result = RkNxclPhoneDataGetDataSize(type, id, &record);
  if (result != 0) return pushIntResult(result);
  Units name, kana, phones, mails;
  for (auto [pair, buffer] : {std::pair{&record.name, &name}, std::pair{&record.kana, &kana},
                              std::pair{&record.phones, &phones}, std::pair{&record.mails, &mails}}) {
    // Sizes count the terminator, so 1 means an empty text. It gets no buffer and its size becomes
    // 0, while a size of 5 gets five zeroed units.
    if (pair->size > 1) {
      buffer->assign(static_cast<std::size_t>(pair->size), 0);
      pair->text = buffer->data();
    } else {
      pair->size = 0;
    }
  }
  result = RkNxclPhoneDataGetElementData(type, id, &record, static_cast<std::int32_t>(sizeof record));
  if (result != 0) return pushIntResult(result);
  // Each creation may move the object: it is read again from the arguments before every store.
  setIntField(gAddress.memorydial, arg(0), record.id);
  // An entry without a name or kana leaves the object's field as it was instead of setting it to
  // null. For a size of 5 at most four characters are read, the fifth unit being the terminator.
  if (!name.empty()) setStringField(gAddress.name, name.data(), record.name.size - 1);
  if (!kana.empty()) setStringField(gAddress.kana, kana.data(), record.kana.size - 1);
  std::int32_t count = 0;
  // The count receives the number of texts found and is stored beside the array, so the pair must
  // always be set together. The same variable is used again for the mail addresses.
  JavaArray* list = Utf16ListToStringArray(phones.empty() ? nullptr : phones.data(), record.phones.size, kListMax, &count);
  if (!list) return;
  setObjectField(gAddress.phoneNumber, arg(0), list);
  setIntField(gAddress.phoneNumberCount, arg(0), count);
  list = Utf16ListToStringArray(mails.empty() ? nullptr : mails.data(), record.mails.size, kListMax, &count);
  if (!list) return;
  setObjectField(gAddress.mailAddress, arg(0), list);
  setIntField(gAddress.mailAddressCount, arg(0), count);
  setIntField(gAddress.group, arg(0), record.group);
  setBooleanField(gAddress.secret, arg(0), record.secret ? 1 : 0);
  // Photo and datum sit in fixed arrays of the record, so they are set even when empty, unlike
  // name and kana.
  setStringField(gAddress.photo, record.photo, kAddrPhotoUnits - 1);
  setStringField(gAddress.datum, record.datum, kAddrDatumUnits - 1);
  setIntField(gAddress.accuracy, arg(0), record.accuracy);
  setIntField(gAddress.latitude, arg(0), record.latitude);
  setIntField(gAddress.longitude, arg(0), record.longitude);
  pushIntResult(0);
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressDataImpl_nativeGetPhoneNumberMaxCount() { pushIntResult(gPhoneMax); }
void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressDataImpl_nativeGetMailAddressMaxCount() { pushIntResult(gMailMax); }

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressDataImpl_nativePhotoFileCheck() {
  Units path = JavaTextWithTerminator(arg(0));
  // Only a null path gives -1 here. An empty String has size 1 and is looked up with length 0.
  if (path.empty()) return pushIntResult(-1);
  DataFolderEntryInfo info{};
  pushIntResult(RkNxclStorageGetEntryInfo(path.data(), static_cast<std::int32_t>(path.size()) - 1, &info));
}

void Java_jp_co_dovra_cldc_nxcl12_nxcl_phonedata_AddressDataImpl_nativeCreateClone() {
  JavaObject* source = arg(0);
  JavaObject* clone = arg(1);
  if (!source || !clone) return;
  // The handles nId and eId are not copied, so the clone does not take over the link to the stored
  // entry.
  for (std::uint32_t index : {gAddress.memorydial, gAddress.phoneNumberCount, gAddress.mailAddressCount, gAddress.group,
                              gAddress.accuracy, gAddress.latitude, gAddress.longitude})
    setIntField(index, clone, getIntField(index, source));
  // Only references are copied: clone and source share the same String objects and the same two
  // arrays, so changing an array element through one shows in the other.
  for (std::uint32_t index : {gAddress.name, gAddress.kana, gAddress.phoneNumber, gAddress.mailAddress, gAddress.photo,
                              gAddress.datum})
    setObjectField(index, clone, getObjectField(index, source));
  setBooleanField(gAddress.secret, clone, getBooleanField(gAddress.secret, source));
}

}  // extern "C"
