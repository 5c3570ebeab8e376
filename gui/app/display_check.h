// Start-up without a display: Qt would end the program with an abort and a hint to
// reinstall it; the emulator says instead in one line how to run it, and exits 1.
#pragma once

// Installed before the QApplication is made; its messages are held back until the
// window system answers, so a machine without a display sees only the one line.
void HoldStartupMessagesUntilDisplayOpens();
// Called once the QApplication stands: the held messages are written out.
void ReleaseStartupMessages();

// The line the emulator prints when no display can be opened.
extern const char kNoDisplayMessage[];
