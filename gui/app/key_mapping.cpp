/*
 * Translates a Qt key event into a virtual-key code and the upper half of a Windows key message's
 * lParam. MapQtKey gets the code from QtKeyToVirtualKey, then builds the flag word from the scan
 * code, the keypad modifier and the event type. Nothing here keeps state or drops events, so a
 * caller has to ask IsAutoRepeatRelease itself.
 */
#include "key_mapping.h"

#include <QKeyEvent>

// The ranges rely on Qt numbering letters, digits and function keys in sequence: Key_C gives 67,
// Key_5 gives 53 or, from the pad, 101, and Key_F6 gives 117.
int QtKeyToVirtualKey(int key, bool keypad) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 0;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    default: return 0;
  }
}

WinKey MapQtKey(const QKeyEvent& event) {
  WinKey key;
  bool keypad = event.modifiers() & Qt::KeypadModifier;
  key.virtualKey = QtKeyToVirtualKey(event.key(), keypad);
  // xcb scan codes are the PC set-1 codes plus 8.
  std::uint32_t scan = event.nativeScanCode() > 8 ? (event.nativeScanCode() - 8) & 0xFF : 0;
  key.flagWord = scan;
  int vk = key.virtualKey;
  // Num pad keys can yield these same navigation codes, so the modifier decides: only the separate
  // cursor block counts as extended.
  if (!keypad && ((vk >= 33 && vk <= 40) || vk == 45 || vk == 46)) key.flagWord |= kKeyFlagExtended;
  if (event.type() == QEvent::KeyRelease) {
    key.flagWord |= kKeyFlagPreviousDown | kKeyFlagReleased;  // a release always follows a down key
  } else if (event.isAutoRepeat()) {
    key.flagWord |= kKeyFlagPreviousDown;
  }
  return key;
}

bool IsAutoRepeatRelease(const QKeyEvent& event) {
  return event.type() == QEvent::KeyRelease && event.isAutoRepeat();
}
