// Natives of discovery, service records, the service database, the link manager, the
// device manager and security of the Java Bluetooth stack (com/tallowby/vesperin/impl),
// and of the Bluetooth URL schemes' access restriction.
//
// The schemes btspp, btl2cap and btgoep first call nativeCheckAccessRestriction, which
// accepts only callers of Connector.open in "com/corvane/bluetooth/" or "com/quor/bluetooth/"
// (vmhost/caller_check.h); application classes declared in those packages are refused when
// loaded from a JAR, so applications reach Bluetooth through those session libraries.
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/bluetooth/bt_device_manager.h"
#include "net/bluetooth/bt_discovery.h"
#include "net/bluetooth/bt_native_support.h"
#include "net/bluetooth/bt_service_db.h"
#include "vm/support/vm_printf.h"
#include "vmhost/caller_check.h"

using namespace quor;
using namespace quor::net;

namespace {

// The ids of a short[] (NullPointerException for null).
std::vector<std::uint16_t> shortsOf(JavaArray* array) {
  // The code below reads the array, so it counts on throwByClassName not returning.
  // nativeThrowWithMessage, used further down, does return and needs an explicit return after it.
  if (!array) throwByClassName("java/lang/NullPointerException");
  std::int32_t n = getShortArrayLength(array);
  const std::int16_t* data = getShortArrayData(array);
  // Copies the ids and turns Java's signed shorts into unsigned ones: -32767 becomes 32769, which
  // is 0x8001.
  return std::vector<std::uint16_t>(data, data + n);
}

// Builds the key by value from a Java address array and two integers. It starts zeroed, so no
// field is left undefined.
BtConnectionKey keyOf(JavaArray* address, std::int32_t kind, std::int32_t psmOrChannel) {
  BtConnectionKey key{};
  copyBtAddress(address, key.address);
  key.kind = kind;
  key.psmOrChannel = psmOrChannel;
  return key;
}

// The list is passed without a count, so the closing nullptr marks its end and must stay last.
const char* const kBluetoothLibraryPackages[] = {"com/corvane/bluetooth/", "com/quor/bluetooth/", nullptr};

// Only the operator's Bluetooth packages may open a Bluetooth URL through Connector.
void checkBluetoothAccessRestriction(const char*) {
  // Returning normally means access is granted; a refusal leaves by the exception. The scheme name
  // is not used, so the three schemes get the same answer.
  if (!isCallerInPackages("javax/microedition/io/Connector.open", kBluetoothLibraryPackages))
    throwByClassName("javax/microedition/io/ConnectionNotFoundException");
}

}  // namespace

// ---- com/tallowby/vesperin/impl/DiscoveryAgentImpl ----------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_DiscoveryAgentImpl_nativeReqStartInquiry() {
  pushIntResult(BtStartInquiry(nativeIntParameter(0), nativeIntParameter(1)));
}

extern "C" void Java_com_tallowby_vesperin_impl_DiscoveryAgentImpl_nativeReqCancelInquiry() {
  // The cancel call gives no result here, so 0 is pushed whatever the state of the inquiry was.
  BtCancelInquiry();
  pushIntResult(0);
}

// Address, attribute ids and UUIDs are copied into locals, so no array is pinned and no unlock
// follows. The locals end with this native, so BtSearchServices must copy what it needs for later.
extern "C" void Java_com_tallowby_vesperin_impl_DiscoveryAgentImpl_nativeReqSearchServices() {
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(1), address);
  std::vector<std::uint16_t> ids = shortsOf(arrayParameter(2));
  JavaArray* uuidSet = arrayParameter(3);
  if (!uuidSet) throwByClassName("java/lang/NullPointerException");
  // A UUID takes 16 bytes and an incomplete one at the end is dropped: 40 bytes give 2 UUIDs, and
  // the last 8 bytes are ignored.
  std::int32_t uuidCount = getByteArrayLength(uuidSet) / 16;
  std::vector<std::uint8_t> uuids(static_cast<std::size_t>(uuidCount) * 16);
  if (uuidCount > 0) copyFromArray(uuidSet, 0, uuidCount * 16, uuids.data());
  pushIntResult(BtSearchServices(nativeIntParameter(0), address, ids.data(), static_cast<std::int32_t>(ids.size()),
                                 uuids.data(), uuidCount));
}

extern "C" void Java_com_tallowby_vesperin_impl_DiscoveryAgentImpl_nativeReqCancelServiceSearch() {
  BtCancelServiceSearch();
  pushIntResult(0);
}

