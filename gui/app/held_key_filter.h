// Held PC keys as one press, repeats and one release, each edge of a key going where its
// press went.
//
// The X server repeats a held key as release and press pairs that share one timestamp, and
// Qt marks only the pairs it sees together as auto-repeat: a release whose press has not
// reached the client yet arrives unmarked, so the handset would see the key let go and
// pressed again (GameCanvas key states flicker, keyPressed instead of keyRepeated). The
// filter, installed on the application, holds each unmarked release from the window system
// until the next key event or a short deadline: a press of the same key with the same
// timestamp shows that the key was never let go, so the release is dropped and the press is
// passed on marked as a repeat. Any other event first delivers the held release, in order.
//
// A key's repeats and release go to the widget that took its press, even when the focus
// has moved meanwhile: select pressed on the LCD opens the input-method window, which takes
// the focus, and the select's release still reaches the LCD (and the handset), not the
// window that never saw the press.
//
// Only events from the window system, at their first delivery (to the top-level window),
// are looked at: events the program or a test sends to a widget pass untouched.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

class QKeyEvent;

class CHeldKeyFilter : public QObject {
 public:
  // How long a release waits for the press of a repeat pair: the server sends the two
  // together, so this covers only the client reading them in two parts.
  static constexpr int kReleaseDeadlineMs = 50;

  explicit CHeldKeyFilter(QObject* parent = nullptr);
  ~CHeldKeyFilter() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  bool HoldsRelease() const { return held_ != nullptr; }

 private:
  // The press's widget when the focus has left it since, else the window.
  QObject* ReceiverFor(const QKeyEvent& key, QObject* window) const;
  void DeliverHeldRelease();
  void DeliverRepeat(QObject* target, const QKeyEvent& press);

  QTimer deadline_;
  QPointer<QObject> heldTarget_;
  std::unique_ptr<QKeyEvent> held_;
  std::map<std::uint32_t, QPointer<QWidget>> pressedOn_;  // by scan code (or key code)
};

// The one filter of the program, installed on the application (idempotent).
void InstallHeldKeyFilter();
// Whether the filter holds a release back now (tests wait for it to be passed on).
bool HeldKeyReleasePending();
