// Placement and visibility of one of the emulator's seven child windows.
#pragma once

#include <string>

#include "version_data.h"

struct WindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CChildWindowDef : public CVersionData {
 public:
  CChildWindowDef() = default;

  void Serialize(CArchive& ar) override;

  virtual void SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height, bool visible);
  virtual void SetPlacementFromRect(const WindowRect& rect, bool visible);

  bool IsVisible() const { return m_visible != 0; }
  int32_t GetX() const { return m_x; }
  int32_t GetY() const { return m_y; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }

 private:
  int32_t m_visible = 0;
  int32_t m_x = 0, m_y = 0;
  int32_t m_width = 100, m_height = 100;
};

// Window indexes of the project's placements.
enum ChildWindowIndex {
  kWindowMainLcd = 0,
  kWindowSubLcd = 1,
  kWindowKeypad = 2,
  kWindowConsole = 3,
  kWindowEvent = 4,
  kWindowPush = 5,
  kWindowHistory = 6,
  kChildWindowCount = 7,
};

// "x, y, width, height" (blanks allowed) as the rectangle (x, y, x + width, y + height).
WindowRect ParseWindowRectText(const std::string& text);

// Builds the seven default rectangles once from their "x, y, width, height" texts.
void LoadDefaultWindowRects();
// The default rectangle of a window index (0 to 6); an empty rectangle for other indexes.
WindowRect GetDefaultWindowRect(int index);
// Whether the window is shown in a new project.
bool IsWindowShownByDefault(int index);