// (int record, int length): the data of a found-record or attributes completion.
extern "C" void Java_com_tallowby_vesperin_impl_DiscoveryAgentImpl_nativeGetRecord() {
  std::int32_t handle = nativeIntParameter(0), length = nativeIntParameter(1);
  std::vector<std::uint8_t> data;
  if (handle != 0) consolePrintf("%x\n", 0x50030);
  // Handle and length come from the completion Java has received. When the data cannot be had,
  // Java gets a RuntimeException and no array.
  if (!BtTakeRecordData(handle, length, &data)) {
    nativeThrowWithMessage("java/lang/RuntimeException", "failed to get ServiceRecord");
    return;
  }
  // Makes the vector exactly as long as the array built from it, so the copy cannot read past its
  // end: 80 bytes with length 100 are followed by 20 zeros.
  data.resize(static_cast<std::size_t>(length));
  JavaArray* array = nativeNewByteArray(data.data(), length);
  if (array) pushObjectResult(array);
}

// ---- com/tallowby/vesperin/impl/RemoteServiceRecordImpl -----------------------------

extern "C" void Java_com_tallowby_vesperin_impl_RemoteServiceRecordImpl_nativeReqRetrieveAttributes() {
  // Like the service search, this works on copies, so Java may change or drop its arrays once the
  // call is back.
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(1), address);
  std::vector<std::uint16_t> ids = shortsOf(arrayParameter(3));
  pushIntResult(BtRetrieveAttributes(nativeIntParameter(0), address, nativeIntParameter(2), ids.data(),
                                     static_cast<std::int32_t>(ids.size())));
}

// ---- com/tallowby/vesperin/impl/AclLinkImpl -----------------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_AclLinkImpl_nativeReqAuthenticate() {
  // The three link natives share one pattern: the caller's id first, then the address as an array
  // that is copied before the request goes out.
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(1), address);
  pushIntResult(BtAuthenticate(nativeIntParameter(0), address));
}

extern "C" void Java_com_tallowby_vesperin_impl_AclLinkImpl_nativeReqSetEncrypt() {
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(1), address);
  pushIntResult(BtSetEncryption(nativeIntParameter(0), address, nativeIntParameter(2)));
}

extern "C" void Java_com_tallowby_vesperin_impl_AclLinkImpl_nativeReqGetState() {
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(1), address);
  pushIntResult(BtGetLinkState(nativeIntParameter(0), address, nativeIntParameter(2)));
}

// ---- com/tallowby/vesperin/impl/ServiceDatabaseImpl ---------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_ServiceDatabaseImpl_00024LocalServiceRecordImpl_nativeReqCreateRecord() {
  // The 00024 in the function name is JNI's escape for `$`: the method belongs to the nested class
  // LocalServiceRecordImpl, and a rename there must be repeated here.
  pushIntResult(BtRequestCreateRecord(nativeIntParameter(0)));
}

// The record is pinned, not copied, so Java must leave the array alone until the completion is
// there and then call nativeUnlockRecord. A null record is given to pinBytes with length 0.
extern "C" void Java_com_tallowby_vesperin_impl_ServiceDatabaseImpl_nativeReqRegisterRecord() {
  JavaArray* record = arrayParameter(1);
  std::int32_t length = record ? getByteArrayLength(record) : 0;
  std::uint8_t* bytes = pinBytes(record, 0, length, "[SDDB:register] buffer lock failed.");
  pushIntResult(BtRegisterRecord(nativeIntParameter(0), bytes, length));
}

// As in registering, but an integer comes before the record, which moves the array to index 2.
extern "C" void Java_com_tallowby_vesperin_impl_ServiceDatabaseImpl_nativeReqUpdateRecord() {
  JavaArray* record = arrayParameter(2);
  std::int32_t length = record ? getByteArrayLength(record) : 0;
  std::uint8_t* bytes = pinBytes(record, 0, length, "[SDDB:update] buffer lock failed.");
  pushIntResult(BtUpdateRecord(nativeIntParameter(0), nativeIntParameter(1), bytes, length));
}

extern "C" void Java_com_tallowby_vesperin_impl_ServiceDatabaseImpl_nativeReqRemoveRecord() {
  pushIntResult(BtRemoveRecord(nativeIntParameter(0), nativeIntParameter(1)));
}

// Serves both registering and updating. It takes the record array, so Java has to keep a reference
// to it while the request runs.
extern "C" void Java_com_tallowby_vesperin_impl_ServiceDatabaseImpl_nativeUnlockRecord() {
  unpinBytes(arrayParameter(0), "[SDDB] buffer unlock failed.");
}

