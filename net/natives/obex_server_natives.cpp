// Natives of the OBEX server connection (jp/co/dovra/cldc/nxcl12/io/j2me/obex/
// ServerProtocol): they hand accept, receive-request and send-response to the OBEX
// session of the device emulation, whose worker completes each through the native-thread
// joiner with {request, 0, result, value}; the Java side waits there with the request
// number it passed. Every native is static: arguments count from 0.
//
// The steps go out through RkNxclObexAccept and RkNxclObexSendResponse, forwarded to
// RkPlatformServices, which answers -1 until the device emulation installs its OBEX session.
#include "vmhost/platform_notify.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/RkPorting.h"

using namespace quor;

namespace {

void ObexNativeCompletion(std::int32_t, std::int32_t request, std::int32_t result, std::int32_t value) {
  omNativeJoiner_post(request, result, value);
}

}  // namespace

// (int session, int request) int: 0 queued, -1 when the session cannot take it.
extern "C" void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_ServerProtocol_nativeAccept() {
  pushIntResult(RkNxclObexAccept(nativeIntParameter(0), nativeIntParameter(1), ObexNativeCompletion));
}

// The same call: the session's worker waits for the client's next request.
extern "C" void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_ServerProtocol_nativeReceiveRequest() {
  pushIntResult(RkNxclObexAccept(nativeIntParameter(0), nativeIntParameter(1), ObexNativeCompletion));
}

// (int session, int request, int response) int
extern "C" void Java_jp_co_dovra_cldc_nxcl12_io_j2me_obex_ServerProtocol_nativeSendResponse() {
  pushIntResult(RkNxclObexSendResponse(nativeIntParameter(0), nativeIntParameter(2), nativeIntParameter(1),
                                       ObexNativeCompletion));
}
