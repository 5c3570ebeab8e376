/*
 * Holds back at most one key release at a time. The next key event either proves it part of a
 * repeat, and it is dropped, or makes DeliverHeldRelease send it first; the timer sends it when no
 * event comes. A map of the widget that had the focus at each key's first press tells ReceiverFor
 * where the later edges go. Events sent from here are no longer spontaneous, so the filter lets
 * them through when it meets them again.
 */
#include "held_key_filter.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// A release and a press of one key both stamped 5000 are a repeat; with the press at 5030 the key
// was really pressed again.
bool IsRepeatOf(const QKeyEvent& press, const QKeyEvent& release) {
  return press.key() == release.key() && press.nativeScanCode() == release.nativeScanCode() &&
         press.timestamp() == release.timestamp();
}

std::uint32_t KeyId(const QKeyEvent& key) {
  // Without a scan code the key code is used with the top bit set, 0x41 giving 0x80000041, which
  // keeps it apart from ordinary scan codes.
  return key.nativeScanCode() ? key.nativeScanCode() : 0x80000000u | static_cast<std::uint32_t>(key.key());
}

QPointer<CHeldKeyFilter> installedFilter;

}  // namespace

CHeldKeyFilter::CHeldKeyFilter(QObject* parent) : QObject(parent) {
  deadline_.setSingleShot(true);
  deadline_.setInterval(kReleaseDeadlineMs);
  connect(&deadline_, &QTimer::timeout, this, [this] { DeliverHeldRelease(); });
}

CHeldKeyFilter::~CHeldKeyFilter() = default;

bool CHeldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  QEvent::Type type = event->type();
  // The window system hands keys to the top-level window first, which passes them on to its
  // focus widget: only that first delivery is looked at.
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !event->spontaneous() || !watched->isWindowType())
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (held_ && type == QEvent::KeyPress && IsRepeatOf(*key, *held_)) {
    deadline_.stop();
    held_.reset();
    heldTarget_.clear();
    DeliverRepeat(ReceiverFor(*key, watched), *key);
    event->accept();
    return true;
  }
  DeliverHeldRelease();
  if (type == QEvent::KeyPress) {
    if (key->isAutoRepeat()) {
      QObject* receiver = ReceiverFor(*key, watched);
      // The focus has not moved, so Qt's normal delivery already reaches the right widget.
      if (receiver == watched) return false;
      DeliverRepeat(receiver, *key);
      event->accept();
      return true;
    }
    pressedOn_[KeyId(*key)] = QApplication::focusWidget();
    return false;
  }
  if (!key->isAutoRepeat()) {
    // Cloned because Qt's event does not outlive this call.
    held_.reset(static_cast<QKeyEvent*>(key->clone()));
    heldTarget_ = watched;
    deadline_.start();
    event->accept();
    return true;
  }
  QObject* receiver = ReceiverFor(*key, watched);  // a repeat's release, marked by Qt
  if (receiver == watched) return false;
  QCoreApplication::sendEvent(receiver, key);
  return true;
}

QObject* CHeldKeyFilter::ReceiverFor(const QKeyEvent& key, QObject* window) const {
  auto found = pressedOn_.find(KeyId(key));
  if (found == pressedOn_.end() || !found->second || found->second == QApplication::focusWidget()) return window;
  return found->second;
}

void CHeldKeyFilter::DeliverHeldRelease() {
  if (!held_) return;
  deadline_.stop();
  // Moved out before sending, so that a handler that runs an event loop finds nothing held and the
  // release cannot go out twice.
  std::unique_ptr<QKeyEvent> release = std::move(held_);
  QPointer<QObject> target = heldTarget_;
  heldTarget_.clear();
  if (!target) return;
  // Looked up before the key's entry is erased, since the entry is what names the receiver.
  QPointer<QObject> receiver = ReceiverFor(*release, target);
  pressedOn_.erase(KeyId(*release));
  if (receiver) QCoreApplication::sendEvent(receiver, release.get());
}

void CHeldKeyFilter::DeliverRepeat(QObject* target, const QKeyEvent& press) {
  QKeyEvent repeat(QEvent::KeyPress, press.key(), press.modifiers(), press.nativeScanCode(),
                   press.nativeVirtualKey(), press.nativeModifiers(), press.text(), true, press.count());
  repeat.setTimestamp(press.timestamp());
  QCoreApplication::sendEvent(target, &repeat);
}

void InstallHeldKeyFilter() {
  QCoreApplication* application = QCoreApplication::instance();
  // The pointer clears itself when the application deletes the filter, so a later application
  // object can get its own.
  if (!application || installedFilter) return;
  installedFilter = new CHeldKeyFilter(application);
  application->installEventFilter(installedFilter);
}

bool HeldKeyReleasePending() { return installedFilter && installedFilter->HoldsRelease(); }
