#include "held_key_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

bool IsRepeatOf(const QKeyEvent& press, const QKeyEvent& release) {
  return press.key() == release.key() && press.nativeScanCode() == release.nativeScanCode() &&
         press.timestamp() == release.timestamp();
}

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
    DeliverRepeat(watched, *key);
    event->accept();
    return true;
  }
  DeliverHeldRelease();
  if (type == QEvent::KeyRelease && !key->isAutoRepeat()) {
    held_.reset(static_cast<QKeyEvent*>(key->clone()));
    heldTarget_ = watched;
    deadline_.start();
    event->accept();
    return true;
  }
  return false;
}

void CHeldKeyFilter::DeliverHeldRelease() {
  if (!held_) return;
  deadline_.stop();
  std::unique_ptr<QKeyEvent> release = std::move(held_);
  QPointer<QObject> target = heldTarget_;
  heldTarget_.clear();
  if (target) QCoreApplication::sendEvent(target, release.get());
}

void CHeldKeyFilter::DeliverRepeat(QObject* target, const QKeyEvent& press) {
  QKeyEvent repeat(QEvent::KeyPress, press.key(), press.modifiers(), press.nativeScanCode(),
                   press.nativeVirtualKey(), press.nativeModifiers(), press.text(), true, press.count());
  repeat.setTimestamp(press.timestamp());
  QCoreApplication::sendEvent(target, &repeat);
}

namespace {

QPointer<CHeldKeyFilter> installedFilter;

}  // namespace

void InstallHeldKeyFilter() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || installedFilter) return;
  installedFilter = new CHeldKeyFilter(application);
  application->installEventFilter(installedFilter);
}

bool HeldKeyReleasePending() { return installedFilter && installedFilter->HoldsRelease(); }
