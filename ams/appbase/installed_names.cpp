/*
 * Builds the file names of an installed application from its name and vendor, and loads the check
 * file that goes with them. The public makers validate their input, pass it through one escaping
 * function and return a malloc copy that the caller frees. An empty string is the inner sign of
 * failure, which the copy step turns into null and length -1.
 */
#include "ams/appbase/installed_names.h"

#include <cstdlib>
#include <cstring>

#include "ams/appbase/midlet_db.h"
#include "vmhost/handset_properties.h"

namespace {

bool keptAsIs(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '.' ||
         c == '_';
}

char* copyOut(const std::string& text, std::int32_t* length) {
  if (text.empty()) {
    if (length) *length = -1;
    return nullptr;
  }
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) {
    if (length) *length = -1;
    return nullptr;
  }
  // The terminator is copied too, so the result also works as a C string, although the reported
  // length leaves it out.
  std::memcpy(out, text.c_str(), text.size() + 1);
  if (length) *length = static_cast<std::int32_t>(text.size());
  return out;
}

}  // namespace

// Name "A/B", vendor "C" and suffix "jar" give "A002fB C_jar". An escaped byte takes four
// characters, so 64 such bytes alone make 256 and the name is refused.
std::string NAppEscapedInstalledName(const std::string& name, const std::string& vendor, const char* suffix) {
  static const char kHex[] = "0123456789abcdef";
  std::string whole = name + " " + vendor + "_" + suffix;
  std::string escaped;
  // The byte must be unsigned: a negative char shifted right by 4 would index before kHex.
  for (unsigned char c : whole) {
    if (keptAsIs(c)) {
      escaped += static_cast<char>(c);
    } else {
      escaped += "00";
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  // "." and ".." alone cannot arise (the name always holds " " and "_"), but a host name has a limit.
  return escaped.size() > kInstalledNameMax ? std::string() : escaped;
}

char* NAppMakeInstalledFileName(const NAppMidletRecord* record, bool jad, std::int32_t* length) {
  if (!record) return copyOut(std::string(), length);
  return copyOut(NAppEscapedInstalledName(NAppMidletRecordText(record->name, record->nameLength),
                                          NAppMidletRecordText(record->vendor, record->vendorLength),
                                          jad ? "jad" : "jar"),
                 length);
}

char* NAppMakeCheckFileName(const char* name, std::int32_t nameLength, const char* vendor, std::int32_t vendorLength,
                            std::int32_t* length) {
  // Negative lengths are refused here because the casts below would turn them into huge sizes.
  if (!name || !vendor || nameLength < 0 || vendorLength < 0) return copyOut(std::string(), length);
  return copyOut(NAppEscapedInstalledName(std::string(name, static_cast<std::size_t>(nameLength)),
                                          std::string(vendor, static_cast<std::size_t>(vendorLength)), "chk"),
                 length);
}

void NAppAmsLoadPrecheckResult(const char* name, std::int32_t nameLength, const char* vendor,
                               std::int32_t vendorLength) {
  std::int32_t length = 0;
  char* file = NAppMakeCheckFileName(name, nameLength, vendor, vendorLength, &length);
  // Without a name there is no verdict: the VM then checks every method itself.
  quor::PrecheckUtilLoad(file ? file : "", file ? length : 0);
  std::free(file);
}
