// The input-method window of the emulator: a child of the main LCD window laid over the
// emulated screen, holding the edit control (a password line for password entries) and
// the phone-number pick list. Ctrl released confirms (unless it made a chord such as
// Ctrl+End), Escape cancels; function keys go on to the main window, so that F6 and the
// other accelerators still work while typing, and every other key ends in the window.
#pragma once

#include "ui/ime/ime_window.h"

// Installs the window for the handset's text entry (once; the widgets are made on the
// GUI thread at the first entry, inside the LCD window of that moment).
void InstallImeWindowView();
