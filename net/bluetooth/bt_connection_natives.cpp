// Natives of the L2CAP and RFCOMM connections and notifiers of the Java Bluetooth stack
// (com/tallowby/vesperin/impl). Requests answer at once with the submit result; their
// completion comes through the Bluetooth event queue. Send, receive, write and read pin
// their array until the Java side has the completion and calls nativeUnlockBuffer.
#include <cstdint>

#include "net/bluetooth/bt_connection.h"
#include "net/bluetooth/bt_native_support.h"

using namespace quor;
using namespace quor::net;

namespace {

// Instance nativeCreateSocket: the new id goes into the object's field `socket`.
void createSocket(std::int32_t kind) {
  // The id goes into a local first and reaches the Java field only when creation returns 0; after
  // a failure the field keeps its old value and Java has just the pushed result to go by.
  std::int32_t id = -1;
  std::int32_t result = RkBluetoothSocketCreate(&id, kind);
  if (result == 0) setIntFieldByName("socket", "I", getNativeReceiver(), id);
  pushIntResult(result);
}

// Shared by both notifiers, which differ in the getter they pass. The address goes through a local
// into a new Java array, so nothing is pinned and no unlock follows. A nonzero getter result
// throws IOException and pushes no object.
void peerAddress(std::int32_t (*get)(std::int32_t, std::uint8_t*)) {
  std::uint8_t address[6];
  if (get(nativeIntParameter(0), address) != 0) {
    nativeThrowWithMessage("java/io/IOException", "accept: getPeerAddress failed");
    return;
  }
  JavaArray* copy = nativeNewByteArray(address, 6);
  if (copy) pushObjectResult(copy);
}

}  // namespace

// ---- com/tallowby/vesperin/impl/L2CAPConnectionImpl ---------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeCreateSocket() { createSocket(kBtKindL2cap); }

// The address is copied into a local that dies when this native returns. The connection completes
// later, so BtL2capConnect has to take its own copy of the six bytes before it returns.
extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeReqConnect() {
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(2), address);
  pushIntResult(BtL2capConnect(nativeIntParameter(0), nativeIntParameter(1), address, nativeIntParameter(3),
                               nativeIntParameter(4), nativeIntParameter(5), nativeIntParameter(6)));
}

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeReqGetTransmitMTU() {
  pushIntResult(BtL2capRequestTransmitMtu(nativeIntParameter(0), nativeIntParameter(1)));
}

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeReqGetReceiveMTU() {
  pushIntResult(BtL2capRequestReceiveMtu(nativeIntParameter(0), nativeIntParameter(1)));
}

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeIsReady() {
  // The pushed value is the answer itself, not a submit result.
  pushIntResult(BtL2capIsReady(nativeIntParameter(0)));
}

// The length comes from Java and not from the array, so a packet may be the front part of a larger
// buffer: length 100 with a 600-byte array pins and sends bytes 0 to 99. Pinning comes before the
// submit because the request may use the pointer after this native has returned.
extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeReqSend() {
  JavaArray* data = arrayParameter(2);
  std::int32_t length = nativeIntParameter(3);
  std::uint8_t* bytes = pinBytes(data, 0, length, "[L2CAP:send] buffer lock failed.");
  pushIntResult(BtL2capSend(nativeIntParameter(0), nativeIntParameter(1), bytes, length));
}

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeReqReceive() {
  // The whole array is offered, so its length is the most that can be stored. For a null array
  // pinBytes is given size 0, as there is no length to read.
  JavaArray* buffer = arrayParameter(2);
  std::int32_t size = buffer ? getByteArrayLength(buffer) : 0;
  std::uint8_t* bytes = pinBytes(buffer, 0, size, "[L2CAP:recv] buffer lock failed.");
  pushIntResult(BtL2capReceive(nativeIntParameter(0), nativeIntParameter(1), bytes, size));
}

// The kind has to match the one the socket was created with; each close native here repeats the
// constant of its class's createSocket call.
extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeReqClose() {
  pushIntResult(RkBluetoothSocketClose(nativeIntParameter(0), nativeIntParameter(1), kBtKindL2cap));
}

// Java passes the array itself, so it must hand back the same one it gave to send or receive, and
// only after that request's completion.
extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionImpl_nativeUnlockBuffer() {
  unpinBytes(arrayParameter(0), "[L2CAP] buffer unlock failed.");
}

