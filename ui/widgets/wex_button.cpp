// The push button (see wex_button.h).
#include "ui/widgets/wex_button.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_component_state.h"
#include "ui/widgets/wex_text_component.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Implements a push button that shows a text, an image surface or an off-screen image inside a
// bevelled edge. Content setters store the new content and send a message; the class handler then
// updates the preferred size and asks for a repaint. Key and pointer input goes through the
// class's handlers to press, which changes the pressed flag and notifies listeners. Style rows,
// handlers and the release option sit in one class record shared by the buttons, so the class must
// be initialised before a button is created.
constexpr std::uint32_t kDisabledText = 0xFFDFDFDF;
enum FrameStyle : std::int32_t { kDotted = 1, kSolid = 2, kNoFrame = 3 };

// Kind 1 takes the stored color, 2 the component's foreground and 3 its background. For the frame,
// 4 means the text color in use. A resulting color whose top byte is 0 is transparent, and that
// element is not drawn.
struct KindColor {
  std::int32_t kind;
  std::uint32_t color;
};

// One style row: row 0 not focused, 1 focused or active, 2 focused or active and pressed.
struct StyleRow {
  std::int32_t frameStyle;
  KindColor frame, text, face, topLeft, bottomRight, shadow;
};

struct ButtonClass {
  std::uint32_t slots[kWexButtonSlots];
  std::uint32_t keyHandler;
  std::uint32_t pointerHandler;
  StyleRow rows[3];
  std::int32_t releaseNotify;
};

VM_BSS ButtonClass* gClass;

ButtonClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

#define PART_FIELD(name) (kWexButtonPart + offsetof(WexButtonPart, name))

WexButtonPart part(WexHandle h) {
  WexLock lock(h, kWexButtonPart, kWexTagButton);
  return lock ? *lock.as<WexButtonPart>(kWexButtonPart) : WexButtonPart{};
}
void writePart(WexHandle h, std::size_t field, std::int32_t value) {
  wexHandle_writeInt(h, kWexButtonPart, kWexTagButton, field, value);
}

// Truncate mode passes -1 instead of a wrap width. Otherwise lines wrap at the width inside the
// insets: 100 wide with insets 2 and 3 gives 95.
void updateLineWidths(WexHandle h) {
  std::int32_t width = wexComponent_getTruncateMode(h)
                           ? -1
                           : std::max(0, wexComponent_getWidth(h) - wexComponent_getInsetLeft(h) -
                                             wexComponent_getInsetRight(h));
  wexLineLayout_setWidths(part(h).layout, &width, 1);
}

void contentSize(WexHandle h, std::int32_t* width, std::int32_t* height) {
  WexButtonPart p = part(h);
  *width = *height = 0;
  if (p.contentKind == kWexButtonText) {
    wexText_measureBlock(wexComponent_getFont(h), p.content, -1, width, height);
  } else if (p.content != kWexInvalidHandle) {
    bool surface = p.contentKind == kWexButtonImage;
    *width = surface ? wexSurface_getWidth(p.content) : wexImage_getWidth(p.content);
    *height = surface ? wexSurface_getHeight(p.content) : wexImage_getHeight(p.content);
  }
}

// Measures text without a wrap width and adds the insets: content of 40 by 16 with the insets set
// at creation gives 45 by 21.
void updatePreferredSize(WexHandle h) {
  std::int32_t width = 0, height = 0;
  contentSize(h, &width, &height);
  wexComponent_setPreferredSize(h, std::max(0, width + wexComponent_getInsetLeft(h) + wexComponent_getInsetRight(h)),
                                std::max(0, height + wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h)));
}

// Room for one letter W and one line, plus the insets, whatever the content is.
void updateMinimumSize(WexHandle h) {
  static const char16_t kW = u'W';
  std::int32_t font = wexComponent_getFont(h);
  wexComponent_setMinimumSize(h, wexFont_charsWidth(font, &kW, 1) + wexComponent_getInsetLeft(h) + wexComponent_getInsetRight(h),
                              wexFont_getHeight(font) + wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h));
}

// A height other than the preferred one is needed just for wrapping text that gets less than its
// preferred width. With w 55 and insets 2 and 3 the text wraps at 50; two lines of 16 plus 5 for
// top and bottom give 37.
std::int32_t heightForWidth(WexHandle h, std::int32_t w) {
  WexButtonPart p = part(h);
  if (p.contentKind != kWexButtonText || w >= wexComponent_getPreferredWidth(h) || wexComponent_getTruncateMode(h))
    return wexComponent_getPreferredHeight(h);
  std::int32_t width = 0, height = 0;
  std::int32_t max = std::max(0, w - wexComponent_getInsetLeft(h) - wexComponent_getInsetRight(h));
  wexText_measureBlock(wexComponent_getFont(h), p.content, max, &width, &height);
  return height + wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h);
}

