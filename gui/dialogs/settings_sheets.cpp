/*
 * Provides the sheets' private project copy and the font chooser, whose answer comes from an
 * installed responder or else from Qt's font dialog.
 */
#include "settings_sheets.h"

#include <QApplication>
#include <QFontDialog>

#include <mutex>

namespace {

std::mutex g_fontMutex;
FontDialogResponder g_fontResponder;

}  // namespace

CProjectCopy::CProjectCopy() : copy_(std::make_unique<CProjectData>()) {
  if (CProjectData* open = GetCurrentProject()) copy_->Assign(*open);
}

void SetFontDialogResponder(FontDialogResponder responder) {
  std::lock_guard<std::mutex> lock(g_fontMutex);
  g_fontResponder = std::move(responder);
}

bool RunFontDialog(FontChoice& choice) {
  FontDialogResponder responder;
  {
    // The responder is copied under the lock and called after its release, so it may itself call
    // SetFontDialogResponder.
    std::lock_guard<std::mutex> lock(g_fontMutex);
    responder = g_fontResponder;
  }
  if (responder) return responder(choice);
  QFont initial = choice.faceName.isEmpty() ? QApplication::font() : QFont(choice.faceName);
  if (!choice.faceName.isEmpty()) initial.setPointSizeF(choice.pointSizeTenths / 10.0);
  bool ok = false;
  QFont font = QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), QString(),
                                    QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
  if (!ok) return false;
  choice.faceName = font.family();
  // Rounds to the nearest tenth of a point: 10.5 points gives 105.
  choice.pointSizeTenths = static_cast<int>(font.pointSizeF() * 10 + 0.5);
  return true;
}
