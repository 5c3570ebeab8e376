// Natives of the "ssl" connections: jp/co/dovra/cldc/io/j2me/securesocket/
// SecureConnectionImpl over the secure-socket porting functions, and its SecurityInfoImpl
// and ServerCertificate. Every native is static: arguments count from 0.
//
// As for plain sockets, bytes travel through one pair of transfer buffers per secure
// socket slot, so no Java array is written by a worker after the event that ends its
// use, nor after the VM run that owned it has ended.
//
// The connections' events are kind 3 of the connection queues. getSecurityInfo reads the
// protocol ("SSL" "3.0"), the suite and the server certificate at once.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "vmhost/connection_events.h"
#include "net/natives/connection_calls.h"
#include "net/natives/connection_records.h"
#include "net/natives/net_services.h"
#include "net/socket/rk_socket.h"
#include "net/tls/ai_secure_socket.h"
#include "net/tls/rk_secure_socket.h"

using namespace quor;
using namespace quor::net;

namespace {

constexpr std::int32_t kPortingError = -30000;
constexpr const char* kIOException = "java/io/IOException";
constexpr const char* kClosed = "Connection was closed.";

StreamBuffers transfers[kRkSecureSocketSlots];

std::int32_t intArg(std::uint32_t index) { return nativeIntParameter(index); }

// The services and the TLS client start with the first secure connection of a run; the
// platform has usually started the TLS client already with the HTTP engine.
void ready() {
  NetEnsureServices();
  if (omConnection_getSocketLimit() == 0) omConnection_initialize();
  AiSecureSocketInit();
}

// The handle of the record passed as argument 0; IOException "Connection was closed."
// (and -1) when it is not open.
std::int32_t handleOrClosed() {
  std::int32_t handle = openHandle(intArg(0));
  if (handle < 0) nativeThrowWithMessage(kIOException, kClosed);
  return handle;
}

using TextFunction = std::int32_t (*)(std::int32_t, std::uint16_t*, std::int32_t);

// The two steps of a text function (length, then the text) as a String; the IOException
// with `failure` when either step fails or the text is empty.
void pushTextOf(TextFunction text, const char* failure) {
  std::int32_t handle = handleOrClosed();
  if (handle < 0) return;
  std::int32_t length = text(handle, nullptr, 0);
  if (length <= 0) {
    nativeThrowWithMessage(kIOException, failure);
    return;
  }
  std::vector<std::uint16_t> units(static_cast<std::size_t>(length));
  if (text(handle, units.data(), length) != 0) {
    nativeThrowWithMessage(kIOException, failure);
    return;
  }
  pushObjectResult(nativeNewStringFromChars(units.data(), length));
}

using TimeFunction = std::int32_t (*)(std::int32_t, char*, std::int32_t, std::int32_t*);

// A certificate time as text with a four-digit year: GeneralizedTime as it came, UTCTime
// with the century of RFC 5280 in front. Empty when the text or its flag is not one of
// these.
std::string fourDigitYear(const std::string& text, std::int32_t flag) {
  if (flag != 0 && flag != 1) return {};
  std::size_t length = text.size() + (flag == 0 ? 2 : 0);
  if (length != 13 && length != 15 && length != 17 && length != 19) return {};
  if (flag == 1) return text;
  char first = text[0];
  if (first >= '0' && first <= '4') return "20" + text;
  if (first >= '5' && first <= '9') return "19" + text;
  return {};
}

void pushValidity(TimeFunction time, const char* failure) {
  std::int32_t handle = handleOrClosed();
  if (handle < 0) return;
  std::int32_t length = time(handle, nullptr, 0, nullptr);
  if (length == 0) {
    pushObjectResult(nullptr);
    return;
  }
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  std::int32_t flag = -1;
  if (length < 0 || time(handle, text.data(), length, &flag) != 0) {
    nativeThrowWithMessage(kIOException, failure);
    return;
  }
  std::string shown = fourDigitYear(text, flag);
  if (shown.empty()) {
    nativeThrowWithMessage(kIOException, "failed to get validity period.");
    return;
  }
  pushObjectResult(nativeNewStringFromUtf8(shown.data(), static_cast<std::int32_t>(shown.size())));
}

}  // namespace

// ---- jp/co/dovra/cldc/io/j2me/securesocket/SecureConnectionImpl ------------------------

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetJSIHandle() {
  pushPortingHandle();
}

