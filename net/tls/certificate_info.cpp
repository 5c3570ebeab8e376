#include "net/tls/certificate_info.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <array>
#include <cstring>

namespace {

constexpr int kMaxNameComponents = 16;
constexpr std::size_t kMaxTimeText = 19;

std::string componentTypeName(ASN1_OBJECT* object) {
  switch (OBJ_obj2nid(object)) {
    case NID_commonName: return "CN";
    case NID_countryName: return "C";
    case NID_stateOrProvinceName: return "ST";
    case NID_localityName: return "L";
    case NID_organizationName: return "O";
    case NID_organizationalUnitName: return "OU";
    case NID_pkcs9_emailAddress: return "EmailAddress";
    default: break;
  }
  // Other types keep their dotted OID, so no component is silently renamed.
  char dotted[128];
  int length = OBJ_obj2txt(dotted, sizeof dotted, object, 1);
  return length > 0 && static_cast<std::size_t>(length) < sizeof dotted ? std::string(dotted, length) : "";
}

bool componentValue(X509_NAME_ENTRY* entry, std::string* out) {
  unsigned char* utf8 = nullptr;
  int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
  if (length < 0) return false;
  out->assign(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
  OPENSSL_free(utf8);
  // "host\0.example" would read as "host" to C-string code further on.
  return out->find('\0') == std::string::npos;
}

bool timeOf(const ASN1_TIME* time, CertificateTime* out) {
  if (!time) return false;
  int type = ASN1_STRING_type(time);
  if (type != V_ASN1_UTCTIME && type != V_ASN1_GENERALIZEDTIME) return false;
  int length = ASN1_STRING_length(time);
  if (length <= 0 || static_cast<std::size_t>(length) > kMaxTimeText) return false;
  out->text.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(time)), static_cast<std::size_t>(length));
  out->flag = type == V_ASN1_GENERALIZEDTIME ? 1 : 0;
  return true;
}

// The DER content octets of the INTEGER: its encoding without tag and length.
bool serialOf(X509* certificate, std::vector<std::uint8_t>* out) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  int length = i2d_ASN1_INTEGER(serial, nullptr);
  if (length <= 2) return false;
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  unsigned char* cursor = der.data();
  i2d_ASN1_INTEGER(serial, &cursor);
  std::size_t header = 2;
  if (der[1] & 0x80) header += der[1] & 0x7F;
  if (header >= der.size()) return false;
  out->assign(der.begin() + static_cast<std::ptrdiff_t>(header), der.end());
  return true;
}

// The DNS and IPv4 entries of the subjectAltName extension; false for a DNS name that
// holds a NUL byte (it would read shorter to C-string code).
bool altNamesOf(X509* certificate, CertificateInfo* info) {
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
  if (!names) return true;
  bool usable = true;
  for (int i = 0; i < sk_GENERAL_NAME_num(names) && usable; ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
    if (name->type == GEN_DNS) {
      const ASN1_IA5STRING* text = name->d.dNSName;
      std::string value(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                        static_cast<std::size_t>(ASN1_STRING_length(text)));
      usable = value.find('\0') == std::string::npos;
      info->altDnsNames.push_back(std::move(value));
    } else if (name->type == GEN_IPADD && ASN1_STRING_length(name->d.iPAddress) == 4) {
      const unsigned char* b = ASN1_STRING_get0_data(name->d.iPAddress);
      info->altIpAddresses.push_back(std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) +
                                     "." + std::to_string(b[3]));
    } else if (name->type == GEN_IPADD) {
      info->altIpAddresses.emplace_back();  // an IPv6 entry: present, matches no IPv4 host
    }
  }
  GENERAL_NAMES_free(names);
  return usable;
}

bool sameNoCase(const std::string& value, const char* host, std::size_t hostLength) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (value.size() != hostLength) return false;
  for (std::size_t i = 0; i < hostLength; ++i)
    if (lower(value[i]) != lower(host[i])) return false;
  return true;
}

// A dotted IPv4 literal (four decimal parts of at most 255).
bool isIpv4Literal(const char* host, std::size_t length) {
  int parts = 0, digits = 0, value = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i == length || host[i] == '.') {
      if (digits == 0 || value > 255) return false;
      ++parts;
      digits = value = 0;
    } else if (host[i] >= '0' && host[i] <= '9' && digits < 3) {
      value = value * 10 + (host[i] - '0');
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 4;
}

}  // namespace

bool AiSecureSocketFormatName(X509_NAME* name, DistinguishedNameInfo* out) {
  int count = X509_NAME_entry_count(name);
  if (count < 0 || count > kMaxNameComponents) return false;
  out->components.clear();
  out->text.clear();
  for (int i = 0; i < count; ++i) {
    X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    std::string type = componentTypeName(X509_NAME_ENTRY_get_object(entry));
    if (type.empty()) continue;
    std::string value;
    if (!componentValue(entry, &value)) return false;
    if (!out->text.empty()) out->text += ';';
    out->text += type + "=" + value;
    out->components.emplace_back(std::move(type), std::move(value));
  }
  return true;
}