// ---- com/tallowby/vesperin/impl/DeviceManagerImpl -----------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_DeviceManagerImpl_nativeReqGetPreknownDeviceCount() {
  pushIntResult(BtGetPreknownDeviceCount(nativeIntParameter(0)));
}

extern "C" void Java_com_tallowby_vesperin_impl_DeviceManagerImpl_nativeReqGetPreknownDevices() {
  JavaArray* buffer = arrayParameter(1);
  std::int32_t length = buffer ? getByteArrayLength(buffer) : 0;
  std::uint8_t* bytes = pinBytes(buffer, 0, length, "[DevMgr] buffer lock failed.");
  // The byte length becomes a number of whole addresses: a 20-byte array has room for 3, and its
  // last 2 bytes are not written. Java learns how many it needs from
  // nativeReqGetPreknownDeviceCount.
  pushIntResult(BtGetPreknownDevices(nativeIntParameter(0), bytes, length / 6));
}

extern "C" void Java_com_tallowby_vesperin_impl_DeviceManagerImpl_nativeUnlockBuffer() {
  unpinBytes(arrayParameter(0), "[DevMgr] buffer unlock failed.");
}

// ---- com/tallowby/vesperin/impl/SecurityManagerImpl ---------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_SecurityManagerImpl_nativeReqIsTrusted() {
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(1), address);
  // Trust is asked for the device alone, so no kind or channel is passed, unlike the two
  // authorization natives below.
  pushIntResult(BtIsTrusted(nativeIntParameter(0), address));
}

// Asks whether the connection already counts as authorized, without a question to the simulator;
// nativeReqAuthorize is the one that asks and, on yes, marks the connection.
extern "C" void Java_com_tallowby_vesperin_impl_SecurityManagerImpl_nativeReqIsAuthorized() {
  BtConnectionKey key = keyOf(arrayParameter(1), nativeIntParameter(2), nativeIntParameter(3));
  pushIntResult(BtIsAuthorized(nativeIntParameter(0), key));
}

extern "C" void Java_com_tallowby_vesperin_impl_SecurityManagerImpl_nativeReqAuthorize() {
  BtConnectionKey key = keyOf(arrayParameter(1), nativeIntParameter(2), nativeIntParameter(3));
  pushIntResult(BtAuthorize(nativeIntParameter(0), key));
}

extern "C" void Java_com_tallowby_vesperin_impl_SecurityManagerImpl_nativeReqGetSecurityMode() {
  // The pushed value tells just whether the request was submitted; the mode itself comes as the
  // status of the completion.
  pushIntResult(BtRequestSecurityMode(nativeIntParameter(0)));
}

// ---- com/tallowby/vesperin/impl/RemoteDeviceImpl ------------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_RemoteDeviceImpl_nativeReqGetFriendlyName() {
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(1), address);
  JavaArray* name = arrayParameter(3);
  // The array's length limits what is stored. The completion's status is the full length of the
  // name, so Java must take the smaller of the two when it builds the string: status 40 with a
  // 32-byte array means 32 usable bytes.
  std::int32_t size = name ? getByteArrayLength(name) : 0;
  std::uint8_t* bytes = pinBytes(name, 0, size, "[RemoteDevice:GetFriendlyName] buffer lock failed.");
  pushIntResult(BtGetRemoteFriendlyName(nativeIntParameter(0), address, nativeIntParameter(2) != 0, bytes, size));
}

// Due after the friendly name's completion, with the same array; until then the worker may still
// be writing the name or the zeros behind it.
extern "C" void Java_com_tallowby_vesperin_impl_RemoteDeviceImpl_nativeUnlockBuffer() {
  unpinBytes(arrayParameter(0), "[RemoteDevice] buffer unlock failed.");
}

// ---- the Bluetooth URL schemes ------------------------------------------------------

extern "C" void Java_jp_co_dovra_cldc_io_j2me_btspp_Protocol_nativeCheckAccessRestriction() {
  // The protocol class must call this before it opens anything, since the check guards nothing but
  // its own return. A refused caller sees ConnectionNotFoundException, the exception for a target
  // that cannot be found.
  checkBluetoothAccessRestriction("btspp");
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_btgoep_Protocol_nativeCheckAccessRestriction() {
  checkBluetoothAccessRestriction("btgoep");
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_btl2cap_Protocol_nativeCheckAccessRestriction() {
  checkBluetoothAccessRestriction("btl2cap");
}
