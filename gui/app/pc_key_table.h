// The PC keys that stand for handset keys: one table behind the LCD window's key mapping
// (MapPcKeyToHandsetKey), the keypad window's tooltips and the README's table of keys,
// whose rows are kPcKeyRows as they stand here.
#pragma once

#include <string>

struct PcKeyRow {
  const char* pcKeys;      // the keys, as the README's table names them
  const char* handsetKey;  // what they are on the handset
};

inline constexpr PcKeyRow kPcKeyRows[] = {
    {"F2, F3", "left and right soft key"},
    {"Return", "select"},
    {"arrow keys", "up, down, left, right"},
    {"Home, Page Up, End, Page Down", "two arrows at once: up and left, up and right, down and left, down and right"},
    {"0 to 9 (either row)", "digits"},
    {"`*` on the numeric pad", "`*`"},
    {"`/` or `-` on the numeric pad", "`#`"},
    {"F4, Backspace", "clear (the keypad's MENU)"},
    {"A", "send (the keypad's CLR)"},
    {"Pause, F6", "the end key; in standby, power (the keypad's POWER)"},
    {"F11, F12", "the application keys (the keypad's F1 and F2)"},
    {"Delete, F10, F13 to F24",
     "keys that the application reads as the codes 112 (Delete), 121 and 124 to 135 (F10, F13 to F24)"},
    {"B, D, G to L, N, R, T to V, X to Z", "letter keys: the application reads the letter's code (B is 66)"},
    {"F, M, O", "none: they are the event window's shortcuts (flip, memory card, speaker)"},
    {"F5", "suspend; once the application is suspended, the アプリ menu's resume (Ctrl+F5 suspends, Shift+F5 ends it)"},
    {"F9", "kill: the running application ends at once"},
    {"F1", "none: it opens the help"},
};

struct PcKey {
  const char* name;  // as the keypad window's tooltips name it
  int pc;            // its virtual-key code
  int handset;       // the handset key it sends from the LCD window; -1 for none
  int keypad;        // the keypad button it stands for; -1 for none
  int row;           // its row in kPcKeyRows
};

inline constexpr PcKey kPcKeys[] = {
    {"F2", 113, 113, 113, 0},
    {"F3", 114, 114, 114, 0},
    {"Return", 13, 13, 13, 1},
    {"Up", 38, 38, 38, 2},
    {"Down", 40, 40, 40, 2},
    {"Left", 37, 37, 37, 2},
    {"Right", 39, 39, 39, 2},
    {"Home", 36, 42, 42, 3},
    {"Page Up", 33, 41, 41, 3},
    {"End", 35, 44, 44, 3},
    {"Page Down", 34, 43, 43, 3},
    {"0", 48, 96, 96, 4}, {"1", 49, 97, 97, 4}, {"2", 50, 98, 98, 4}, {"3", 51, 99, 99, 4},
    {"4", 52, 100, 100, 4}, {"5", 53, 101, 101, 4}, {"6", 54, 102, 102, 4}, {"7", 55, 103, 103, 4},
    {"8", 56, 104, 104, 4}, {"9", 57, 105, 105, 4},
    {"pad 0", 96, 96, 96, 4}, {"pad 1", 97, 97, 97, 4}, {"pad 2", 98, 98, 98, 4}, {"pad 3", 99, 99, 99, 4},
    {"pad 4", 100, 100, 100, 4}, {"pad 5", 101, 101, 101, 4}, {"pad 6", 102, 102, 102, 4},
    {"pad 7", 103, 103, 103, 4}, {"pad 8", 104, 104, 104, 4}, {"pad 9", 105, 105, 105, 4},
    {"pad *", 106, 106, 106, 5},
    {"pad /", 111, 95, 95, 6},
    {"pad -", 109, 95, 95, 6},
    {"F4", 115, 115, 115, 7},
    {"Backspace", 8, 8, 115, 7},
    {"A", 'A', 'A', 137, 8},
    {"Pause", 19, 19, 19, 9},
    {"F6", 117, -1, 19, 9},  // the menu's power key, and the keypad window's own
    {"F11", 122, 122, 122, 10},
    {"F12", 123, 123, 123, 10},
    {"Delete", 46, 112, -1, 11},
    {"F10", 121, 121, -1, 11}, {"F13", 124, 124, -1, 11}, {"F14", 125, 125, -1, 11},
    {"F15", 126, 126, -1, 11}, {"F16", 127, 127, -1, 11}, {"F17", 128, 128, -1, 11}, {"F18", 129, 129, -1, 11},
    {"F19", 130, 130, -1, 11}, {"F20", 131, 131, -1, 11}, {"F21", 132, 132, -1, 11}, {"F22", 133, 133, -1, 11},
    {"F23", 134, 134, -1, 11}, {"F24", 135, 135, -1, 11},
    {"B", 'B', 'B', -1, 12}, {"D", 'D', 'D', -1, 12}, {"G", 'G', 'G', -1, 12}, {"H", 'H', 'H', -1, 12},
    {"I", 'I', 'I', -1, 12}, {"J", 'J', 'J', -1, 12}, {"K", 'K', 'K', -1, 12}, {"L", 'L', 'L', -1, 12},
    {"N", 'N', 'N', -1, 12}, {"R", 'R', 'R', -1, 12}, {"T", 'T', 'T', -1, 12}, {"U", 'U', 'U', -1, 12},
    {"V", 'V', 'V', -1, 12}, {"X", 'X', 'X', -1, 12}, {"Y", 'Y', 'Y', -1, 12}, {"Z", 'Z', 'Z', -1, 12},
    // The LCD window sends these on; the handset never gets them (CWinVMInterface::KeyEvent).
    {"F", 'F', 'F', -1, 13}, {"M", 'M', 'M', -1, 13}, {"O", 'O', 'O', -1, 13},
    // The アプリ menu's resume takes F5 while it is enabled, and the help takes F1 always.
    {"F5", 116, 116, -1, 14},
    {"F9", 120, 120, -1, 15},
    {"F1", 112, 112, -1, 16},
};

// The PC keys that stand for a keypad button, for its tooltip ("F4, Backspace"); empty
// when none does.
std::string PcKeysOfKeypadButton(int code);
