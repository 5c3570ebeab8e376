/*
 * Connects the application manager, the VM host and the handset device layer to the desktop window
 * and its dialogs. Two static objects answer the manager's and the VM host's calls, while function
 * tables carry the push, event view, settings and device services. Project values are looked up in
 * the current project at each call, and window notices go to the window that exists at that
 * moment, so a missing project gives false or 0 and a missing window drops the notice.
 * InstallAmsGuiServices does all the wiring; what it registers by address is static because it
 * must outlive the call.
 */
#include "ams_gui_services.h"

#include <QApplication>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/manager_display.h"
#include "ui/ime/ime_window.h"
#include "ams/appbase/push_launch.h"
#include "vmhost/host_notices.h"
#include "vmhost/nappvm.h"
#include "device/handset/device_control.h"
#include "device/handset/device_feedback.h"
#include "device/handset/handset_state.h"
#include "device/handset/launcher.h"
#include "device/handset/native_ui_requests.h"
#include "device/handset/telephony.h"
#include "device/handset/voice_recognition.h"
#include "device/svg/svg_dummy_image.h"
#include "gl3d/j3d/lumi3d_binding.h"
#include "gui/dialogs/handset_event_services.h"
#include "gui/dialogs/settings_commands.h"
#include "gui/dialogs/native_device_records.h"
#include "gui/dialogs/voice_recognition.h"
#include "settings/project_data.h"
#include "gui_thread.h"
#include "settings/shift_jis_text.h"
#include "media_device_services.h"
#include "native_ui_request.h"
#include "ui_responders.h"
#include "win_vm_interface.h"

