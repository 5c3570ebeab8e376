/*
 * Stores and loads a child window's placement and supplies default rectangles by window index.
 * Placements hold position and size while WindowRect holds edges; SetPlacementFromRect and
 * ParseWindowRectText convert between them. The defaults are parsed from text on first use, which
 * GetDefaultWindowRect triggers itself.
 */
#include "child_window_def.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "input_streams.h"

// The call order is the stored layout: base data, visibility as a 32-bit integer, position, size.
// Reordering would misread existing data.
void CChildWindowDef::Serialize(CArchive& ar) {
  CVersionData::Serialize(ar);
  ar.Int(m_visible);
  ar.Point(m_x, m_y);
  ar.Size(m_width, m_height);
}

void CChildWindowDef::SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height, bool visible) {
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  m_visible = visible ? 1 : 0;
}

void CChildWindowDef::SetPlacementFromRect(const WindowRect& rect, bool visible) {
  SetPlacement(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, visible);
}

namespace {

// The resource texts 32300 to 32306, by window index (the console's is 32304, the event
// view's 32303).
const char* const kDefaultRectTexts[kChildWindowCount] = {
    "  0,   0, 286, 374",  // 32300 main LCD
    "  1, 578, 120,  90",  // 32301 sub LCD, below the keypad
    "  1, 350, 290, 223",  // 32302 keypad
    "295, 372, 525, 245",  // 32304 console, below the event view (which takes its form's height)
    "295,   0, 399, 151",  // 32303 event view
    "290,   0, 390, 151",  // 32305 push view
    "280,   0, 280, 141",  // 32306 launch-history view
};
// Indexed like kDefaultRectTexts; the push and launch-history views start hidden.
const bool kShownByDefault[kChildWindowCount] = {true, true, true, true, true, false, false};

// Guards the only writes to g_defaultRects, so concurrent first callers wait until the table is
// filled.
std::once_flag g_rectsLoaded;
WindowRect g_defaultRects[kChildWindowCount];

}  // namespace

WindowRect ParseWindowRectText(const std::string& text) {
  CMemoryInputStream in = CMemoryInputStream::FromString(text);
  int32_t values[4] = {0, 0, 0, 0};
  for (int32_t& value : values) {
    bool endOfRecord = false;
    // atoi skips the leading blanks that ReadCsvField keeps, and gives 0 for a missing field. "
    // 1, 578, 120,  90" yields the edges 1, 578, 121, 668.
    value = int32_t(std::atoi(in.ReadCsvField(&endOfRecord).c_str()));
  }
  return WindowRect{values[0], values[1], values[0] + values[2], values[1] + values[3]};
}

void LoadDefaultWindowRects() {
  std::call_once(g_rectsLoaded, [] {
    for (int i = 0; i < kChildWindowCount; ++i) g_defaultRects[i] = ParseWindowRectText(kDefaultRectTexts[i]);
  });
}

WindowRect GetDefaultWindowRect(int index) {
  LoadDefaultWindowRects();
  if (index < 0 || index >= kChildWindowCount) return {};
  return g_defaultRects[index];
}

bool IsWindowShownByDefault(int index) { return index >= 0 && index < kChildWindowCount && kShownByDefault[index]; }
