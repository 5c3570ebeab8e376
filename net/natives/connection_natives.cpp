// Natives of the socket, server socket, datagram and serial connections and of the
// connection event thread. Every native is static: arguments count from 0.
//
// Bytes travel through the natives' own transfer buffers, one pair per porting slot:
// a queued receive fills the slot's buffer and the Java side copies it out after the
// receive event, a send copies in before it is queued. So no Java array has to stay
// pinned while a worker thread uses it, and a worker never writes into the heap of a
// VM run that has ended.
//
// A transfer buffer holds 8 KB per stream step, or one whole datagram. Each connection's
// ConnectionRecord (the Java int) is tracked, so the VM's end closes what is left. A
// connection queues a step through a static native and waits in its ConnectionMailbox for
// that step's event, which the one connection event thread (ConnectionEventThread, shared
// with HTTP; it reads the VM host's six connection queues) hands over by {kind, porting
// handle}.
#include <algorithm>
#include <cstring>

#include "vmhost/connection_events.h"
#include "net/natives/connection_calls.h"
#include "net/natives/connection_records.h"
#include "net/natives/net_services.h"
#include "net/socket/rk_comm.h"
#include "net/socket/rk_socket.h"
#include "net/socket/rk_udp.h"
#include "vm/native/event_queues.h"

using namespace quor;
using namespace quor::net;

namespace {

constexpr std::int32_t kAddressText = 256;

struct DatagramBuffers {
  std::uint8_t receive[kRkUdpMaxDatagram];
  std::uint8_t send[kRkUdpMaxDatagram];
  char address[kAddressText];
  char host[kAddressText];
};

StreamBuffers socketBuffers[kRkSocketSlots];
StreamBuffers commBuffers[kRkCommPorts];
DatagramBuffers datagramBuffers[kRkUdpSlots];

std::int32_t intArg(std::uint32_t index) { return nativeIntParameter(index); }

// The connection list exists from the networking module's start; a developer run of
// vmrun has no host modules, so the first connection native makes it.
void ready() {
  NetEnsureServices();
  if (omConnection_getSocketLimit() == 0) omConnection_initialize();
}

// Copies a byte[] argument into a terminated text; its length, or -1 (null or too long).
std::int32_t textArgument(std::uint32_t index, char* out, std::int32_t room) {
  JavaArray* array = arrayParameter(index);
  if (!array) return -1;
  std::int32_t length = getByteArrayLength(array);
  if (length >= room) return -1;
  std::memcpy(out, getByteArrayData(array), static_cast<std::size_t>(length));
  out[length] = 0;
  return length;
}

// The tracked record of a porting handle just opened, its int; when none can be made the
// handle is closed again and the result is `failed`.
std::int32_t recordForNewHandle(std::int32_t kind, std::int32_t handle, std::int32_t (*closer)(std::int32_t),
                                std::int32_t failed) {
  if (handle < 0) return failed;
  std::int32_t record = newOpenRecord(kind, handle);
  if (record == 0) closer(handle);
  return record == 0 ? failed : record;
}

}  // namespace

namespace quor::net {

std::int32_t newOpenRecord(std::int32_t kind, std::int32_t handle) {
  ConnectionRecord* record = omConnection_newEntry(kind);
  if (!record) return 0;
  record->portingHandle = handle;
  record->state = kConnectionOpen;
  std::int32_t connection = omConnection_handleOf(record);
  if (connection == 0 || omConnection_track(record) < 0) {
    omConnection_freeEntry(record);
    throwByClassName("java/lang/OutOfMemoryError");
  }
  return connection;
}

std::int32_t closeRecord(std::int32_t connection) {
  ConnectionRecord* record = recordOf(connection);
  if (!record) return -1;
  std::int32_t handle = record->state == kConnectionOpen ? record->portingHandle : -1;
  record->state = kConnectionClosed;
  omConnection_untrack(record);
  omConnection_freeEntry(record);
  return handle;
}

void pushNextEvent(std::int32_t largest) {
  std::int32_t handle = nativeIntParameter(0);
  JavaArray* array = arrayParameter(1);
  std::int32_t event[256] = {};
  std::int32_t length = omEventThread_getNextEvent(handle, event, std::min(largest, 256));
  std::int32_t room = array ? getIntArrayLength(array) : 0;
  for (std::int32_t i = 0; i < length && i < room; ++i) setIntArrayElement(array, i, event[i]);
  pushIntResult(std::min(length, room));
}

}  // namespace quor::net