std::uint32_t edgeColor(const KindColor& e, const WexComponentRecord& r) {
  return e.kind == 2 ? r.foreground : e.kind == 3 ? r.background : e.color;
}

// Draws clipped to the content rectangle and puts the caller's clip back at the end. The return
// for an empty rectangle comes before the clip is changed.
void drawContent(WexHandle h, std::int32_t graphics, const WexComponentRecord& r, const WexRect& content,
                 std::uint32_t textColor) {
  if (content.width <= 0 || content.height <= 0) return;
  WexRect clip{};
  wexGfx_getClip(graphics, &clip);
  wexGfx_clipToRect(graphics, &content);
  WexButtonPart p = part(h);
  std::int32_t x = 0, y = 0;
  if (p.contentKind == kWexButtonText) {
    std::int32_t lineHeight = wexFont_getHeight(r.font);
    if ((textColor >> 24) && p.content != kWexInvalidHandle) {
      wexGfx_setColor(graphics, textColor);
      wexGfx_setFont(graphics, r.font);
      std::int32_t n = wexLineLayout_availableLines(p.layout, lineHeight > 0 ? content.height / lineHeight + 1 : 1);
      if (n > 0) {
        // The block is placed as a whole, so it needs the widest of the n lines; line indexes run
        // from 0 to n - 1.
        std::int32_t widest = wexLineLayout_maxLineWidth(p.layout, 0, std::min(n - 1, 0x7FFF));
        wexPlaceContent(&r, &content, widest, n * lineHeight, &x, &y);
        WexRect area{x, y, widest, content.height};
        WexLineLayoutStyle style{1, r.direction == 1 ? 1 : r.direction == 2 ? 2 : -1, 0, 0, 0, 0};
        wexLineLayout_drawAll(p.layout, graphics, &area, &style);
      }
    }
  } else if (p.content != kWexInvalidHandle) {
    bool surface = p.contentKind == kWexButtonImage;
    std::int32_t w = surface ? wexSurface_getWidth(p.content) : wexImage_getWidth(p.content);
    std::int32_t hh = surface ? wexSurface_getHeight(p.content) : wexImage_getHeight(p.content);
    wexPlaceContent(&r, &content, w, hh, &x, &y);
    if (surface) wexGfx_drawImageAlpha(graphics, p.content, x, y);
    else wexGfx_drawImage(graphics, p.content, x, y);
  }
  wexGfx_setClip(graphics, &clip);
}

