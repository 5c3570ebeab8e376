// Natives of jp/co/dovra/cldc/nxcl12/ui/FEPBase, the shared part of the earliest class
// library's text entry classes: the text check by constraint kind, line breaks taken out
// of a text, and whether the application declares the MIDP 2.0 profile.
#include <cstdint>

#include "vmhost/vm_launch.h"
#include "device/textcheck/text_constraint_check.h"
#include "ui/text/fep_profile.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

JavaString* stringArgument(std::uint32_t index) { return reinterpret_cast<JavaString*>(nativeObjectParameter(index)); }

// The kinds the check knows pass as they are; any other value is "any".
std::int32_t knownKind(std::int32_t kind) {
  return (kind >= 1 && kind <= 5) || kind == 100 || kind == 101 ? kind : 0;
}

}  // namespace

extern "C" {

void Java_jp_co_dovra_cldc_nxcl12_ui_FEPBase_nativeInitialize() { CheckJtwiOption(); }

// The units of the String without carriage returns and line feeds, into the array; the
// copy stops at the array's end. Answers the number of units copied.
void Java_jp_co_dovra_cldc_nxcl12_ui_FEPBase_nativeRemoveCRLF() {
  JavaString* string = stringArgument(0);
  auto* array = reinterpret_cast<JavaArray*>(nativeObjectParameter(1));
  if (!string || !array) throwByClassName("java/lang/NullPointerException");
  std::int32_t length = getStringLength(string);
  const std::uint16_t* chars = getStringChars(string);
  std::uint16_t* out = array->chars();
  std::int32_t copied = 0;
  for (std::int32_t i = 0; i < length && copied < static_cast<std::int32_t>(array->length); ++i)
    if (chars[i] != u'\r' && chars[i] != u'\n') out[copied++] = chars[i];
  pushIntResult(copied);
}

void Java_jp_co_dovra_cldc_nxcl12_ui_FEPBase_nativeVerifyText() {
  JavaString* string = stringArgument(0);
  std::int32_t kind = knownKind(nativeIntParameter(1));
  if (!string) {
    pushIntResult(1);
    return;
  }
  if (!stringLock(string)) throwOutOfMemoryError();
  std::int32_t verdict = TextVerifyByConstraint(kind, reinterpret_cast<const char16_t*>(getStringChars(string)),
                                                getStringLength(string));
  stringUnlock(string);
  pushIntResult(verdict);
}

// True when a comma-separated field of MicroEdition-Profile is exactly "MIDP-2.0".
void Java_jp_co_dovra_cldc_nxcl12_ui_FEPBase_nativeIsMIDP20Profile() {
  char value[64];
  std::int32_t length = omAppProperty_get("MicroEdition-Profile", value, static_cast<std::int32_t>(sizeof value - 1));
  pushIntResult(length > 0 && FepProfileNamesMidp20(value, length) ? 1 : 0);
}

}  // extern "C"
