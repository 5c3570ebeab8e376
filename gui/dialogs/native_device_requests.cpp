// The native-UI request handlers: for each code, what the record holds, which dialog
// answers it and what is written back. They run on the GUI thread while the sender
// waits.
#include <QString>

#include <algorithm>
#include <cstring>

#include "dialog_strings.h"
#include "emulator_app.h"
#include "main_frame.h"
#include "native_device_dialogs.h"
#include "native_device_records.h"
#include "project_data.h"
#include "ui_responders.h"
#include "vm/platform/vm_word.h"
#include "voice_recognition.h"

namespace {

// An LPARAM carries the pointer as it stands, so zero stays null here and each handler has to
// decide for itself what a missing record means.
template <typename T>
T* RecordOf(LPARAM record) {
  return reinterpret_cast<T*>(record);
}

// Pointers inside a record are 32-bit words and go through fromVmWord, unlike the LPARAM itself.
// Zero is not caught here: callers test the word first, as FileView does, or use TextOrEmpty.
const char* TextAt(std::uint32_t word) { return quor::fromVmWord<const char>(word); }
std::string TextOrEmpty(std::uint32_t word) { return word ? std::string(TextAt(word)) : std::string(); }

// Copies a text into a caller's buffer of `size` bytes, cut and terminated.
void CopyBounded(const std::string& text, char* buffer, std::size_t size) {
  // A zero size has to leave here, because size - 1 below would wrap round to a huge count.
  if (!buffer || size == 0) return;
  // One byte is kept for the terminator: a 10-byte text for an 8-byte buffer gives 7 bytes and a
  // NUL. The cut counts bytes, not characters.
  std::size_t count = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

// Without an application object the dialogs get no parent.
QWidget* Owner() {
  CEmulatorApp* app = GetEmulatorApp();
  return app ? app->GetMainFrame() : nullptr;
}

// The order of a result table has to match the order of the choices in its dialog. With the table
// in Barcode, choice 2 gives -210, while -1 or 6 lies outside and gives `otherwise`. The sign is
// tested before the cast, which would turn -1 into a huge index.
template <std::size_t N>
LRESULT ResultOf(const std::int32_t (&results)[N], std::int32_t choice, LRESULT otherwise) {
  return choice >= 0 && static_cast<std::size_t>(choice) < N ? results[choice] : otherwise;
}

// The bits are copied, not converted: converting the number 0xFFFFFFFF would give about 4.29e9, an
// ordinary value, while the pattern itself is a NaN.
float NotGiven() {
  float value;
  std::memcpy(&value, &kNotGivenBits, sizeof value);
  return value;
}

LRESULT Barcode(LPARAM lParam) {
  auto* record = RecordOf<BarcodeRecord>(lParam);
  if (!record) return -1;  // nothing to answer into
  CBarcodeDlg dialog(Owner());
  if (dialog.DoModal() != IDOK) return -1;
  static const std::int32_t kResults[] = {0, -1, -210, -211, -4, -99};
  // Entry 0 is not reached through this line; it keeps the other indexes in step with the buttons.
  // The record is written for choice 0 alone and otherwise stays as the sender left it.
  if (dialog.m_choice != 0) return ResultOf(kResults, dialog.m_choice, -99);
  record->status = 1;
  record->dataType = record->mode == 1 ? 1 : 2;
  CopyBounded(dialog.m_text, record->data, sizeof record->data);
  record->length = static_cast<std::int32_t>(dialog.m_text.size());
  return 0;
}

// The LPARAM is the URL text itself, not a record. The answer is 0 however the dialog was closed,
// and the two codes that come here differ only in their template.
LRESULT UrlRequest(LPARAM lParam, int templateId) {
  CUrlRequestDlg dialog(Owner(), templateId);
  if (lParam) dialog.m_url = reinterpret_cast<const char*>(lParam);
  dialog.DoModal();
  return 0;
}

LRESULT Camera(LPARAM lParam) {
  auto* record = RecordOf<CameraRecord>(lParam);
  if (!record) return -1;  // nothing to answer into
  CCameraDlg dialog(Owner());
  dialog.m_imageSize = record->cameraKind;
  dialog.m_quality = record->quality;
  dialog.m_format = record->format;
  dialog.m_frameName = TextOrEmpty(record->caption);
  if (dialog.DoModal() != IDOK) return -1;
  static const std::int32_t kResults[] = {0, -201, -202, -203, -204, -205, -4, -99};
  // Only a successful shot returns a path. A negative bufferSize becomes 0, for which CopyBounded
  // writes nothing; cast directly, -1 would become the largest size_t and lift the limit.
  if (dialog.m_choice == 0)
    CopyBounded(dialog.m_path, quor::fromVmWord<char>(record->fileName),
                static_cast<std::size_t>(std::max(record->bufferSize, 0)));
  return ResultOf(kResults, dialog.m_choice, -99);
}

LRESULT VideoCamera(LPARAM lParam) {
  auto* record = RecordOf<VideoRecord>(lParam);
  if (!record) return -1;  // nothing to answer into
  CVideoCameraDlg dialog(Owner());
  // The input word refers to two ints, image size and then mode. If it is null, both fields keep
  // their initial 0.
  if (const auto* parameters = quor::fromVmWord<const std::int32_t>(record->input)) {
    dialog.m_imageSize = parameters[0];
    dialog.m_mode = parameters[1];
  }
  if (dialog.DoModal() != IDOK) return -1;
  static const std::int32_t kResults[] = {0, -4, -99};
  if (dialog.m_choice == 0)
    CopyBounded(dialog.m_path, quor::fromVmWord<char>(record->fileName),
                static_cast<std::size_t>(std::max(record->bufferSize, 0)));
  return ResultOf(kResults, dialog.m_choice, -99);
}

// The LPARAM is the number's text itself; null opens the dialog with an empty number. Closing it
// without OK gives the same -1 as choice 1.
LRESULT VoiceCall(LPARAM lParam) {
  CVoiceCallDlg dialog(Owner());
  if (lParam) dialog.m_number = reinterpret_cast<const char*>(lParam);
  if (dialog.DoModal() != IDOK) return -1;
  static const std::int32_t kResults[] = {0, -1, -301, -302, -303, -304, -4, -99};
  return ResultOf(kResults, dialog.m_choice, -99);
}

// `playback` picks the dialog class, and `name` is shown only for data in memory.
struct ViewerType {
  const char* extension;
  const char* name;
  bool playback;
};

// Extensions stand in lower case with their dot, because FileView lowers the ending of the name
// before comparing. An entry in any other form would not match.
constexpr ViewerType kViewerTypes[] = {
    {".3gp", "FILE_TYPE_MPEG4", true},       {".mp4", "FILE_TYPE_MP4", true},   {".svg", "FILE_TYPE_SVG", true},
    {".svgz", "FILE_TYPE_SVG", true},        {".swf", "FILE_TYPE_SWF", true},   {".amr", "FILE_TYPE_AMR", true},
    {".mp3", "FILE_TYPE_MP3", true},         {".xls", "FILE_TYPE_EXCEL", false}, {".pdf", "FILE_TYPE_PDF", false},
    {".ppt", "FILE_TYPE_POWERPOINT", false}, {".doc", "FILE_TYPE_WORD", false},
};

LRESULT FileView(LPARAM lParam) {
  auto* record = RecordOf<FileViewRecord>(lParam);
  if (!record || !record->fileName) return -4;
  std::string name = TextAt(record->fileName);
  std::size_t dot = name.rfind('.');
  // A name of four bytes or fewer, such as ".mp3", is refused like an unknown type; "a.mp3" is the
  // shortest form that passes for that type.
  if (name.size() <= 4 || dot == std::string::npos) return -102;
  // The last dot counts and case does not: "A.B.MP3" gives ".mp3".
  QString extension = QString::fromLatin1(name.substr(dot).c_str()).toLower();
  const ViewerType* type = nullptr;
  for (const ViewerType& t : kViewerTypes)
    if (extension == t.extension) type = &t;
  if (!type) return -102;
  // For data in memory the name serves only to find the type, and the dialog shows the type name
  // with the size in bytes instead of a path.
  QString text = record->mode == 3 ? QString::asprintf("%s( %d バイト) ", type->name, record->dataSize) : SjisToQString(name);
  // Taking the base class lets one lambda serve both dialogs. The result of DoModal is dropped, so
  // a known type is answered with 0 however the dialog closes.
  auto show = [&](CFileViewDlg& dialog) {
    dialog.m_mode = record->mode;
    dialog.m_text = text.toStdString();
    dialog.DoModal();
  };
  if (type->playback) {
    CNativePlaybackDlg dialog(Owner());
    show(dialog);
  } else {
    CDocumentViewerDlg dialog(Owner());
    show(dialog);
  }
  return 0;
}

LRESULT Import(LPARAM) {
  CImportDlg dialog(Owner());
  return dialog.DoModal() == IDOK ? dialog.m_result : -1;
}

// The one infrared dialog that may be open, for the abort request.
CIrRemoconDlg* g_infraredDialog = nullptr;

LRESULT RemoteControl(LPARAM lParam) {
  // A second request while a dialog is open is refused, so the global pointer keeps naming the
  // dialog that is running.
  if (g_infraredDialog) return -99;
  auto* record = RecordOf<InfraredRecord>(lParam);
  auto* dialog = new (std::nothrow) CIrRemoconDlg(Owner());
  if (!dialog) return -99;
  dialog->m_entries = record ? quor::fromVmWord<const InfraredEntry>(record->entries) : nullptr;
  dialog->m_count = record ? record->count : 0;
  // Set before DoModal, because an abort request is handled while the modal loop is running and
  // finds the dialog through this pointer.
  g_infraredDialog = dialog;
  dialog->DoModal();
  // Only 0 and -1 pass through. The initial -99 and any other value are answered with -99.
  LRESULT result = dialog->m_result == 0 || dialog->m_result == -1 ? dialog->m_result : -99;
  // Cleared before the delete, so that a later abort gets -99 and does not reach a destroyed
  // dialog.
  g_infraredDialog = nullptr;
  delete dialog;
  return result;
}

// This only asks the dialog to end; RemoteControl, still inside DoModal, then returns its own
// result and deletes it.
LRESULT RemoteControlAbort(LPARAM) {
  if (!g_infraredDialog) return -99;
  g_infraredDialog->CommandAbort();
  return 0;
}

LRESULT Transition(LPARAM lParam) {
  static const char* const kTargets[] = {"Fメニュー画面へ", "コルヴァンライヴ！メニュー画面へ", "メールメニュー画面に", "ウェブ画面へ"};
  // The LPARAM is a number from 1 to 4 here, not a pointer, and 1 selects entry 0 of the table.
  if (lParam < 1 || lParam > 4) return -1;
  AfxMessageBox(QString::asprintf("%s遷移します。", kTargets[lParam - 1]).toStdString(), MB_OK, "機能遷移");
  return 0;
}

LRESULT MailRemainder(LPARAM lParam) {
  auto* record = RecordOf<MailRemainderRecord>(lParam);
  if (!record) return -1;  // nothing to answer into
  CMailRemainderDlg dialog(Owner());
  dialog.m_resourceId = record->resourceId;
  dialog.m_elementId = record->elementId;
  if (dialog.DoModal() != IDOK) return -1;  // Escape or close: not sent
  return dialog.m_choice == 0 ? 0 : -1;
}

LRESULT MailSend(LPARAM lParam) {
  auto* record = RecordOf<MailSendRecord>(lParam);
  if (!record) return -1;  // nothing to answer into
  CMailSendDlg dialog(Owner());
  dialog.m_subject = TextOrEmpty(record->subject);
  dialog.m_destination = TextOrEmpty(record->destination);
  if (dialog.DoModal() != IDOK) return -1;  // Escape or close: not sent
  static const std::int32_t kResults[] = {0, -1, -2, -4};
  return ResultOf(kResults, dialog.m_choice, -4);
}

// No dialog is shown. With LPARAM 0 the answer is the project's card write attribute plus 1, so it
// cannot be mistaken for the 0 of a removed card when the attribute is 0; without a project it is
// 1.
LRESULT MemoryCard(LPARAM lParam) {
  if (lParam != 0) return 0;  // the card is taken out
  CProjectData* project = GetCurrentProject();
  return (project ? project->m_handset.m_storage.m_cardWriteAttribute : 0) + 1;
}

// The LPARAM is the flag set itself. With 4 bits the mask is 15, so 0x1F comes in as 0x0F. A
// masked result is never negative for the widths used, which keeps -1 free for a closed dialog.
template <typename Dialog>
LRESULT Flags(LPARAM lParam, int bits) {
  Dialog dialog(Owner());
  dialog.m_flags = static_cast<std::int32_t>(lParam) & ((1 << bits) - 1);
  if (dialog.DoModal() != IDOK) return -1;
  return dialog.m_flags & ((1 << bits) - 1);
}

LRESULT TextInput(LPARAM lParam) {
  auto* record = RecordOf<TextInputRecord>(lParam);
  if (!record || !record->output) return -1;
  CFepDlg dialog(Owner());
  dialog.m_style = record->style;
  dialog.m_mode = record->mode;
  dialog.m_maxLength = record->maxLength;
  dialog.m_descriptionMask = record->descriptionMask;
  dialog.m_text = TextOrEmpty(record->initialText);
  if (dialog.DoModal() != IDOK) return -1;
  // The limit is the smaller of the caller's buffer and the text with its terminator. "abc" needs
  // 4 bytes: an outputSize of 10 gives size 4 and the whole text, an outputSize of 3 gives "ab",
  // and 0 or less writes nothing.
  std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(std::max(record->outputSize, 0)), dialog.m_text.size() + 1);
  CopyBounded(dialog.m_text, quor::fromVmWord<char>(record->output), size);
  return 0;
}

LRESULT TvLaunch(LPARAM lParam) {
  auto* record = RecordOf<TvLaunchRecord>(lParam);
  CTvLaunchDlg dialog(Owner());
  // A missing record is allowed here: the dialog opens with zeros, and nothing has to be written
  // back.
  if (record) {
    dialog.m_channelKind = record->channelKind;
    dialog.m_channel = record->channel;
  }
  if (dialog.DoModal() != IDOK) return -4;
  return dialog.m_choice == 0 ? 0 : -4;
}

LRESULT TvState(LPARAM) {
  CTvStateDlg dialog(Owner());
  if (dialog.DoModal() != IDOK) return -99;
  static const std::int32_t kResults[] = {0, -2, -3, -99};
  return ResultOf(kResults, dialog.m_choice, -99);
}

// The open project takes the record the dialog confirmed (it may have closed meanwhile).
template <typename Record>
void StoreInOpenProject(Record CStatusSetting::*member, const Record& value) {
  // The project is looked up again here because the modal loop ran since the handler first read
  // it; a pointer kept from before could be stale. Without a project the sender still gets its
  // answer.
  if (CProjectData* project = GetCurrentProject()) {
    project->m_status.*member = value;
    project->SetModified(true);
  }
}

LRESULT DevicePosition(LPARAM lParam) {
  auto* record = RecordOf<DevicePositionRecord>(lParam);
  if (!record) return -99;  // nothing to answer into
  CProjectData* project = GetCurrentProject();
  // The dialog works on a local copy, so closing it or choosing a failure changes neither the
  // project nor the record.
  LocationStatus copy = project ? project->m_status.m_location : LocationStatus();
  CDevicePositionDlg dialog(Owner());
  dialog.m_location = &copy;
  if (dialog.DoModal() != IDOK) return -1;
  // Both steps are needed for success: OK closes the dialog, and choice 0 reports a position. OK
  // with another choice gives -99, closing without OK gives -1.
  if (dialog.m_choice != 0) return -99;
  record->latitude = copy.m_latitude;
  record->longitude = copy.m_longitude;
  CopyBounded(copy.m_positionText, record->text, sizeof record->text);
  record->reportDelay = copy.m_reportDelay;
  StoreInOpenProject(&CStatusSetting::m_location, copy);
  return 0;
}

LRESULT Orientation(LPARAM lParam) {
  auto* record = RecordOf<OrientationRecord>(lParam);
  if (!record) return -99;  // nothing to answer into
  CProjectData* project = GetCurrentProject();
  Jsr179Compass compass = project ? project->m_status.m_compass : Jsr179Compass();
  CCompassDlg dialog(Owner());
  dialog.SetTarget(&compass);
  if (dialog.DoModal() != IDOK) return -1;
  if (dialog.m_choice != 0) return -99;
  record->kind = compass.m_azimuthKind;
  record->azimuth = compass.m_azimuth;
  // Pitch and roll may be missing and are then sent as the all-ones pattern; the azimuth has no
  // such flag and is sent as it is.
  record->pitch = compass.m_pitchValid ? compass.m_pitch : NotGiven();
  record->roll = compass.m_rollValid ? compass.m_roll : NotGiven();
  StoreInOpenProject(&CStatusSetting::m_compass, compass);
  return 0;
}

LRESULT Location(LPARAM lParam) {
  auto* record = RecordOf<PositionRecord>(lParam);
  if (!record) return -99;  // nothing to answer into
  CProjectData* project = GetCurrentProject();
  // Works as Orientation does: copy, edit, answer, then store. Without a project the dialog starts
  // from a default record.
  Jsr179Location location = project ? project->m_status.m_jsr179Location : Jsr179Location();
  CLocationDlg dialog(Owner());
  dialog.SetTarget(&location);
  if (dialog.DoModal() != IDOK) return -1;
  if (dialog.m_choice != 0) return -99;
  record->latitude = location.m_latitude;
  record->longitude = location.m_longitude;
  record->altitude = location.m_altitudeValid ? location.m_altitude : NotGiven();
  record->horizontalAccuracy = location.m_horizontalAccuracyValid ? location.m_horizontalAccuracy : NotGiven();
  record->verticalAccuracy = location.m_verticalAccuracyValid ? location.m_verticalAccuracy : NotGiven();
  StoreInOpenProject(&CStatusSetting::m_jsr179Location, location);
  return 0;
}

LRESULT FileSave(LPARAM lParam) {
  auto* record = RecordOf<FileSaveRecord>(lParam);
  CFileSavePermissionDlg dialog(Owner());
  if (record) {
    dialog.m_path = TextOrEmpty(record->path);
    dialog.m_size = record->size;
  }
  if (dialog.DoModal() != IDOK) return -1;
  static const std::int32_t kResults[] = {0, -18, -21, -23};
  return ResultOf(kResults, dialog.m_choice, -1);
}

LRESULT Security(LPARAM) {
  CProjectData* project = GetCurrentProject();
  int fixed = project ? project->m_option.m_installDomainChoice : 0;
  // A choice fixed in the options (1 to 3) is answered at once with the same numbering as
  // m_domain. 0 means ask, and closing that dialog gives 1, Untrusted.
  if (fixed != 0) return fixed;
  CSecurityDlg dialog(Owner());
  return dialog.DoModal() == IDOK ? dialog.m_domain : 1;
}

LRESULT Sample(LPARAM lParam) {
  auto* record = RecordOf<SampleRecord>(lParam);
  if (!record) return -1;  // nothing to answer into
  CSampleDlg dialog(Owner());
  const auto* input = quor::fromVmWord<const std::int32_t>(record->input);
  // A null input ends the loop at once and leaves the three values at 0. A null output is also
  // accepted, and the answer is still 0.
  for (int i = 0; i < 3 && input; ++i) dialog.m_values[i] = input[i];
  if (dialog.DoModal() != IDOK) return -1;
  if (auto* output = quor::fromVmWord<std::int32_t>(record->output))
    for (int i = 0; i < 3; ++i) output[i] = dialog.m_values[i];
  return 0;
}

LRESULT Dispatch(std::uint32_t code, LPARAM lParam) {
  switch (code) {
    case kNativeUiBarcode: return Barcode(lParam);
    case kNativeUiBrowser: return UrlRequest(lParam, 21500);
    case kNativeUiPlatformRequest: return UrlRequest(lParam, 31800);
    case kNativeUiCamera: return Camera(lParam);
    case kNativeUiVideoCamera: return VideoCamera(lParam);
    case kNativeUiVoiceCall: return VoiceCall(lParam);
    case kNativeUiFileView: return FileView(lParam);
    case kNativeUiImport: return Import(lParam);
    case kNativeUiRemoteControl: return RemoteControl(lParam);
    case kNativeUiRemoteControlAbort: return RemoteControlAbort(lParam);
    case kNativeUiTransition: return Transition(lParam);
    case kNativeUiMailRemainder: return MailRemainder(lParam);
    case kNativeUiMailSend: return MailSend(lParam);
    case kNativeUiMemoryCard: return MemoryCard(lParam);
    case kNativeUiDataUpdate: return Flags<CDataUpdateDlg>(lParam, 4);
    case kNativeUiNewArrival: return Flags<CNewArrivalDlg>(lParam, 2);
    case kNativeUiTextInput: return TextInput(lParam);
    case kNativeUiTvLaunch: return TvLaunch(lParam);
    case kNativeUiTvState: return TvState(lParam);
    // Answered without a dialog: 1 gives 2, and any other value gives 1.
    case kNativeUiSpeaker: return lParam == 1 ? 2 : 1;
    case kNativeUiDevicePosition: return DevicePosition(lParam);
    case kNativeUiOrientation: return Orientation(lParam);
    case kNativeUiLocation: return Location(lParam);
    case kNativeUiFileSave: return FileSave(lParam);
    case kNativeUiSecurity: return Security(lParam);
    case kNativeUiSample: return Sample(lParam);
    case kNativeUiVoiceRecognition: return VoiceRecogHandleRequest(lParam);
    default: return 0;
  }
}

// A new code needs an entry here as well as a case in Dispatch. With the case alone no handler is
// installed for it; with the entry alone it is answered with 0.
constexpr std::uint32_t kHandledCodes[] = {
    kNativeUiBarcode,        kNativeUiBrowser,       kNativeUiPlatformRequest, kNativeUiCamera,
    kNativeUiVideoCamera,    kNativeUiVoiceCall,     kNativeUiFileView,        kNativeUiImport,
    kNativeUiRemoteControl,  kNativeUiRemoteControlAbort, kNativeUiTransition, kNativeUiMailRemainder,
    kNativeUiMailSend,       kNativeUiMemoryCard,    kNativeUiDataUpdate,      kNativeUiNewArrival,
    kNativeUiTextInput,      kNativeUiTvLaunch,      kNativeUiTvState,         kNativeUiSpeaker,
    kNativeUiDevicePosition, kNativeUiOrientation,   kNativeUiLocation,        kNativeUiFileSave,
    kNativeUiSecurity,       kNativeUiSample,        kNativeUiVoiceRecognition,
};

}  // namespace

LRESULT HandleNativeDeviceRequest(std::uint32_t code, LPARAM record) { return Dispatch(code, record); }

void InstallNativeDeviceHandlers() {
  // The lambda captures the code by value, since it runs long after the loop variable is gone.
  for (std::uint32_t code : kHandledCodes)
    SetNativeUiHandler(code, [code](LPARAM record, CMessageTarget*) { return Dispatch(code, record); });
}
