// Natives of the OBEX connection classes of the first handset class library:
// jp/co/dovra/cldc/nxcl12/io/j2me/obex/Common (session, headers, close) and ClientProtocol
// (connect and requests), over the OBEX session. An operation that completes later is
// reported through the native-thread joiner as {handle, 0, result, value}. The arrays
// that out headers point into stay pinned until nativeUnlock. Every native is static.
#include <cstdint>
#include <cstring>

#include "device/obex/obex_packet.h"
#include "device/obex/obex_session.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"
#include "vm/support/vm_options.h"
#include "vmhost/platform_notify.h"

using namespace quor;

namespace {

// One pinned array per out header (Name, Type, Time, Length, Body), as VM words.
VM_BSS std::uint32_t headerPins[kObexSlotCount];

void releasePins() {
  for (std::uint32_t& pin : headerPins) {
    if (pin) objectUnlock(fromVmWord<JavaArray>(pin));
    pin = 0;
  }
}

void ObexNativeCompletion(std::int32_t, std::int32_t handle, std::int32_t result, std::int32_t value) {
  omNativeJoiner_post(handle, result, value);
}

bool receivedHeader(std::int32_t session, std::int32_t id, std::int32_t* length, std::uint8_t** data) {
  return RkNxclObexGetHeader(session, id, length, data) == 0;
}

}  // namespace

extern "C" {

// (int type) int: the session, 0 when none could be made.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeCreate() {
  pushIntResult(RkNxclObexCreate(nativeIntParameter(0)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeDelete() { RkNxclObexDestroy(nativeIntParameter(0)); }

// (int session, int kind, int handle) int
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeClose() {
  std::int32_t session = nativeIntParameter(0), kind = nativeIntParameter(1), handle = nativeIntParameter(2);
  if (kind == kObexTypeServer) RkNxclObexServerClose(session, handle, ObexNativeCompletion);
  else RkNxclObexClientClose(session, handle, ObexNativeCompletion);
  pushIntResult(0);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeBeginAddHeader() {
  pushIntResult(RkNxclObexBeginAddHeader(nativeIntParameter(0)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeEndAddHeader() { pushIntResult(0); }

// (int session, int id, byte[] data, int length) int: the Name's length counts characters.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeAddHeaderAsBytes() {
  std::int32_t session = nativeIntParameter(0), id = nativeIntParameter(1), length = nativeIntParameter(3);
  auto* data = reinterpret_cast<JavaArray*>(nativeObjectParameter(2));
  int slot = id >= 0 && id <= 0xFF && id != kObexEndOfBody ? ObexSlotOf(static_cast<std::uint8_t>(id)) : -1;
  // The length is checked against the array: the packets are built from these bytes.
  std::int64_t bytes = static_cast<std::int64_t>(length) * (id == kObexName ? 2 : 1);
  if (slot < 0 || !data || length < 0 || bytes > getByteArrayLength(data)) {
    releasePins();
    pushIntResult(-1);
    return;
  }
  if (headerPins[slot]) objectUnlock(fromVmWord<JavaArray>(headerPins[slot]));
  headerPins[slot] = 0;
  if (objectLock(data) != 0) {
    releasePins();
    throwByClassName("java/lang/RuntimeException");
  }
  headerPins[slot] = toVmWord(data);
  if (RkNxclObexAddHeader(session, id, length, data->bytes()) != 0) {
    releasePins();
    pushIntResult(-1);
    return;
  }
  pushIntResult(0);
}

// (int session, int id) String: the received UTF-16BE text without its closing zero.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeReadHeaderAsString() {
  std::int32_t length = 0;
  std::uint8_t* data = nullptr;
  if (!receivedHeader(nativeIntParameter(0), nativeIntParameter(1), &length, &data) || length <= 0) {
    pushObjectResult(nullptr);
    return;
  }
  // Swapped in place, as the handset does: a second read sees the swapped bytes.
  for (std::int32_t i = 0; i < length; ++i) std::swap(data[2 * i], data[2 * i + 1]);
  std::uint16_t* chars = reinterpret_cast<std::uint16_t*>(data);
  pushObjectResult(length > 1 ? nativeNewStringFromChars(chars, length - 1) : nativeNewStringFromChars(chars, 0));
}

// (int session, int id, int ignored, int capacity, byte[] destination) int
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeReadHeaderAsBytes() {
  std::int32_t length = 0, capacity = nativeIntParameter(3);
  std::uint8_t* data = nullptr;
  auto* destination = reinterpret_cast<JavaArray*>(nativeObjectParameter(4));
  if (!receivedHeader(nativeIntParameter(0), nativeIntParameter(1), &length, &data)) {
    pushIntResult(-1);
    return;
  }
  if (length > capacity || !destination || length > getByteArrayLength(destination)) {
    pushIntResult(-2);
    return;
  }
  if (length > 0) std::memcpy(destination->bytes(), data, static_cast<std::size_t>(length));
  pushIntResult(length);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeDeleteHeader() {
  RkNxclObexDeleteHeader(nativeIntParameter(0), nativeIntParameter(1));
}

// (int session, int id) int: the Name in characters; -1 when absent.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeGetHeaderLength() {
  std::int32_t length = 0;
  std::uint8_t* data = nullptr;
  pushIntResult(receivedHeader(nativeIntParameter(0), nativeIntParameter(1), &length, &data) ? length : -1);
}

// Whether the caller of the native's caller is javax.microedition.io.Connector.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_callerIsInvalid() {
  const char* caller = getCallerMethodName(2);
  constexpr char kConnector[] = "javax/microedition/io/Connector.";
  bool connector = caller && caller != reinterpret_cast<const char*>(-1) &&
                   std::strncmp(caller, kConnector, sizeof kConnector - 1) == 0;
  pushIntResult(connector ? 1 : 0);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_Common_nativeUnlock() { releasePins(); }

// (int session, int handle) int: 0 queued, -1 refused.
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_ClientProtocol_nativeConnect() {
  pushIntResult(RkNxclObexConnect(nativeIntParameter(0), nativeIntParameter(1), ObexNativeCompletion));
}

// (int session, int handle, int opcode) int
void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_ClientProtocol_nativeSendRequest() {
  pushIntResult(RkNxclObexSendRequest(nativeIntParameter(0), nativeIntParameter(2), nativeIntParameter(1),
                                      ObexNativeCompletion));
}

}  // extern "C"