// ---- com/tallowby/vesperin/impl/L2CAPConnectionNotifierImpl -------------------------

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionNotifierImpl_nativeCreateSocket() {
  createSocket(kBtKindL2cap);
}

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionNotifierImpl_nativeListen() {
  pushIntResult(BtL2capListen(nativeIntParameter(0), nativeIntParameter(1), nativeIntParameter(2),
                              nativeIntParameter(3), nativeIntParameter(4)));
}

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionNotifierImpl_nativeReqAccept() {
  pushIntResult(BtL2capAccept(nativeIntParameter(0), nativeIntParameter(1)));
}

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionNotifierImpl_nativeGetPeerAddress() {
  peerAddress(&BtL2capGetPeerAddress);
}

extern "C" void Java_com_tallowby_vesperin_impl_L2CAPConnectionNotifierImpl_nativeReqClose() {
  pushIntResult(RkBluetoothSocketClose(nativeIntParameter(0), nativeIntParameter(1), kBtKindL2cap));
}

// ---- com/tallowby/vesperin/impl/RFCommConnectionImpl --------------------------------

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionImpl_nativeCreateSocket() { createSocket(kBtKindRfcomm); }

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionImpl_nativeReqConnect() {
  std::uint8_t address[6];
  copyBtAddress(arrayParameter(2), address);
  pushIntResult(BtRfcommConnect(nativeIntParameter(0), nativeIntParameter(1), address, nativeIntParameter(3),
                                nativeIntParameter(4)));
}

// Unlike the L2CAP send, a write takes an offset. It goes to pinBytes alone; BtRfcommWrite gets
// just pointer and length, so the pointer must already stand at the offset: offset 10 and length
// 20 cover array bytes 10 to 29.
extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionImpl_nativeReqWrite() {
  std::int32_t length = nativeIntParameter(4);
  std::uint8_t* bytes = pinBytes(arrayParameter(2), nativeIntParameter(3), length, "[RFCOMM:write] buffer lock failed.");
  pushIntResult(BtRfcommWrite(nativeIntParameter(0), nativeIntParameter(1), bytes, length));
}

// Writes leave at once: there is nothing to flush.
extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionImpl_nativeReqFlush() { pushIntResult(1); }

// The data lands directly in the caller's array, from the offset on, and is there for Java once
// the completion has arrived.
extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionImpl_nativeReqRead() {
  std::int32_t length = nativeIntParameter(4);
  std::uint8_t* bytes = pinBytes(arrayParameter(2), nativeIntParameter(3), length, "[RFCOMM:read] buffer lock failed.");
  pushIntResult(BtRfcommRead(nativeIntParameter(0), nativeIntParameter(1), bytes, length));
}

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionImpl_nativeGetAvailable() {
  pushIntResult(BtRfcommAvailable(nativeIntParameter(0)));
}

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionImpl_nativeReqClose() {
  pushIntResult(RkBluetoothSocketClose(nativeIntParameter(0), nativeIntParameter(1), kBtKindRfcomm));
}

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionImpl_nativeUnlockBuffer() {
  unpinBytes(arrayParameter(0), "[RFCOMM] buffer unlock failed.");
}

// ---- com/tallowby/vesperin/impl/RFCommConnectionNotifierImpl ------------------------

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionNotifierImpl_nativeCreateSocket() {
  createSocket(kBtKindRfcomm);
}

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionNotifierImpl_nativeListen() {
  pushIntResult(BtRfcommListen(nativeIntParameter(0), nativeIntParameter(1), nativeIntParameter(2)));
}

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionNotifierImpl_nativeReqAccept() {
  pushIntResult(BtRfcommAccept(nativeIntParameter(0), nativeIntParameter(1)));
}

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionNotifierImpl_nativeGetPeerAddress() {
  peerAddress(&BtRfcommGetPeerAddress);
}

extern "C" void Java_com_tallowby_vesperin_impl_RFCommConnectionNotifierImpl_nativeReqClose() {
  pushIntResult(RkBluetoothSocketClose(nativeIntParameter(0), nativeIntParameter(1), kBtKindRfcomm));
}
