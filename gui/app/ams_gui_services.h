// The emulator's side of the application manager's host services: the JAD file
// dialog (GTFL), the protection-domain question (SEQR), the manager's state broadcast
// and the open project's screen, heap, archive and font settings.
#pragma once

#include "graphics/font/gfx_font.h"

class UseFont;

void InstallAmsGuiServices();

// The font page's four entries for the font engine: Shift_JIS face names become UTF-8
// (a name that is not valid Shift_JIS keeps the face the engine has for that entry).
void ProjectFontSettings(const UseFont& fonts, GfxFontSetting out[4]);
