/*
 * Gives the emulated camera and barcode reader their desktop input through two functions that
 * InstallMediaDeviceServices registers. The screen grab is moved to the GUI thread and its result
 * handed back as a bool.
 */
#include "media_device_services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui_thread.h"
#include "media/platform/barcode_player.h"
#include "media/platform/camera_player.h"
#include "ui_responders.h"

namespace {

// The camera's frame: the 84 × 70 piece of the screen whose top-left corner is 42 pixels
// left of and 35 above the pointer; what lies beyond the screen's edge is black.
bool GrabOnGuiThread(std::uint8_t* rgb) {
  QPoint pointer = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(pointer);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  QRect wanted(pointer.x() - quor::kCameraFrameWidth / 2, pointer.y() - quor::kCameraFrameHeight / 2,
               quor::kCameraFrameWidth, quor::kCameraFrameHeight);
  QRect visible = wanted.intersected(screen->geometry());
  std::memset(rgb, 0, quor::kCameraFrameBytes);
  // A piece wholly off the screen counts as a good frame, all black from the memset.
  if (visible.isEmpty()) return true;
  QPoint local = visible.topLeft() - screen->geometry().topLeft();
  QImage shot = screen->grabWindow(0, local.x(), local.y(), visible.width(), visible.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB888);
  if (shot.isNull()) return false;
  // With the screen starting at 0 and the pointer at x = 10, wanted begins at -32 and visible at
  // 0, so left is 32 and 52 of the 84 columns are filled. The min calls keep the copy inside the
  // frame whatever size the grab returns.
  int left = visible.left() - wanted.left(), top = visible.top() - wanted.top();
  int columns = std::min(shot.width(), quor::kCameraFrameWidth - left);
  int rows = std::min(shot.height(), quor::kCameraFrameHeight - top);
  // Copied row by row because QImage pads its scan lines to 32 bits, while the frame is packed at
  // three bytes a pixel.
  for (int y = 0; y < rows; ++y)
    std::memcpy(rgb + ((top + y) * quor::kCameraFrameWidth + left) * 3, shot.constScanLine(y),
                static_cast<std::size_t>(columns) * 3);
  return true;
}

bool GrabScreenUnderPointer(std::uint8_t* rgb) {
  return CallOnGuiThread([rgb]() -> LRESULT { return GrabOnGuiThread(rgb) ? 1 : 0; }) != 0;
}

bool PickBarcodeFile(const char* title, char* path, std::size_t size) {
  FileDialogCall call;
  call.open = true;
  call.title = title;
  std::string chosen;
  if (!RunFileDialog(call, &chosen)) return false;
  // A path longer than the buffer is cut and still terminated; a cancelled dialog leaves the
  // buffer untouched.
  std::snprintf(path, size, "%s", chosen.c_str());
  return true;
}

}  // namespace

void InstallMediaDeviceServices() {
  quor::cameraSetScreenGrab(&GrabScreenUnderPointer);
  quor::barcodeSetFilePicker(&PickBarcodeFile);
}