// ---- com/ombrel/io/j2me/socket/SocketConnectionImpl ----------------------------------

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeOpen() {
  ready();
  char host[kRkSocketHostMax + 2];
  std::int32_t length = textArgument(0, host, sizeof host);
  std::int32_t handle = length < 0 ? -1 : RkSocketOpen(host, length, intArg(1));
  pushIntResult(recordForNewHandle(kConnectionSocket, handle, RkSocketClose, -1));
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeOpenAccepted() {
  ready();
  std::int32_t handle = intArg(0);
  std::int32_t record = handle < 0 ? 0 : newOpenRecord(kConnectionSocket, handle);
  pushIntResult(record == 0 ? -1 : record);
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeCloseByHandle() {
  std::int32_t handle = intArg(0);
  pushIntResult(handle < 0 ? -1 : RkSocketClose(handle));
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeGetId() {
  pushPortingHandle();
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeConnect() {
  pushForOpen(RkSocketConnect);
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeClose() {
  pushClosed(RkSocketClose);
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeAvailable() {
  pushForOpen(RkSocketAvailable);
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeStartRead() {
  pushForOpen([](std::int32_t handle) { return startReceive(RkSocketReceive, socketBuffers, handle, intArg(1)); });
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeTakeRead() {
  pushTakeRead(buffersOf(socketBuffers, openHandle(intArg(0))));
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeWrite() {
  std::int32_t handle = openHandle(intArg(0));
  pushWrite(buffersOf(socketBuffers, handle), handle, RkSocketSend);
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeShutdown() {
  pushForOpen([](std::int32_t handle) { return RkSocketShutdown(handle, intArg(1)); });
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeSetOption() {
  pushForOpen([](std::int32_t handle) {
    return RkSocketSetOption(handle, RkSocketOptionFromJava(intArg(1)), intArg(2));
  });
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeGetOption() {
  pushForOpen([](std::int32_t handle) { return RkSocketGetOption(handle, RkSocketOptionFromJava(intArg(1))); });
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeGetLocalAddr() {
  pushAddress(RkSocketGetLocalAddress);
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeGetLocalPort() {
  pushForOpen([](std::int32_t handle) { return portNumber(RkSocketGetLocalPort(handle)); });
}

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeGetAddr() { pushAddress(RkSocketGetAddress); }

extern "C" void Java_com_ombrel_io_j2me_socket_SocketConnectionImpl_nativeGetPort() {
  pushForOpen(RkSocketGetPort);
}

// ---- com/ombrel/io/j2me/socket/ServerSocketConnectionImpl ----------------------------

extern "C" void Java_com_ombrel_io_j2me_socket_ServerSocketConnectionImpl_nativeOpen() {
  ready();
  pushIntResult(recordForNewHandle(kConnectionServerSocket, RkServerSocketOpen(intArg(0)), RkServerSocketClose, -1));
}

extern "C" void Java_com_ombrel_io_j2me_socket_ServerSocketConnectionImpl_nativeGetId() {
  pushPortingHandle();
}

extern "C" void Java_com_ombrel_io_j2me_socket_ServerSocketConnectionImpl_nativeListen() {
  pushForOpen(RkServerSocketListen);
}

extern "C" void Java_com_ombrel_io_j2me_socket_ServerSocketConnectionImpl_nativeAccept() {
  pushForOpen(RkServerSocketAccept);
}

extern "C" void Java_com_ombrel_io_j2me_socket_ServerSocketConnectionImpl_nativeClose() {
  pushClosed(RkServerSocketClose);
}

extern "C" void Java_com_ombrel_io_j2me_socket_ServerSocketConnectionImpl_nativeGetLocalAddress() {
  pushAddress(RkServerSocketGetLocalAddress);
}

extern "C" void Java_com_ombrel_io_j2me_socket_ServerSocketConnectionImpl_nativeGetLocalPort() {
  pushForOpen(RkServerSocketGetLocalPort);
}

// ---- com/ombrel/io/j2me/datagram/UDPConnectionImpl ------------------------------------

extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeOpen() {
  ready();
  char host[kAddressText];
  bool hasHost = arrayParameter(0) != nullptr;
  std::int32_t length = hasHost ? textArgument(0, host, sizeof host) : 0;
  std::int32_t handle = length < 0 ? -1 : RkUdpOpen(hasHost ? host : nullptr, length, intArg(1));
  pushIntResult(recordForNewHandle(kConnectionUdp, handle, RkUdpClose, 0));
}

extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeGetId() {
  pushPortingHandle();
}

extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeConnect() {
  pushForOpen(RkUdpConnect);
}

// (connection, byte[] host, int port, byte[] data, int offset, int length)
extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeSendTo() {
  std::int32_t handle = openHandle(intArg(0));
  DatagramBuffers* buffers = buffersOf(datagramBuffers, handle);
  std::int32_t length = intArg(5);
  if (!buffers || length < 0 || length > kRkUdpMaxDatagram) {
    pushIntResult(-1);
    return;
  }
  std::int32_t hostLength = textArgument(1, buffers->host, kAddressText);
  if (hostLength < 1) {
    pushIntResult(-1);
    return;
  }
  copyFromArray(arrayParameter(3), intArg(4), length, buffers->send);
  pushIntResult(RkUdpSendTo(handle, buffers->send, length, buffers->host, hostLength, intArg(2)));
}

// (connection, int size): queues a receive of at most size bytes.
extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeReceiveFrom() {
  std::int32_t handle = openHandle(intArg(0));
  DatagramBuffers* buffers = buffersOf(datagramBuffers, handle);
  std::int32_t size = std::clamp(intArg(1), 1, kRkUdpMaxDatagram);
  pushIntResult(buffers ? RkUdpReceiveFrom(handle, buffers->receive, size, buffers->address, kAddressText) : -1);
}

// (connection, byte[] address, int addressLength, byte[] data, int offset, int count)
extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeTakeReceived() {
  std::int32_t handle = openHandle(intArg(0));
  DatagramBuffers* buffers = buffersOf(datagramBuffers, handle);
  if (!buffers) {
    pushIntResult(-1);
    return;
  }
  JavaArray* address = arrayParameter(1);
  std::int32_t addressLength = std::min({intArg(2), kAddressText, address ? getByteArrayLength(address) : 0});
  copyToArray(buffers->address, address, 0, std::max(addressLength, 0));
  std::int32_t count = std::min(intArg(5), kRkUdpMaxDatagram);
  copyToArray(buffers->receive, arrayParameter(3), intArg(4), count);
  pushIntResult(count);
}

extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeClose() {
  pushClosed(RkUdpClose);
}

extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeGetLocalAddress() {
  pushAddress(RkUdpGetLocalAddress);
}

extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeGetLocalPort() {
  pushForOpen(RkUdpGetLocalPort);
}

extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeGetNominalLength() {
  pushForOpen(RkUdpGetNominalLength);
}

extern "C" void Java_com_ombrel_io_j2me_datagram_UDPConnectionImpl_nativeGetMaximumLength() {
  pushForOpen(RkUdpGetMaximumLength);
}

// (byte[] host): asks the datagram tasks whether the name resolves; 0 when asked (the
// answer comes as a query event), -30000 when it cannot be asked now.
extern "C" void Java_com_ombrel_io_j2me_datagram_DatagramImpl_nativeCheckHostName() {
  ready();
  char host[kAddressText];
  std::int32_t length = textArgument(0, host, sizeof host);
  pushIntResult(RkUdpQueryHostname(length < 0 ? nullptr : host, length));
}

// (int count, int eventSize): the query queue, the target of the query events; the
// reader's handle.
extern "C" void Java_com_ombrel_io_j2me_datagram_QueryEventListenerThread_initNativeEventQueue() {
  std::int32_t count = intArg(0), size = intArg(1);
  if (count < 1 || size < 1 || size > 255) throwByClassName("java/lang/IllegalArgumentException");
  pushIntResult(omUdpQuery_createQueue(count, size));
}

// ---- com/ombrel/io/j2me/comm/CommConnectionImpl ---------------------------------------

namespace {

void ioExceptionUnless(bool ok) {
  if (!ok) throwByClassName("java/io/IOException");
}

}  // namespace

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeOpen() {
  ready();
  char name[kAddressText];
  std::int32_t length = textArgument(0, name, sizeof name);
  std::int32_t handle = length < 0 ? -1 : RkCommOpen(name);
  pushIntResult(recordForNewHandle(kConnectionSerial, handle, RkCommClose, -1));
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeGetId() {
  pushPortingHandle();
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeSetParam() {
  std::int32_t handle = openHandle(intArg(0));
  ioExceptionUnless(handle >= 0 && RkCommSetParam(handle, intArg(1), intArg(2)) >= 0);
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeGetParam() {
  std::int32_t handle = openHandle(intArg(0));
  std::int32_t value = 0;
  ioExceptionUnless(handle >= 0 && RkCommGetParam(handle, intArg(1), &value) == 0);
  pushIntResult(value);
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeConnect() {
  std::int32_t handle = openHandle(intArg(0));
  ioExceptionUnless(handle >= 0 && RkCommConnect(handle) == 0);
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeDisconnect() {
  ConnectionRecord* record = recordOf(intArg(0));
  std::int32_t handle = openHandle(intArg(0));
  if (handle < 0) {
    // Not open: the disconnect is reported at once.
    DmCommNotifyEvent(record ? record->portingHandle : -1, RK_COMM_EVENT_DISCONNECT, 0);
    return;
  }
  ioExceptionUnless(RkCommDisconnect(handle) == 0);
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeClose() {
  std::int32_t handle = closeRecord(intArg(0));
  if (handle >= 0) RkCommClose(handle);
  pushIntResult(handle);
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeStartRead() {
  std::int32_t handle = openHandle(intArg(0));
  ioExceptionUnless(handle >= 0 && startReceive(RkCommRead, commBuffers, handle, intArg(1)) == 0);
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeTakeRead() {
  pushTakeRead(buffersOf(commBuffers, openHandle(intArg(0))));
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeWrite() {
  std::int32_t handle = openHandle(intArg(0));
  StreamBuffers* buffers = buffersOf(commBuffers, handle);
  std::int32_t length = std::min(intArg(3), kStreamTransfer);
  ioExceptionUnless(buffers != nullptr);
  copyFromArray(arrayParameter(1), intArg(2), length, buffers->send);
  ioExceptionUnless(RkCommWrite(handle, buffers->send, length) == 0);
}

extern "C" void Java_com_ombrel_io_j2me_comm_CommConnectionImpl_nativeAvailable() {
  std::int32_t handle = openHandle(intArg(0));
  std::int32_t available = handle < 0 ? -1 : RkCommAvailable(handle);
  ioExceptionUnless(available >= 0);
  pushIntResult(available);
}
