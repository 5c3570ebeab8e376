// The text box's way into the input-method window: the text input part calls these
// hooks from its state rule. While a box is edited its class's paint and change
// messages pass an override: painting lays the window out again, and any change of
// text or attributes from the Java side first ends the entry (the window's text would
// otherwise overwrite it).
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_event.h"
#include "ui/ime/ime_window.h"
#include "ui/widgets/wex_text_box.h"
#include "ui/widgets/wex_text_input.h"
#include "vm/rom/vm_data_sections.h"

namespace {

VM_DATA WexHandle gEdited = kWexInvalidHandle;

std::int32_t editOverride(WexMessage* m) {
  if (m->handle != gEdited) return wexTextBox_handler(m);
  if (m->id == kWexMsgPaint) {
    wexTextBox_handler(m);
    ImeWindowUpdateClientRect();
    return 0;
  }
  if (WexKeyHandler active = wexTextBox_activeKeyHandler()) {
    WexKeyRecord key{m->handle, kWexKeyClicked, kWexKeySelect, 0};
    active(&key);
  }
  return wexTextBox_handler(m);
}

}  // namespace

void RkWexTextInputOpen(WexHandle h) {
  wexTextBox_setMessageHandler(kWexMsgPaint, editOverride);
  for (std::int32_t id = kWexMsgTextChanged; id <= kWexMsgTitle; ++id) wexTextBox_setMessageHandler(id, editOverride);
  gEdited = h;
  WexTextInputPart p = wexTextInput_part(h);
  ImeShowRequest request;
  request.origin = 1;
  if (p.text != kWexInvalidHandle) {
    request.text = wexString_lockChars(p.text);
    request.textLength = wexString_length(p.text);
  }
  request.maxSize = p.maxSize;
  request.constraint = p.constraints;
  request.lineBreaks = p.lineBreak;
  request.password = p.password;
  request.sensitive = p.sensitive;
  request.predictive = p.predictive;
  request.capitalMode = p.capitalMode;
  if (p.inputModeText != kWexInvalidHandle) {
    request.inputMode = wexString_lockChars(p.inputModeText);
    request.inputModeLength = wexString_length(p.inputModeText);
  }
  request.showMode = kImeShowNormal;
  ImeWindowShow(request);
  if (p.text != kWexInvalidHandle) wexString_unlockChars(p.text);
  if (p.inputModeText != kWexInvalidHandle) wexString_unlockChars(p.inputModeText);
}

void RkWexTextInputClose(WexHandle h) {
  const char16_t* text = nullptr;
  std::int32_t length = 0;
  if (ImeWindowGetTextAndHide(&text, &length) == 1) {
    // The window takes twice the maximum; the box keeps what fits.
    std::int32_t max = wexTextInput_getMaxSize(h);
    if (max >= 0 && length > max) length = max;
    if (wexTextInput_storeText(h, text, length) == 0) {
      WexHandle stored = wexTextInput_getText(h);
      wexComponent_sendMessage(wexTextBox_handler, h, kWexMsgTextChanged, stored);
      wexComponent_notify(h, kWexEventClassFirst, stored);
    }
  }
  ImeWindowEndEntry();
  gEdited = kWexInvalidHandle;
}