namespace {

class AmsGuiServices : public NAppAmsHostServices {
 public:
  bool chooseJadFile(const std::string& title, const std::string& initialPath, std::string* chosen) override {
    // The dialog writes its answer into this buffer, which also carries the initial path in. At
    // most 259 characters are copied into the 260 zeros, so the text stays terminated and a longer
    // path is cut.
    std::vector<char> file(260, '\0');
    initialPath.copy(file.data(), file.size() - 1);
    NativeFileDialogRecord record;
    // Pairs of a description and a pattern separated by bars, with a double bar closing the list.
    record.filter = "JAD Files (*.jad)|*.jad||";
    record.file = file.data();
    record.fileSize = static_cast<std::uint32_t>(file.size());
    record.title = title.c_str();
    record.flags = 0x381005;
    record.defaultExtension = "jad";
    // An empty file name counts as no choice even after OK. In both cases the caller's string is
    // left as it was.
    if (RequestNativeFileDialog(&record) != 1 || !file[0]) return false;  // 1 OK, 2 cancelled
    *chosen = file.data();
    return true;
  }
  std::string jadDialogInitialPath() override {
    char path[260] = {};
    GetJadDialogInitialPath(path, sizeof path);
    return path;
  }
  void rememberJadFolder(const std::string& folder) override { RememberJadFolder(folder); }
  std::int32_t askSecurityDomain() override {
    return static_cast<std::int32_t>(SendNativeUiRequest(kNativeUiSecurity, 0));
  }
  void showAlert(const std::string& text) override { ShowNativeAlert(text.c_str()); }
  bool askYesNo(const char* title, const char* text) override {
    // Only the Yes button gives true; each other way of closing the box counts as no.
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION, title) == IDYES;
  }
  void notifyAmsState(std::int32_t state) override {
    if (CWinVMInterface* vm = GetVMInterface()) vm->NotifyAmsState(state);
  }
  bool projectLayouts(NAppScreenLayouts* layouts) override {
    CProjectData* project = GetCurrentProject();
    // Without a project the caller's layouts stay untouched, so their values mean something only
    // after a true result.
    if (!project) return false;
    const CHandsetSetting& handset = project->m_handset;
    layouts->normalWidth = handset.m_mainDisplay.m_width;
    layouts->normalHeight = handset.m_mainDisplay.GetScreenHeight();
    layouts->rotatedWidth = handset.m_landscapeDisplay.m_width;
    layouts->rotatedHeight = handset.m_landscapeDisplay.GetScreenHeight();
    // Any rotation other than 0 counts as rotated, whatever its direction.
    layouts->rotated = handset.m_displayStatus.m_rotation != 0;
    layouts->applicationHeight = handset.m_mainDisplay.m_height;
    layouts->fullHeight = handset.m_mainDisplay.m_fullScreenHeight;
    return true;
  }
  std::int32_t javaHeapKb() override {
    CProjectData* project = GetCurrentProject();
    // 0 stands for no open project, as in the other two size queries of this class.
    return project ? project->m_handset.m_javaVm.m_heapSizeKb : 0;
  }
  std::int32_t maxJarKb() override {
    CProjectData* project = GetCurrentProject();
    return project ? project->m_handset.m_javaVm.m_jarSizeLimitKb : 0;
  }
  bool projectFonts(GfxFontSetting fonts[4]) override {
    CProjectData* project = GetCurrentProject();
    // The four settings are filled only when a project is open; on false they keep what the caller
    // put there.
    if (!project) return false;
    ProjectFontSettings(project->m_handset.m_useFont, fonts);
    return true;
  }
  std::int32_t maxRecordStoreKb() override {
    CProjectData* project = GetCurrentProject();
    return project ? project->m_handset.m_javaVm.m_recordStoreLimitKb : 0;
  }
  bool projectDataFolders(std::string* storage, std::string* card) override {
    CProjectData* project = GetCurrentProject();
    if (!project) return false;
    *storage = project->GetPath(kPathHandsetStorage);
    *card = project->GetPath(kPathMemoryCard);
    return true;
  }
  bool projectStorage(bool* externalSupported, std::int32_t* cardState, std::int32_t* handsetFree,
                      std::int32_t* cardFree) override {
    // All four outputs are written together or, without a project, not at all.
    CProjectData* project = GetCurrentProject();
    if (!project) return false;
    const StorageInfo& storage = project->m_handset.m_storage;
    *externalSupported = storage.m_externalSupported != 0;
    *cardState = storage.m_cardWriteAttribute + 1;  // the write attribute's index, counted from 1
    *handsetFree = storage.m_handsetFreeSize;
    *cardFree = storage.m_cardFreeSize;
    return true;
  }
};

AmsGuiServices services;

}  // namespace

void ProjectFontSettings(const UseFont& fonts, GfxFontSetting out[4]) {
  // Fills one setting per project font, so kCount must not exceed the four entries of the output.
  for (int i = 0; i < UseFont::kCount; ++i) {
    const WinFontRec& font = fonts.m_fonts[i];
    // The project stores face names in Shift-JIS and the font engine's settings take UTF-8. If the
    // conversion fails, the face already set for the same slot is kept, while size, pitch and
    // character set still come from the project.
    std::optional<std::string> face = ShiftJisToUtf8(font.m_faceName);
    out[i].face = face ? *face : GfxFontGetSetting(i).face;
    // A crafted project can hold any size; no text is taller than the largest LCD (1024).
    out[i].size = std::clamp(font.m_size, 1, 1024);
    out[i].pitch = font.m_pitchAndFamily;
    out[i].charSet = font.m_charSet;
  }
}