// Works from the outside in: edge lines, shadow, face, content, then the focus frame. Record and
// pressed flag are read through the handle at each paint.
void paint(WexHandle h, std::int32_t graphics) {
  WexComponentRecord r{};
  if (!wexComponent_copyRecord(h, &r)) return;
  if (!r.visible || r.width <= 0 || r.height <= 0) return;
  bool pressed = part(h).pressed != 0;
  // A focused button draws as focused only where its container is the active one.
  std::int32_t row = 0;
  if (r.state > kWexEnabled && (r.parent == kWexInvalidHandle || wexComponent_getState(r.parent) == kWexActive))
    row = pressed ? 2 : 1;
  const StyleRow& s = cls()->rows[row];
  std::uint32_t text = s.text.kind == 1 ? s.text.color : s.text.kind == 3 ? r.background : r.foreground;
  std::uint32_t face = s.face.kind == 1 ? s.face.color : s.face.kind == 2 ? r.foreground : r.background;
  std::uint32_t topLeft = edgeColor(s.topLeft, r), bottomRight = edgeColor(s.bottomRight, r);
  std::uint32_t shadow = edgeColor(s.shadow, r);
  std::int32_t x = r.x, y = r.y, w = r.width, hh = r.height;
  wexGfx_setStrokeStyle(graphics, 0);
  // The upper and left lines stop one pixel short, so the corners at the upper right and lower
  // left belong to the other pair. At width 10 the upper line covers columns 0 to 8, and column 9
  // is the right line.
  if (topLeft >> 24) {
    wexGfx_setColor(graphics, topLeft);
    if (w > 1) wexGfx_drawLine(graphics, x, y, x + w - 2, y);
    if (hh > 1) wexGfx_drawLine(graphics, x, y + 1, x, y + hh - 2);
  }
  if (bottomRight >> 24) {
    wexGfx_setColor(graphics, bottomRight);
    wexGfx_drawLine(graphics, x, y + hh - 1, x + w - 1, y + hh - 1);
    wexGfx_drawLine(graphics, x + w - 1, y, x + w - 1, y + hh - 1);
  }
  // At 3 pixels or less there is no room inside the edges for shadow, face or content.
  if (w <= 3 || hh <= 3) return;
  if (shadow >> 24) {
    wexGfx_setColor(graphics, shadow);
    // The shadow lies inside the upper and left edges while pressed and inside the lower and right
    // ones otherwise, which makes the face look sunken or raised.
    if (pressed) {
      wexGfx_drawLine(graphics, x + 1, y + 1, x + w - 2, y + 1);
      wexGfx_drawLine(graphics, x + 1, y + 1, x + 1, y + hh - 2);
    } else {
      wexGfx_drawLine(graphics, x + 1, y + hh - 2, x + w - 2, y + hh - 2);
      wexGfx_drawLine(graphics, x + w - 2, y + 1, x + w - 2, y + hh - 2);
    }
  }
  if (face >> 24) {
    // The face leaves the shadow line free. At width 20 it covers columns 1 to 17 when raised,
    // with the shadow in 18, and 2 to 18 when pressed, with the shadow in 1.
    std::int32_t t = pressed ? 2 : 1;
    wexGfx_setColor(graphics, face);
    WexRect fill{x + t, y + t, w - 3, hh - 3};
    wexGfx_fillRect(graphics, &fill);
  }
  std::int32_t d = pressed ? 1 : 0;
  // Replaced before the frame color is chosen, because frame kind 4 takes the text color.
  if (r.state == kWexDisabled) text = kDisabledText;
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  content.x += d;
  content.y += d;
  drawContent(h, graphics, r, content, text);
  if (s.frameStyle == kNoFrame || content.width <= 0 || content.height <= 0) return;
  std::uint32_t frame = s.frame.kind == 1 ? s.frame.color : s.frame.kind == 2 ? r.foreground : text;
  if (!(frame >> 24)) return;
  wexGfx_setColor(graphics, frame);
  wexGfx_setStrokeStyle(graphics, s.frameStyle == kDotted ? 1 : 0);
  WexRect outline{content.x, content.y, content.width - 1, content.height - 1};
  wexGfx_drawRect(graphics, &outline);
}

// Tracking is on from a pointer press until release, loss of focus or hiding. While it is on,
// pointer kind 6 lifts the button and kind 5 presses it again.
void stopTracking(WexHandle h) { writePart(h, PART_FIELD(tracking), 0); }

std::int32_t slot(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgState:
      // The focus has gone when the state drops from above enabled to below focused.
      if (m->p1 < kWexFocused && m->p2 > kWexEnabled) stopTracking(h);
      return wexComponent_defaultHandler(m);
    case kWexMsgFont:
      updateMinimumSize(h);
      // A new font changes the measured text, so both sizes are worked out again before the
      // repaint.
      updatePreferredSize(h);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexMsgPaint:
      paint(h, m->p1);
      return 0;
    case kWexMsgHide:
      stopTracking(h);
      return wexComponent_defaultHandler(m);
    case kWexMsgPreferredHeightForWidth:
      return heightForWidth(h, m->p1);
    case kWexMsgCreated:
    case kWexMsgDeleting:
      return 0;
    case kWexButtonMsgText:
    case kWexButtonMsgImage:
    case kWexButtonMsgOffscreen:
      updatePreferredSize(h);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexButtonMsgPressed:
      wexComponent_requestRepaint(h);
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}

// Keeps the line layout in step with size, truncate mode and font before the class handler runs,
// so a replaced handler need not do it. Ids outside the table go to the component's default
// handler.
std::int32_t dispatch(WexMessage* m) {
  WexHandle h = m->handle;
  if (m->id == kWexMsgSize || m->id == kWexMsgTruncateMode) updateLineWidths(h);
  if (m->id == kWexMsgFont) wexLineLayout_setFont(part(h).layout, m->p1);
  ButtonClass* c = cls();
  if (!c || m->id < 0 || m->id >= kWexButtonSlots) return wexComponent_defaultHandler(m);
  std::int32_t result = wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m);
  // Repeated after the handler, since a relayout may have changed the width.
  if (m->id == kWexMsgRelayout) updateLineWidths(h);
  return result;
}

