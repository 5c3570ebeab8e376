// What the application manager asks of the emulator around the handset: the JAD file
// dialog, the protection-domain question, the manager's state for the GUI, and the open
// project's screen, heap and font settings. The GUI installs its side with
// NAppSetAmsHostServices; the stand-in (tests, tools) answers without a window.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/font/gfx_font.h"

struct NAppScreenLayouts {
  std::int32_t normalWidth = 240, normalHeight = 320;
  std::int32_t rotatedWidth = 320, rotatedHeight = 240;
  std::int32_t rotated = 0;
  std::int32_t applicationHeight = 320;  // SettingsGetScreenHeight
  std::int32_t fullHeight = 320;         // SettingsGetScreenFullHeight
};

class NAppAmsHostServices {
 public:
  virtual ~NAppAmsHostServices() = default;
  // The GTFL file-open request: true with the chosen host path, false when cancelled.
  virtual bool chooseJadFile(const std::string& title, const std::string& initialPath, std::string* chosen) {
    return false;
  }
  // GetJadDialogInitialPath / RememberJadFolder of the GUI.
  virtual std::string jadDialogInitialPath() { return std::string(); }
  virtual void rememberJadFolder(const std::string& folder) {}
  // The SEQR request's answer: 1 untrusted, 2 trusted third party, 3 operator domain.
  virtual std::int32_t askSecurityDomain() { return 1; }
  // ShowNativeAlert: a message box of the emulator's window.
  virtual void showAlert(const std::string& text) {}
  // A modal yes/no question with the question icon; the stand-in answers no.
  virtual bool askYesNo(const char* title, const char* text) { return false; }
  // CWinVMInterface::NotifyAmsState.
  virtual void notifyAmsState(std::int32_t state) {}
  // The open project's screen sizes; false without a project.
  virtual bool projectLayouts(NAppScreenLayouts* layouts) { return false; }
  // The project's Java heap in KB; 0 without a project.
  virtual std::int32_t javaHeapKb() { return 0; }
  // The project's archive size limit in KB (0: none set).
  virtual std::int32_t maxJarKb() { return 0; }
  // The project's four configured fonts (large, medium, small, project font) with UTF-8
  // face names; false without a project (the font engine keeps its defaults).
  virtual bool projectFonts(GfxFontSetting fonts[4]) { return false; }
  // The project's record-store size limit in KB (0: none set).
  virtual std::int32_t maxRecordStoreKb() { return 0; }
  // The project's host folders of the handset storage and the memory card (UTF-8);
  // false without a project.
  virtual bool projectDataFolders(std::string* storage, std::string* card) { return false; }
  // The project's storage settings: whether a memory card is supported, its state (1
  // writable, 2 write-protected, 3 not writable) and the free sizes in bytes of the
  // handset storage and the card; false without a project.
  virtual bool projectStorage(bool* externalSupported, std::int32_t* cardState, std::int32_t* handsetFree,
                              std::int32_t* cardFree) {
    return false;
  }
};

void NAppSetAmsHostServices(NAppAmsHostServices* services);  // null: the stand-in
NAppAmsHostServices& NAppAmsHost();