namespace {

// The push and history views' record, copied into the manager's (which also has a class).
NAppPushEventRecord viewRecord{};

// Fills the manager's one shared record and returns its address, so the next call overwrites the
// result. Only name and vendor are set; the class is left for the caller to find.
NAppPushEvent* managerRecordFrom(const NAppPushEventRecord* record) {
  NAppPushEvent* event = NAppPushGetEventRecord();
  auto copy = [](char* to, std::uint32_t* length, const char* from, std::int32_t n) {
    // A negative length becomes 0 and one of 300 becomes 255, so a bad length cannot make the copy
    // run away. The text is counted, not terminated: bytes after the stored length keep their old
    // content.
    std::size_t count = static_cast<std::size_t>(std::clamp(n, 0, 255));
    std::memcpy(to, from, count);
    *length = static_cast<std::uint32_t>(count);
  };
  copy(event->name, &event->nameLength, record->name, record->nameLength);
  copy(event->vendor, &event->vendorLength, record->vendor, record->vendorLength);
  return event;
}

void installPushLaunchServices() {
  PushLaunchServices& s = GetPushLaunchServices();
  s.getEventRecord = []() -> NAppPushEventRecord* {
    // Each request clears the same record and returns the same address, so what a view filled in
    // earlier is lost.
    viewRecord = NAppPushEventRecord{};
    return &viewRecord;
  };
  s.isApplicationInstalled = [](NAppPushEventRecord* record) {
    // A null record gives -2 without reaching the manager.
    return record ? NAppIsApplicationInstalled(managerRecordFrom(record)) : -2;
  };
  s.checkApplication = [] {
    // This service takes no argument: it checks what the view wrote into the record it got from
    // getEventRecord. That has to be copied to the manager first, because the manager's check is
    // given no record either.
    managerRecordFrom(&viewRecord);
    return NAppPushCheckApplication();
  };
  s.postEvent = [](NAppPushEventRecord* record) {
    if (!record) return;
    // A copy of the shared record is taken, so the class found by the next call goes into this
    // event alone. The lookup must come before the post, which passes the completed event on.
    NAppPushEvent event = *managerRecordFrom(record);
    NAppAmsCheckInstalled(&event);  // its first MIDlet's class
    NAppPushPostEvent(&event);
  };
}

}  // namespace

