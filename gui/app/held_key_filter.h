// Held PC keys as one press, repeats and one release.
//
// The X server repeats a held key as release and press pairs that share one timestamp, and
// Qt marks only the pairs it sees together as auto-repeat: a release whose press has not
// reached the client yet arrives unmarked, so the handset would see the key let go and
// pressed again (GameCanvas key states flicker, keyPressed instead of keyRepeated). The
// filter, installed on the application, holds each unmarked release from the window system
// until the next key event or a short deadline: a press of the same key with the same
// timestamp shows that the key was never let go, so the release is dropped and the press is
// passed on marked as a repeat. Any other event first delivers the held release, in order.
// Events sent by the program itself (sendEvent), and events sent straight to a widget, pass
// untouched.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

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
  void DeliverHeldRelease();
  void DeliverRepeat(QObject* target, const QKeyEvent& press);

  QTimer deadline_;
  QPointer<QObject> heldTarget_;
  std::unique_ptr<QKeyEvent> held_;
};

// The one filter of the program, installed on the application (idempotent).
void InstallHeldKeyFilter();
// Whether the filter holds a release back now (tests wait for it to be passed on).
bool HeldKeyReleasePending();