// Sets the flag first, so a listener that asks already sees the new state. A press is reported as
// 1, 0 and a release as 0, 1; the key handler's optional notice of a release without a press is 0,
// 0.
void press(WexHandle h, std::int32_t pressed) {
  wexButton_setPressed(h, pressed);
  wexComponent_notify(h, kWexEventClassFirst, pressed, pressed ? 0 : 1);
}

std::int32_t classKeyHandler(WexKeyRecord* key) {
  WexHandle h = key->handle;
  bool pressed = part(h).pressed != 0;
  if (key->kind == 0 && key->keyCode == kWexKeySelect) {
    // A select key that comes down again while the button is pressed is not reported twice.
    if (!pressed) press(h, 1);
    return 0;
  }
  if (key->kind == 1 && key->keyCode == kWexKeySelect) {
    if (pressed) press(h, 0);
    else if (cls()->releaseNotify) wexComponent_notify(h, kWexEventClassFirst, 0, 0);
    return 0;
  }
  // Held select keeps the focus where it is.
  if ((key->kind == 2 || key->kind == 3) && key->keyCode >= 16 && key->keyCode <= 19 && pressed) return 1;
  return 0;
}

// {handle, kind, qualifier, ...}
std::int32_t classPointerHandler(WexPointerRecord* pointer) {
  WexHandle h = pointer->handle;
  // A copy from before the event: the tests below use the old pressed and tracking values even
  // after press has changed them.
  WexButtonPart p = part(h);
  std::int32_t kind = pointer->p1, qualifier = pointer->p2;
  if (kind == 0 && qualifier == 0) {
    if (wexComponent_getState(h) > kWexEnabled && !p.pressed) {
      // Set before press, because press sends messages and notifies listeners, who then find
      // tracking on.
      writePart(h, PART_FIELD(tracking), 1);
      press(h, 1);
    }
  } else if (kind == 1 && qualifier == 0) {
    if (p.pressed) press(h, 0);
    stopTracking(h);
  } else if (kind == 5 && p.tracking) {
    press(h, 1);
  } else if (kind == 6 && p.tracking) {
    press(h, 0);
  }
  return 0;
}

std::int32_t keyEntry(WexKeyRecord* key) {
  ButtonClass* c = cls();
  return c ? wexFunctionFromWord<WexKeyHandler>(c->keyHandler)(key) : 0;
}
std::int32_t pointerEntry(WexPointerRecord* pointer) {
  ButtonClass* c = cls();
  return c ? wexFunctionFromWord<WexPointerHandler>(c->pointerHandler)(pointer) : 0;
}

std::int32_t classInit(std::int32_t optionCount, const char* const* options) {
  auto* c = static_cast<ButtonClass*>(wexMem_alloc(sizeof(ButtonClass)));
  if (!c) return -1;
  for (std::uint32_t& s : c->slots) s = wexFunctionWord(slot);
  c->keyHandler = wexFunctionWord(classKeyHandler);
  c->pointerHandler = wexFunctionWord(classPointerHandler);
  // The default rows differ in frame and bevel. Row 0 has no frame and the others a dotted one in
  // the text color. Rows 0 and 1 are light at the upper left and black at the lower right; row 2
  // swaps the two to look pressed in.
  for (std::int32_t row = 0; row < 3; ++row) {
    StyleRow& s = c->rows[row];
    s.frameStyle = row == 0 ? kNoFrame : kDotted;
    s.frame = {4, 0};
    s.text = {2, 0};
    s.face = {3, 0};
    s.topLeft = {1, row == 2 ? 0xFF000000u : 0xFFC0C0C0u};
    s.bottomRight = {1, row == 2 ? 0xFFC0C0C0u : 0xFF000000u};
    s.shadow = {1, 0xFF808080u};
  }
  // Off unless the option string is given; it makes classKeyHandler report a select release that
  // had no press before it.
  c->releaseNotify = 0;
  for (std::int32_t i = 0; i < optionCount; ++i)
    if (options && options[i] && std::strcmp(options[i], "style_brio") == 0) c->releaseNotify = 1;
  gClass = c;
  return 0;
}

std::int32_t classFini() {
  if (gClass) wexMem_free(gClass);
  gClass = nullptr;
  return 0;
}