std::unique_ptr<CertificateInfo> AiSecureSocketBuildCertificateInfo(X509* certificate) {
  if (!certificate) return nullptr;
  auto info = std::make_unique<CertificateInfo>();
  info->version = static_cast<std::int32_t>(X509_get_version(certificate)) + 1;
  if (!AiSecureSocketFormatName(X509_get_subject_name(certificate), &info->subject)) return nullptr;
  if (!AiSecureSocketFormatName(X509_get_issuer_name(certificate), &info->issuer)) return nullptr;
  info->signatureAlgorithm = TlsSignatureAlgorithmName(X509_get_signature_nid(certificate));
  if (!timeOf(X509_get0_notBefore(certificate), &info->notBefore)) return nullptr;
  if (!timeOf(X509_get0_notAfter(certificate), &info->notAfter)) return nullptr;
  if (!serialOf(certificate, &info->serialNumber)) return nullptr;
  if (!altNamesOf(certificate, info.get())) return nullptr;
  return info;
}

const char* TlsSignatureAlgorithmName(int signatureNid) {
  switch (signatureNid) {
    case NID_md2WithRSAEncryption: return "MD2withRSA";
    case NID_md5WithRSAEncryption: return "MD5withRSA";
    case NID_sha1WithRSAEncryption: return "SHA1withRSA";
    case NID_dsaWithSHA1: return "SHA1withDSA";
    case NID_ecdsa_with_SHA1: return "SHA1withECDSA";
    default: return "Unknown";
  }
}

const char* TlsCipherSuiteName(std::uint32_t suiteCode) {
  static constexpr std::array<const char*, 31> kSsl3Suites = {
      "SSL_NULL_WITH_NULL_NULL",
      "SSL_RSA_WITH_NULL_MD5",
      "SSL_RSA_WITH_NULL_SHA",
      "SSL_RSA_EXPORT_WITH_RC4_40_MD5",
      "SSL_RSA_WITH_RC4_128_MD5",
      "SSL_RSA_WITH_RC4_128_SHA",
      "SSL_RSA_EXPORT_WITH_RC2_CBC_40_MD5",
      "SSL_RSA_WITH_IDEA_CBC_SHA",
      "SSL_RSA_EXPORT_WITH_DES40_CBC_SHA",
      "SSL_RSA_WITH_DES_CBC_SHA",
      "SSL_RSA_WITH_3DES_EDE_CBC_SHA",
      "SSL_DH_DSS_EXPORT_WITH_DES40_CBC_SHA",
      "SSL_DH_DSS_WITH_DES_CBC_SHA",
      "SSL_DH_DSS_WITH_3DES_EDE_CBC_SHA",
      "SSL_DH_RSA_EXPORT_WITH_DES40_CBC_SHA",
      "SSL_DH_RSA_WITH_DES_CBC_SHA",
      "SSL_DH_RSA_WITH_3DES_EDE_CBC_SHA",
      "SSL_DHE_DSS_EXPORT_WITH_DES40_CBC_SHA",
      "SSL_DHE_DSS_WITH_DES_CBC_SHA",
      "SSL_DHE_DSS_WITH_3DES_EDE_CBC_SHA",
      "SSL_DHE_RSA_EXPORT_WITH_DES40_CBC_SHA",
      "SSL_DHE_RSA_WITH_DES_CBC_SHA",
      "SSL_DHE_RSA_WITH_3DES_EDE_CBC_SHA",
      "SSL_DH_anon_EXPORT_WITH_RC4_40_MD5",
      "SSL_DH_anon_WITH_RC4_128_MD5",
      "SSL_DH_anon_EXPORT_WITH_DES40_CBC_SHA",
      "SSL_DH_anon_WITH_DES_CBC_SHA",
      "SSL_DH_anon_WITH_3DES_EDE_CBC_SHA",
      "SSL_FORTEZZA_KEA_WITH_NULL_SHA",
      "SSL_FORTEZZA_KEA_WITH_FORTEZZA_CBC_SHA",
      "SSL_FORTEZZA_KEA_WITH_RC4_128_SHA",
  };
  return suiteCode < kSsl3Suites.size() ? kSsl3Suites[suiteCode] : "UNKNOWN_ALGORITHM";
}

bool CertificateCommonNameMatches(const CertificateInfo& info, const char* host, std::size_t hostLength) {
  for (const auto& [type, value] : info.subject.components)
    if (type == "CN" && sameNoCase(value, host, hostLength)) return true;
  return false;
}

bool CertificateNamesHost(const CertificateInfo& info, const char* host, std::size_t hostLength) {
  if (info.altDnsNames.empty() && info.altIpAddresses.empty())
    return CertificateCommonNameMatches(info, host, hostLength);
  const bool address = isIpv4Literal(host, hostLength);
  for (const std::string& name : address ? info.altIpAddresses : info.altDnsNames)
    if (sameNoCase(name, host, hostLength)) return true;
  return false;
}
