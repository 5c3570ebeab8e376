// One emulator at a time on a program folder: its projects, record stores, address book,
// mail and settings would be torn by a second one. The emulator takes the program folder's
// lock before its window opens (vm/platform/host_folder_lock.h); a second one is refused
// with a message on standard error that names the holder, and in a dialog where there is a
// screen to show one on (offscreen it ends at once).
#pragma once

// True when this process holds the program folder; false (the refusal shown) otherwise.
bool HoldProgramFolder();