// Clears image or off-screen content through its own setter; the old content it leaves.
std::int32_t clearOtherContent(WexHandle h, std::int32_t keep) {
  // Content of the kind to keep is returned as the old value for the caller's message. Another
  // kind is cleared through its public setter, so that its own message goes out and a text copy is
  // deleted. That setter finds its own kind here and returns at once, so the calls nest no deeper.
  std::int32_t kind = part(h).contentKind;
  if (kind == keep) return part(h).content;
  if (kind == kWexButtonImage) wexButton_setImage(h, kWexInvalidHandle);
  else if (kind == kWexButtonOffscreen) wexButton_setOffscreen(h, kWexInvalidHandle);
  else wexButton_setText(h, nullptr, 0);
  return kWexInvalidHandle;
}

// The image handle is stored and the old one goes out in the message; neither is freed here. The
// message is sent even when the same image is set again.
void setImageContent(WexHandle h, std::int32_t image, std::int32_t kind, std::int32_t message) {
  std::int32_t old = clearOtherContent(h, kind);
  writePart(h, PART_FIELD(contentKind), kind);
  writePart(h, PART_FIELD(content), image);
  wexComponent_send(h, message, image, old);
}

}  // namespace

void wexButton_install() { wexToolkit_installClass(kWexButtonClassBit, classInit, classFini); }

WexHandle wexButton_create(std::int32_t userData) {
  if (!cls()) return kWexInvalidHandle;
  WexHandle h, layout;
  std::int32_t font;
  {
    WexComponentRecord* record = wexTextComponent_alloc(sizeof(WexButtonPart), dispatch, keyEntry, pointerEntry,
                                                        userData, kWexButtonType, &h, &layout);
    if (!record) return kWexInvalidHandle;
    *reinterpret_cast<WexButtonPart*>(record + 1) = {kWexTagButton, kWexButtonText, kWexInvalidHandle, 0, layout, 0};
    record->focusPolicy = kWexFocusSmooth;
    // Left and top leave room for edge and shadow. Right and bottom have one pixel more, because
    // pressed content is drawn one pixel further right and down.
    record->insetTop = 2;
    record->insetLeft = 2;
    record->insetRight = 3;
    record->insetBottom = 3;
    font = record->font;
    // Unlocked before the layout is started and messages are sent, which is why the font was
    // copied out above.
    wexHandle_unlock(h);
  }
  wexTextComponent_startLayout(layout, font);
  wexComponent_send(h, kWexMsgCreated, userData);
  updateMinimumSize(h);
  updatePreferredSize(h);
  return h;
}

// The deleting message goes out while the button is still whole. What has to be released is read
// from the part before the tags are cleared and the lock is given up.
void wexButton_delete(WexHandle h) {
  wexComponent_send(h, kWexMsgDeleting);
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, 0, kWexTagComponent));
  if (!record) return;
  wexComponent_detachFromParent(h, record);
  auto* p = reinterpret_cast<WexButtonPart*>(record + 1);
  WexHandle layout = p->layout;
  // Text is a copy owned by the button and is deleted with it; an image handle is left alone.
  WexHandle text = p->contentKind == kWexButtonText ? p->content : kWexInvalidHandle;
  p->tag = 0;
  wexComponent_unlink(record);
  record->tag = 0;
  wexHandle_unlock(h);
  wexLineLayout_destroy(layout);
  if (text != kWexInvalidHandle) wexString_delete(text);
  wexHandle_free(h);
}

std::int32_t wexButton_setText(WexHandle h, const char16_t* chars, std::int32_t count) {
  WexHandle copy = kWexInvalidHandle;
  if (count > 0) {
    // The copy is made before anything changes, so a failure returns -1 with the old content in
    // place.
    copy = wexString_create(chars, count);
    if (copy == kWexInvalidHandle) return -1;
  }
  WexButtonPart p = part(h);
  if (p.contentKind != kWexButtonText) {
    clearOtherContent(h, kWexButtonText);
    // Clearing the other kind has changed kind and content, so the earlier copy of the part is out
    // of date.
    p = part(h);
  }
  WexHandle old = p.contentKind == kWexButtonText ? p.content : kWexInvalidHandle;
  writePart(h, PART_FIELD(contentKind), kWexButtonText);
  writePart(h, PART_FIELD(content), copy);
  // Layout and message come before the old string is deleted, so neither the layout nor a handler
  // is left working with a deleted handle.
  wexLineLayout_setText(p.layout, copy);
  wexComponent_send(h, kWexButtonMsgText, copy);
  if (old != kWexInvalidHandle) wexString_delete(old);
  return 0;
}

