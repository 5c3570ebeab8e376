// The natives of com/ombrel/security/DefaultPermission and PermissionFactory over the
// permission store. A negative answer of the store ends the VM with the function's name.
#include <string>
#include <vector>

#include "ams/security/permission_store.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

// Zero and positive results pass through unchanged, so the 0, 1 and 2 of a state change all reach
// Java.
std::int32_t checked(std::int32_t result, const char* function) {
  if (result < 0) nativeFatalError((std::string(function) + "() was failed").c_str());
  return result;
}

// The length is handed over explicitly, so a U+0000 inside the text does not mark its end.
void pushText(const std::u16string& text) {
  pushObjectResult(newStringFromChars(reinterpret_cast<const std::uint16_t*>(text.data()),
                                      static_cast<std::uint32_t>(text.size())));
}

// The characters are copied between lock and unlock, so the result no longer depends on the Java
// string.
std::u16string stringValue(JavaString* s) {
  std::int32_t length = getStringLength(s);
  stringLock(s);
  const std::uint16_t* chars = getStringChars(s);
  std::u16string out(chars, chars + length);
  stringUnlock(s);
  return out;
}

}  // namespace

// The parameter is a permission number, which the store maps to its group, so permissions of one
// group give the same word. A number without a group answers -1 and ends the VM.
extern "C" void Java_com_ombrel_security_DefaultPermission_nativeGetState() {
  pushIntResult(checked(RkMidp20PermissionGetState(nativeIntParameter(0)), "RkMidp20PermissionGetState"));
}

// After 1 the alert texts can be fetched, after 2 the exclusive choices as well. A state the
// domain does not give answers -1, which ends the VM instead of throwing.
extern "C" void Java_com_ombrel_security_DefaultPermission_nativeSetState() {
  pushIntResult(checked(RkMidp20PermissionSetState(nativeIntParameter(0), static_cast<std::uint32_t>(nativeIntParameter(1))),
                        "RkMidp20PermissionSetState"));
}

extern "C" void Java_com_ombrel_security_DefaultPermission_nativeGetInteractionModes() {
  pushIntResult(checked(RkMidp20PermissionGetInteractionModes(nativeIntParameter(0)),
                        "RkMidp20PermissionGetInteractionModes"));
}

extern "C" void Java_com_ombrel_security_DefaultPermission_nativeGetMessage() {
  std::int32_t n = nativeIntParameter(0);
  auto* arguments = reinterpret_cast<JavaString*>(nativeObjectParameter(1));
  if (!arguments) throwByClassName("java/lang/IllegalArgumentException");
  // Asked only for validation: the message function returns empty text for a bad number, which
  // looks like an empty question, while the modes answer -1. The error still carries the message
  // function's name.
  checked(RkMidp20PermissionGetInteractionModes(n), "RkMidp20PermissionGetMessage");
  pushText(RkMidp20PermissionGetMessage(n, stringValue(arguments)));
}

extern "C" void Java_com_ombrel_security_DefaultPermission_nativeGetTitle() {
  std::int32_t n = nativeIntParameter(0);
  checked(RkMidp20PermissionGetInteractionModes(n), "RkMidp20PermissionGetTitle");
  pushText(RkMidp20PermissionGetTitle(n));
}

extern "C" void Java_com_ombrel_security_DefaultPermission_nativeGetAlertMessage() {
  pushText(RkMidp20PermissionGetAlertMessage());
}

extern "C" void Java_com_ombrel_security_DefaultPermission_nativeGetAlertTitle() {
  pushText(RkMidp20PermissionGetAlertTitle());
}

extern "C" void Java_com_ombrel_security_DefaultPermission_nativeGetExclusiveChoices() {
  void* array = nativeObjectParameter(0);
  std::u16string a, b;
  // The pending choice is tested before the array, so without one the VM ends even when the array
  // is null.
  checked(RkMidp20PermissionGetExclusiveChoices(&a, &b), "RkMidp20PermissionGetExclusiveChoices");
  if (!array || getObjectArrayLength(array) < 2) throwByClassName("java/lang/IllegalArgumentException");
  setObjectArrayElement(array, 0,
                        newStringFromChars(reinterpret_cast<const std::uint16_t*>(a.data()), static_cast<std::uint32_t>(a.size())));
  setObjectArrayElement(array, 1,
                        newStringFromChars(reinterpret_cast<const std::uint16_t*>(b.data()), static_cast<std::uint32_t>(b.size())));
}

// The answer is that of the state change run again with the choice, so it can be 1 or 2 once more.
extern "C" void Java_com_ombrel_security_DefaultPermission_nativeSetExclusiveChoice() {
  pushIntResult(checked(RkMidp20PermissionSetExclusiveChoice(nativeIntParameter(0)), "RkMidp20PermissionSetExclusiveChoice"));
}

extern "C" void Java_com_ombrel_security_DefaultPermission_nativeBeginModifyStates() {
  pushIntResult(checked(RkMidp20PermissionBeginModifyStates(), "RkMidp20PermissionBeginModifyStates"));
}

extern "C" void Java_com_ombrel_security_DefaultPermission_nativeEndModifyStates() {
  pushIntResult(checked(RkMidp20PermissionEndModifyStates(), "RkMidp20PermissionEndModifyStates"));
}

// The permission names: -1 without loaded tables (a run without the manager).
extern "C" void Java_com_ombrel_security_PermissionFactory_nativeGetNumPermissions() {
  // Left unchecked, so the -1 reaches Java as a value and the VM goes on.
  pushIntResult(RkMidp20PermissionGetNumPermissions());
}

// A number out of range gives empty text, not an error.
extern "C" void Java_com_ombrel_security_PermissionFactory_nativeGetPermissionName() {
  pushText(RkMidp20PermissionGetPermissionName(nativeIntParameter(0)));
}
extern "C" void Java_com_ombrel_security_PermissionFactory_nativeInitialize() {}
