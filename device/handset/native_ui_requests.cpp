// The native-UI senders (see native_ui_requests.h).
#include "device/handset/native_ui_requests.h"

#include <atomic>
#include <cstring>

#include "device/pim/csvdata/csv_tables.h"
#include "settings/project_data.h"
#include "vm/platform/RkPorting.h"

namespace quor {

namespace {

// Turns each request into one blocking call of the function the GUI has registered, passing a code
// packed from four characters and either a record's address or a plain value. Requests that need
// the GUI answer -4 until both the window and this sender are set. Records are passed by address
// and not copied here, so results the GUI writes land in the caller's own memory. Location and
// security requests can be answered from the current project's settings without reaching the GUI,
// and the storage reader at the end uses those settings alone.
std::atomic<DevUiSendFunction> sender{nullptr};

std::int32_t send(std::uint32_t code, std::intptr_t value) {
  // Loaded once into a local, so the null test and the call use the same pointer even if another
  // thread replaces the sender in between.
  DevUiSendFunction send = sender.load();
  if (!DevUiHasMainWindow() || !send) return -4;
  return static_cast<std::int32_t>(send(code, value));
}

// The array reference of five chars lets only four-character literals with their terminator
// compile, which is what DevUiCode reads.
template <typename T>
std::int32_t sendRecord(const char (&code)[5], T* record) {
  return send(DevUiCode(code), reinterpret_cast<std::intptr_t>(record));
}

// A request whose answer, unless cancelled, is also the caller's new value.
std::int32_t sendAndStore(const char (&code)[5], std::int32_t value, std::int32_t* out) {
  // Tested here as well as in send, because the -4 for a missing window would otherwise pass the
  // test for -1 and be stored as the caller's new value.
  if (!DevUiHasMainWindow() || !sender.load()) return -4;
  std::int32_t answer = send(DevUiCode(code), value);
  if (answer != -1 && out) *out = answer;
  return answer;
}

}  // namespace

void DevUiSetMainWindow(void* window) { setNativeUiTargetWindow(window); }
void* DevUiGetMainWindow() { return getNativeUiTargetWindow(); }
bool DevUiHasMainWindow() { return getNativeUiTargetWindow() != nullptr; }
void DevUiSetSender(DevUiSendFunction send) { sender = send; }

std::int32_t DevUiRequestBarcode(BarcodeRequest* request) { return sendRecord("DBCD", request); }
std::int32_t DevUiRequestCamera(CameraRequest* request) { return sendRecord("DCMR", request); }
std::int32_t DevUiRequestVideoCamera(VideoRequest* request) { return sendRecord("DVTR", request); }

std::int32_t DevUiRequestBrowser(std::int32_t kind, const char* url) {
  return kind == 1 ? sendRecord("PEVT", url) : sendRecord("DBRW", url);
}

std::int32_t DevUiRequestVoiceCall(const char* number) { return sendRecord("DPHN", number); }
std::int32_t DevUiRequestFileView(FileViewRequest* request) { return sendRecord("DFVW", request); }
std::int32_t DevUiRequestImport() { return send(DevUiCode("DIMP"), 0); }
std::int32_t DevUiRequestRemoteControl(void* record) { return sendRecord("DRMC", record); }
std::int32_t DevUiRequestRemoteControlAbort() { return send(DevUiCode("DRMA"), 0); }

std::int32_t DevUiRequestFunctionMenu(std::int32_t menu) {
  // The window test comes before the range test: menu 9 answers -4 without a window and -1 with
  // one.
  if (!DevUiHasMainWindow() || !sender.load()) return -4;
  if (menu < 1 || menu > 4) return -1;
  return send(DevUiCode("DTRM"), menu);
}

std::int32_t DevUiRequestMailReceive(void* record) { return sendRecord("DMLR", record); }
std::int32_t DevUiRequestMailSend(void* record) { return sendRecord("DMLS", record); }
std::int32_t DevUiRequestMemoryCard(std::int32_t state) { return send(DevUiCode("DMST"), state); }

std::int32_t DevUiRequestDataUpdate(std::int32_t value, std::int32_t* out) { return sendAndStore("DDST", value, out); }
std::int32_t DevUiRequestNewArrival(std::int32_t flags, std::int32_t* out) { return sendAndStore("DNAR", flags, out); }

std::int32_t DevUiRequestSavePermission(SavePermissionRequest* request) { return sendRecord("PRST", request); }
std::int32_t DevUiRequestSpeakerSwitch(std::int32_t state) { return send(DevUiCode("SPSW"), state); }
std::int32_t DevUiRequestDeviceLocation(DevicePositionRequest* request) { return sendRecord("LCID", request); }
std::int32_t DevUiRequestOrientation(OrientationRequest* request) { return sendRecord("179O", request); }

std::int32_t DevUiRequestLocation(LocationRequest* request) {
  CProjectData* project = GetCurrentProject();
  // With a null request the file is not used and the request goes on to the dialog.
  if (project && project->m_handset.m_ext.m_locationFromFile && request) {
    // The rows of the location file in turn instead of the dialog.
    static_assert(sizeof(pim::LocationRecord) == sizeof(request->words));
    pim::LocationRecord record;
    // Works on a copy, so the caller's words change only when a row was found. A negative row is
    // returned as it is, with the words untouched.
    std::memcpy(&record, request->words, sizeof record);
    int row = pim::GetLocationTable().NextPosition(record);
    if (row >= 0) std::memcpy(request->words, &record, sizeof record);
    return row;
  }
  return sendRecord("179L", request);
}

std::int32_t DevUiRequestSecurityConfirm() {
  CProjectData* project = GetCurrentProject();
  // Any choice but 0 is itself the answer, and works without a window; 0 leaves the question to
  // the dialog.
  if (project && project->m_option.m_installDomainChoice != 0) return project->m_option.m_installDomainChoice;
  return send(DevUiCode("SEQR"), 0);
}

std::int32_t DevOrientationQuery(std::int32_t* out) {
  CProjectData* project = GetCurrentProject();
  if (!project || !project->m_handset.m_ext.m_compass || !out) return -2;
  // Zeroed first, so words the receiver does not fill reach the caller as 0.
  OrientationRequest request{};
  // Every negative answer, the -4 for a missing window included, becomes -2 and leaves out
  // unwritten.
  if (DevUiRequestOrientation(&request) < 0) return -2;
  std::memcpy(out, request.words, sizeof request.words);
  return 0;
}

std::int32_t DevStorageGetSizeSetting(std::int32_t kind) {
  CProjectData* project = GetCurrentProject();
  if (!project) return 0;
  const StorageInfo& storage = project->m_handset.m_storage;
  // Any kind other than 1 gives the handset's own size.
  return kind == 1 ? storage.m_cardFreeSize : storage.m_handsetFreeSize;
}

}  // namespace quor