void wexButton_setImage(WexHandle h, std::int32_t image) {
  setImageContent(h, image, kWexButtonImage, kWexButtonMsgImage);
}
void wexButton_setOffscreen(WexHandle h, std::int32_t image) {
  setImageContent(h, image, kWexButtonOffscreen, kWexButtonMsgOffscreen);
}

WexHandle wexButton_getText(WexHandle h) {
  WexButtonPart p = part(h);
  return p.contentKind == kWexButtonText ? p.content : kWexInvalidHandle;
}
std::int32_t wexButton_getImage(WexHandle h) {
  WexButtonPart p = part(h);
  return p.contentKind == kWexButtonImage ? p.content : kWexInvalidHandle;
}
std::int32_t wexButton_getOffscreen(WexHandle h) {
  WexButtonPart p = part(h);
  return p.contentKind == kWexButtonOffscreen ? p.content : kWexInvalidHandle;
}
std::int32_t wexButton_getContentKind(WexHandle h) { return part(h).contentKind; }

// Sends the pressed message just when the value changes, and the class handler answers it with a
// repaint. Listeners are not notified here; press does that.
void wexButton_setPressed(WexHandle h, std::int32_t pressed) {
  if (pressed != 0 && pressed != 1) return wexRaiseError(kWexErrorBadArgument);
  std::int32_t old = part(h).pressed;
  writePart(h, PART_FIELD(pressed), pressed);
  if (old != pressed) wexComponent_send(h, kWexButtonMsgPressed, pressed, old);
}

// Stores the flag without a message, so this call asks for no repaint.
void wexButton_storePressed(WexHandle h, std::int32_t pressed) {
  if (pressed != 0 && pressed != 1) return wexRaiseError(kWexErrorBadArgument);
  writePart(h, PART_FIELD(pressed), pressed);
}

std::int32_t wexButton_isPressed(WexHandle h) { return part(h).pressed; }

// Changes the handler for existing buttons too, because dispatch looks it up for each message.
void wexButton_setSlot(std::int32_t index, WexMessageHandler handler) {
  if (index < 0 || index >= kWexButtonSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  if (ButtonClass* c = cls()) c->slots[index] = wexFunctionWord(handler);
}

void wexButton_setKeyHandler(WexKeyHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (ButtonClass* c = cls()) c->keyHandler = wexFunctionWord(handler);
}

void wexButton_setPointerHandler(WexPointerHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (ButtonClass* c = cls()) c->pointerHandler = wexFunctionWord(handler);
}

// The low byte of property picks the element and the bits above it the rows. 0x10803 is element 3,
// the text, in rows 1 and 2; 0x205 is element 5, the upper left edge, in row 0. The change is
// class-wide and shows at a button's next paint, as no repaint is asked for here.
void wexButton_setStyle(std::int32_t property, std::int32_t kind, std::uint32_t color) {
  constexpr std::int32_t kRow0 = 0x200, kRow1 = 0x800, kRow2 = 0x10000;
  std::int32_t which = property & 0xFF;
  std::int32_t rows = property & 0xFFFF00;
  // Elements 1 to 4 may be set for rows 1 and 2, elements 5 to 7 for rows 0 and 1. Elements 8 to
  // 10 are the same three edge parts for row 2 alone.
  std::int32_t allowed = which <= 4 ? kRow1 | kRow2 : which <= 7 ? kRow0 | kRow1 : kRow2;
  // The frame takes kind 4, the text color, in place of 3. For element 1 the kind is the frame
  // style itself, 1 to 3, and the color is not used.
  bool kindOk = which == 2 ? (kind == 1 || kind == 2 || kind == 4) : (kind >= 1 && kind <= 3);
  bool rowsOk = which >= 8 ? rows == kRow2 : rows != 0 && (rows & ~allowed) == 0;
  if (which < 1 || which > 10 || !rowsOk || !kindOk) return wexRaiseError(kWexErrorBadArgument);
  ButtonClass* c = cls();
  if (!c) return;
  for (std::int32_t row = 0; row < 3; ++row) {
    if (!(rows & (row == 0 ? kRow0 : row == 1 ? kRow1 : kRow2))) continue;
    StyleRow& s = c->rows[row];
    KindColor value{kind, color};
    switch (which) {
      case 1: s.frameStyle = kind; break;
      case 2: s.frame = value; break;
      case 3: s.text = value; break;
      case 4: s.face = value; break;
      case 5: case 8: s.topLeft = value; break;
      case 6: case 10: s.bottomRight = value; break;
      case 7: case 9: s.shadow = value; break;
    }
  }
}
