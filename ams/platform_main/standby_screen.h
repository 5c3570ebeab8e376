// The stand-in manager's screen: a title and up to three status lines in a small
// built-in font, drawn into the main LCD frame the GUI hands out and repainted at once.
// Nothing happens while the GUI has no frame (headless runs).
#pragma once

#include <string>

// Letters are shown in upper case; characters without a glyph show as blanks.
void DrawStandbyScreen(const std::string& first, const std::string& second, const std::string& third);

// Background and text colours (RGB555), for tests of the drawn frame.
constexpr unsigned short kStandbyBackground = 0x7FFF;
constexpr unsigned short kStandbyTitleBand = 0x0015;
constexpr unsigned short kStandbyText = 0x0000;