namespace {

// The VM's state and the running application's kind reach the window (its status bar
// and the Application menu's Suspend, Resume and Stop follow them).
class VmHostGuiServices : public quor::NAppHostServicesInterface {
 public:
  void setVmState(std::int32_t state) override {
    // The window is looked up at each notice instead of being remembered, so these services can be
    // installed before it exists.
    if (CWinVMInterface* vm = GetVMInterface()) vm->SetVmState(state);
  }
  void onAppStateChanged(std::int32_t kind) override {
    if (CWinVMInterface* vm = GetVMInterface()) vm->OnAppStateChanged(kind);
  }
  void stopVibration() override { quor::RkDisplayStopVibration(); }
  void stopBacklightFlash() override { quor::RkDisplayStopBacklightFlash(); }
  std::int32_t platformRequest(const std::uint16_t* url, std::int32_t length) override {
    return quor::RkPlatformRequest(url, length);
  }
};
VmHostGuiServices vmHostServices;

// Gives the device layer a function of the type its sender hook takes; code and value pass through
// unchanged and the request's result is returned.
std::intptr_t sendToMainFrame(std::uint32_t code, std::intptr_t value) { return SendNativeUiRequest(code, value); }

// The LCD window dims with the backlight off and its frame shakes while the vibrator runs.
const quor::DevFeedbackSink kWindowFeedback = {
    [](bool on) {
      // The sink's functions are matched by position: backlight first, vibration second.
      if (CWinVMInterface* vm = GetVMInterface()) vm->SetBacklight(on ? 1 : 0);
    },
    [](bool on) {
      if (CWinVMInterface* vm = GetVMInterface()) vm->SetVibration(on ? 1 : 0);
    },
};

// The handset's voice recognition is the window's recognition dialog.
const quor::DevVoiceRecogBackend kWindowVoiceRecognition = {
    &VoiceRecogSetLanguage, &VoiceRecogStart,           &VoiceRecogStop,
    &VoiceRecogAbort,       &VoiceRecogGetCandidateWord, &VoiceRecogGetCandidateScore,
};

// The event view and the status sheet act on the handset device layer.
void installHandsetDeviceServices() {
  // The sender, the recognition backend and the feedback sink are handed over by address, which is
  // why they have to be functions or objects with static lifetime.
  quor::DevUiSetSender(&sendToMainFrame);
  quor::DevVoiceRecogSetBackend(&kWindowVoiceRecognition);
  quor::DevFeedbackSetSink(&kWindowFeedback);
  quor::DevSetCtrlKeyQuery([] { return CWinVMInterface::IsPcCtrlKeyHeld(); });
  InstallMediaDeviceServices();
  // The alert sounds are the desktop's beep, given on the GUI thread.
  quor::DevSetBeepPlayer([](std::int32_t) {
    // The beep is queued, so the player reports true at once, without waiting for the sound.
    PostToGuiThread([] { QApplication::beep(); });
    return true;
  });
  // The table is shared and filled in two steps: the device entries here, then the layout,
  // input-method and application kind entries in InstallAmsGuiServices.
  EventViewServices& events = GetEventViewServices();
  events.triggerEvent = [](char code) { quor::PhoneDeviceTriggerEvent(code); };
  events.setNewArrivalCall = [](bool on) { quor::DevSetNewArrivalCall(on); };
  events.setNewArrivalMail = [](bool on) { quor::DevSetNewArrivalMail(on); };
  // The device layer's states reach the view as plain int, so the view must use the same
  // numbering.
  events.newArrivalState = [] { return static_cast<int>(quor::DevGetNewArrivalState()); };
  events.foldState = [] { return static_cast<int>(quor::DevGetFoldState()); };
  events.memoryCardState = [] { return static_cast<int>(quor::DevMemoryCardGetState()); };
  events.memoryCardChangeByUser = [] { quor::DevMemoryCardChangeByUser(); };
  events.speakerState = [] { return static_cast<int>(quor::DevGetSpeakerState()); };
  // The handset sheet tells the user a changed 3D engine takes effect at the next start.
  GetSettingsDeviceServices().loaded3dGeneration = [] { return static_cast<int>(Lumi3DBinding::generation()); };
  GetSettingsDeviceServices().setBatteryAndSignal = [](int battery, int signal) {
    quor::DevSetBatteryLevel(battery);
    quor::DevSetFieldIntensity(signal);
  };
  // SVG data with error value 7 leaves the outcome of its decode to the developer.
  SvgSetDeveloperQuestion([](const char* caption, const char* text) {
    // The pressed button's id is passed on as it is: IDYES, IDNO or IDCANCEL.
    return static_cast<std::int32_t>(AfxMessageBox(text, MB_YESNOCANCEL, caption));
  });
}

}  // namespace

// Must run before the manager, the VM host or the views use these services, since each hook gets
// its target here.
void InstallAmsGuiServices() {
  installHandsetDeviceServices();
  NAppSetAmsHostServices(&services);
  quor::SetNAppHostServices(&vmHostServices);
  // The status bar names the running suite beside its state.
  CWinVMInterface::SetSuiteNameProvider([] {
    const char *name = nullptr, *vendor = nullptr;
    // A non-zero result or a null name gives an empty string. The vendor is requested because the
    // call returns both, but it is not used. The name is copied, so the window holds no pointer
    // into the VM's data.
    return quor::NAppVmGetSuiteNameAndVendor(&name, &vendor) == 0 && name ? std::string(name) : std::string();
  });
  installPushLaunchServices();
  // The event view's rotation command: the layout the next rotation asks for, and an open
  // input-method window laid out again for the turned LCD window.
  EventViewServices& events = GetEventViewServices();
  // Records only which layout is wanted; the window is not turned here.
  events.setWantedLayout = [](int rotated) { NAppDisplaySetWantedLayout(rotated); };
  events.imeUpdateClientRect = [] { ImeWindowUpdateClientRect(); };
  // The running application's kind chooses which mail kind the event view shows.
  events.applicationKind = [] { return static_cast<int>(quor::NAppGetApplicationKind()); };
}