// (byte[] host, int port): the record of a new secure socket, or 0.
extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeOpen() {
  ready();
  JavaArray* host = arrayParameter(0);
  std::int32_t length = host ? getByteArrayLength(host) : 0;
  if (length <= 0 || length > kRkSocketHostMax) {
    pushIntResult(0);
    return;
  }
  char copy[kRkSocketHostMax];
  copyFromArray(host, 0, length, copy);
  std::int32_t handle = RkSecureSocketOpen(copy, length, intArg(1));
  if (handle < 0) {
    pushIntResult(0);
    return;
  }
  ConnectionRecord* record = omConnection_newEntry(kConnectionSecureSocket);
  if (!record) {
    RkSecureSocketClose(handle);
    throwByClassName("java/lang/OutOfMemoryError");
  }
  record->portingHandle = handle;
  record->state = kConnectionOpen;
  std::int32_t connection = omConnection_handleOf(record);
  if (connection == 0 || omConnection_track(record) < 0) {
    omConnection_freeEntry(record);
    RkSecureSocketClose(handle);
    throwByClassName("java/lang/OutOfMemoryError");
  }
  pushIntResult(connection);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeConnect() {
  pushForOpen(RkSecureSocketConnect);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeShutdown() {
  pushForOpen([](std::int32_t handle) { return RkSecureSocketShutdown(handle, intArg(1)); });
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeClose() {
  pushClosed(RkSecureSocketClose);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeSetOption() {
  pushForOpen([](std::int32_t handle) {
    return RkSecureSocketSetOption(handle, RkSocketOptionFromJava(intArg(1)), intArg(2));
  });
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetOption() {
  pushForOpen([](std::int32_t handle) { return RkSecureSocketGetOption(handle, RkSocketOptionFromJava(intArg(1))); });
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetAddress() {
  pushAddress(RkSecureSocketGetAddress);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetLocalAddress() {
  pushAddress(RkSecureSocketGetLocalAddress);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetPort() {
  pushForOpen(RkSecureSocketGetPort);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetLocalPort() {
  pushForOpen([](std::int32_t handle) { return portNumber(RkSecureSocketGetLocalPort(handle)); });
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeAvailable() {
  pushForOpen(RkSecureSocketAvailable);
}

// (connection, int size): queues a receive of up to size bytes into the slot's buffer.
extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeStartRead() {
  pushForOpen([](std::int32_t handle) { return startReceive(RkSecureSocketReceive, transfers, handle, intArg(1)); });
}

// (connection, byte[] b, int offset, int count): the received bytes, after the event.
extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeTakeRead() {
  pushTakeRead(buffersOf(transfers, openHandle(intArg(0))));
}

// (connection, byte[] b, int offset, int length): queues a send of up to 8,192 bytes.
extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeWrite() {
  std::int32_t handle = openHandle(intArg(0));
  pushWrite(buffersOf(transfers, handle), handle, RkSecureSocketSend);
}

// ---- jp/co/dovra/cldc/io/j2me/securesocket/SecurityInfoImpl ----------------------------

// The key of the protocol table: 0, SSL 3.0 (the name of every suite of the TLS client).
extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecurityInfoImpl_nativeGetProtocol() {
  if (handleOrClosed() >= 0) pushIntResult(0);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_SecurityInfoImpl_nativeGetCipherSuite() {
  pushTextOf(RkSecureSocketGetCipherSuite, "Failed to get certificate type.");
}

// ---- jp/co/dovra/cldc/io/j2me/securesocket/ServerCertificate ---------------------------

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_ServerCertificate_nativeGetType() {
  pushTextOf(RkSecureSocketCertGetType, "failed to get certificate type.");
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_ServerCertificate_nativeGetVersion() {
  std::int32_t handle = handleOrClosed();
  if (handle < 0) return;
  std::int32_t version = RkSecureSocketCertGetVersion(handle);
  if (version == kPortingError) {
    nativeThrowWithMessage(kIOException, "failed to get certificate version.");
    return;
  }
  pushIntResult(version);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_ServerCertificate_nativeGetSubject() {
  pushTextOf(RkSecureSocketCertGetSubject, "failed to get subject field.");
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_ServerCertificate_nativeGetIssuer() {
  pushTextOf(RkSecureSocketCertGetIssuer, "failed to get issuer field.");
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_ServerCertificate_nativeGetSigAlgName() {
  pushTextOf(RkSecureSocketCertGetSigAlgName, "failed to get signature algorithm.");
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_ServerCertificate_nativeGetNotBefore() {
  pushValidity(RkSecureSocketCertGetNotBefore, "failed to get validated date.");
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_ServerCertificate_nativeGetNotAfter() {
  pushValidity(RkSecureSocketCertGetNotAfter, "failed to get validity period.");
}

// The serial number as upper-case hexadecimal pairs joined by ":" (01:A3:FF).
extern "C" void Java_jp_co_dovra_cldc_io_j2me_securesocket_ServerCertificate_nativeGetSerialNumber() {
  std::int32_t handle = handleOrClosed();
  if (handle < 0) return;
  std::int32_t count = RkSecureSocketCertGetSerialNumber(handle, nullptr, 0);
  if (count == 0) {
    pushObjectResult(nullptr);
    return;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(count, 0)));
  if (count < 0 || RkSecureSocketCertGetSerialNumber(handle, bytes.data(), count) != 0) {
    nativeThrowWithMessage(kIOException, "failed to get serial number.");
    return;
  }
  std::string text;
  char part[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(part, sizeof part, i == 0 ? "%02X" : ":%02X", bytes[i]);
    text += part;
  }
  pushObjectResult(nativeNewStringFromUtf8(text.data(), static_cast<std::int32_t>(text.size())));
}
