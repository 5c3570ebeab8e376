// Natives that link the lcdui text screens and items to their toolkit text box: the
// shared part TextComponent with its extra text check, the localized TextBox and
// TextField that install the handset's constraint check and read application
// properties, and the show and repaint notices of the earliest class library's
// front-end-processor controls.
#include <cstdint>
#include <cstring>
#include <string>

#include "vmhost/dm_notify.h"
#include "vmhost/vm_launch.h"
#include "device/textcheck/text_constraint_check.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_text_input.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

constexpr const char* kTextComponent = "javax/microedition/lcdui/TextComponent";
constexpr const char* kTextComponentType = "Ljavax/microedition/lcdui/TextComponent;";

lcdui::FieldIndex gExtraCheck{kTextComponent, "extraChkFunc", "I"};
lcdui::FieldIndex gTextBoxField{kTextComponent, "wexTextBox", "Lcom/ombrel/wex/WexTextBox;"};
lcdui::FieldIndex gBoxComponent{"javax/microedition/lcdui/TextBox", "textComponent", kTextComponentType};
lcdui::FieldIndex gFieldComponent{"javax/microedition/lcdui/TextField", "textComponent", kTextComponentType};

// The handset's constraint check of a localized component's text: the text box's kind
// when it is one the check knows, else "any".
std::int32_t localizedTextCheck(WexHandle box, const char16_t* text, std::int32_t length) {
  std::int32_t kind = box == kWexInvalidHandle ? 0 : wexTextInput_getConstraints(box);
  if (!((kind >= 0 && kind <= 5) || kind == 100 || kind == 101)) kind = 0;
  return TextVerifyByConstraint(kind, text, length);
}

std::uint32_t localizedCheckWord() { return quor::toVmWord(reinterpret_cast<const void*>(&localizedTextCheck)); }

bool findField(lcdui::FieldIndex& field) {
  if (!quor::nativeFindClass(field.className)) return false;
  return static_cast<std::int32_t>(field.get()) >= 0;
}

// The toolkit text box of a TextComponent; -1 while it has none.
WexHandle boxOf(const void* component) {
  if (!component) return kWexInvalidHandle;
  const void* box = quor::getObjectField(gTextBoxField.get(), component);
  return box ? wexNative_getHandle(box) : kWexInvalidHandle;
}

void* componentOf(lcdui::FieldIndex& field) {
  return quor::getObjectField(field.get(), quor::nativeObjectParameter(0));
}

void construct(lcdui::FieldIndex& field) {
  if (void* component = componentOf(field))
    lcdui::setIntField(gExtraCheck, component, static_cast<std::int32_t>(localizedCheckWord()));
  CheckJtwiOption();
}

void setWexConstraints(lcdui::FieldIndex& field) {
  std::int32_t kind = nativeIntParameter(1);
  WexHandle box = boxOf(componentOf(field));
  if (box != kWexInvalidHandle) wexTextInput_setConstraints(box, kind);
  lcdui::PinnedString text(lcdui::stringParameter(2));
  pushIntResult(wexTextInput_verify(text.chars() ? text.chars() : u"", text.length(), kind) ? 1 : 0);
}

void appProperty() {
  quor::JavaString* name = lcdui::stringParameter(0);
  if (!name) return quor::pushObjectResult(nullptr);
  lcdui::PinnedString pinned(name);
  // The name as UTF-8 (property names are ASCII).
  char key[256];
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < pinned.length() && n < static_cast<std::int32_t>(sizeof key) - 1; ++i)
    key[n++] = pinned.chars()[i] < 0x80 ? static_cast<char>(pinned.chars()[i]) : '?';
  key[n] = '\0';
  auto* buffer = static_cast<char*>(quor::allocHeapBuffer(1024));
  if (!buffer) return quor::pushObjectResult(nullptr);
  std::int32_t length = quor::omAppProperty_get(key, buffer, 1023);
  // Copied out before the String is made: making it may collect.
  std::string bytes(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
  quor::freeHeapBuffer(buffer);
  if (bytes.empty()) return quor::pushObjectResult(nullptr);
  quor::JavaString* value = quor::nativeNewStringFromUtf8(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (!value) return quor::nativeThrowOutOfMemory();
  quor::pushObjectResult(value);
}

}  // namespace

extern "C" {

void Java_javax_microedition_lcdui_TextComponent_nativeInit() {
  pushIntResult(findField(gExtraCheck) && findField(gTextBoxField) ? 1 : 0);
}

// The receiver's extra check of (text box handle, text); true without one. Only the
// check this library installs is ever called: any other word in the field passes.
void Java_javax_microedition_lcdui_TextComponent_nativeExtraCheck() {
  void* self = quor::nativeObjectParameter(0);
  auto word = static_cast<std::uint32_t>(lcdui::intField(gExtraCheck, self));
  if (word == 0 || word != localizedCheckWord()) return pushIntResult(1);
  lcdui::PinnedString text(lcdui::stringParameter(2));
  pushIntResult(localizedTextCheck(nativeIntParameter(1), text.chars(), text.length()) ? 1 : 0);
}

void Java_javax_microedition_lcdui_TextBox_nativeInit() { pushIntResult(findField(gBoxComponent) ? 1 : 0); }
void Java_javax_microedition_lcdui_TextField_nativeInit() { pushIntResult(findField(gFieldComponent) ? 1 : 0); }

void Java_com_ombrel_micro_lcdui_LocalizedTextBox_nativeConstruct() { construct(gBoxComponent); }
void Java_com_ombrel_micro_lcdui_LocalizedTextField_nativeConstruct() { construct(gFieldComponent); }
void Java_com_ombrel_micro_lcdui_LocalizedTextBox_setWexConstraints() { setWexConstraints(gBoxComponent); }
void Java_com_ombrel_micro_lcdui_LocalizedTextField_setWexConstraints() { setWexConstraints(gFieldComponent); }
void Java_com_ombrel_micro_lcdui_LocalizedTextBox_nativeGetAppProperty() { appProperty(); }
void Java_com_ombrel_micro_lcdui_LocalizedTextField_nativeGetAppProperty() { appProperty(); }

void Java_com_nuvix_ui_FEPControl_nativeNotifyShow() { quor::DmNotifyShowHideEvent(1); }
void Java_com_nuvix_ui_FEPControl_nativeNotifyRepaint() { quor::DmNotifyRepaintEvent(); }
void Java_com_nuvix_ui_EnhancedFEPControl_nativeNotifyRepaint() { quor::DmNotifyRepaintEvent(); }

}  // extern "C"
