// Natives of jp/co/dovra/cldc/io/j2me/SecurityInfoImpl and ServerCertificate: what an
// HTTPS connection negotiated and the server's certificate, and the alert that ended it. A connection that is not
// open answers null (or -1); the serial number raises IOException instead.
#include "net/http/http_natives.h"
#include "net/http/http_security.h"
#include "net/tls/ai_secure_socket.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

#include <cstdio>
#include <string>

using namespace quor;

// Static natives: arguments from index 0.
namespace {

// The protocol table: every HTTPS connection reports what the handset's TLS kit did.
constexpr const char* kProtocolVersion = "3.0";
constexpr const char* kProtocolName = "SSL";

void pushText(const std::string* text) {
  if (!text || text->empty()) {
    pushObjectResult(nullptr);
    return;
  }
  pushObjectResult(nativeNewStringFromUtf8(text->data(), static_cast<std::int32_t>(text->size())));
}

const CertificateInfo* certificateOf(std::int32_t connection) {
  HttpHandle handle = HttpConnectionHandle(connection);
  return handle == kHttpInvalidHandle ? nullptr : RkHttpGetCertificate(handle);
}

void protocolAnswer(const char* secure) {
  HttpHandle handle = HttpConnectionHandle(nativeIntParameter(0));
  if (handle == kHttpInvalidHandle) {
    pushObjectResult(nullptr);
    return;
  }
  std::string text = RkHttpIsSecure(handle) == 0 ? secure : "UNKNOWN";
  pushText(&text);
}

template <typename Field>
void certificateText(Field field) {
  const CertificateInfo* info = certificateOf(nativeIntParameter(0));
  pushText(info ? &field(*info) : nullptr);
}

void validity(const CertificateTime CertificateInfo::*time) {
  const CertificateInfo* info = certificateOf(nativeIntParameter(0));
  JavaObject* date = nativeObjectParameter(1);
  if (!info) {
    pushIntResult(-1);
    return;
  }
  const CertificateTime& value = info->*time;
  std::int32_t length = static_cast<std::int32_t>(value.text.size());
  if (length > 0 && date) {
    JavaArray* bytes = nativeNewByteArray(value.text.data(), length);
    if (!bytes) return;  // its exception stands
    setIntFieldByName("timeType", "I", date, value.flag);
    setObjectFieldByName("arrayData", "[B", date, bytes);
  }
  pushIntResult(length);
}

}  // namespace

extern "C" void Java_jp_co_dovra_cldc_io_j2me_SecurityInfoImpl_nativeGetProtocolVersion() {
  protocolAnswer(kProtocolVersion);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_SecurityInfoImpl_nativeGetProtocolName() { protocolAnswer(kProtocolName); }

extern "C" void Java_jp_co_dovra_cldc_io_j2me_SecurityInfoImpl_nativeGetCipherSuite() {
  HttpHandle handle = HttpConnectionHandle(nativeIntParameter(0));
  const char* name = handle == kHttpInvalidHandle ? nullptr : RkHttpGetCipherSuiteName(handle);
  std::string text = name ? name : "";
  pushText(&text);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_ServerCertificate_nativeGetType() {
  certificateText([](const CertificateInfo& info) -> const std::string& { return info.type; });
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_ServerCertificate_nativeGetSubject() {
  certificateText([](const CertificateInfo& info) -> const std::string& { return info.subject.text; });
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_ServerCertificate_nativeGetIssuer() {
  certificateText([](const CertificateInfo& info) -> const std::string& { return info.issuer.text; });
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_ServerCertificate_nativeGetSigAlgName() {
  certificateText([](const CertificateInfo& info) -> const std::string& { return info.signatureAlgorithm; });
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_ServerCertificate_nativeGetVersion() {
  const CertificateInfo* info = certificateOf(nativeIntParameter(0));
  pushIntResult(info ? info->version : -1);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_ServerCertificate_nativeGetNotBefore() {
  validity(&CertificateInfo::notBefore);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_ServerCertificate_nativeGetNotAfter() {
  validity(&CertificateInfo::notAfter);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_ServerCertificate_nativeGetSerialNumber() {
  std::int32_t connection = nativeIntParameter(0);
  if (HttpConnectionHandle(connection) == kHttpInvalidHandle) {
    nativeThrowWithMessage("java/io/IOException", "connection closed");
    return;
  }
  const CertificateInfo* info = certificateOf(connection);
  if (!info) {
    nativeThrowWithMessage("java/io/IOException", "failed to get a certificate.");
    return;
  }
  std::string text;
  char part[4];
  for (std::size_t i = 0; i < info->serialNumber.size(); ++i) {
    std::snprintf(part, sizeof part, i == 0 ? "%02X" : ":%02X", info->serialNumber[i]);
    text += part;
  }
  pushText(&text);
}

// Instance native of jp/co/dovra/cldc/io/j2me/http/HttpNativeConnection (the connection
// at index 1): the fatal alert the server ended its TLS session with, as "CODE
// DESCRIPTION" ("20 bad record mac"); null when none came.
extern "C" void Java_jp_co_dovra_cldc_io_j2me_http_HttpNativeConnection_nativeHttpPeerFatalAlert() {
  HttpHandle handle = HttpConnectionHandle(nativeIntParameter(1));
  std::int32_t alert = handle == kHttpInvalidHandle ? -1 : RkHttpGetPeerFatalAlert(handle);
  std::string text = alert < 0 ? "" : std::to_string(alert) + " " + AiSecureSocketAlertDescription(alert);
  pushText(&text);
}
