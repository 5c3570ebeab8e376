/*
 * Works out which Java classes the emulated handset must hide, from the open project's option
 * flags and the execution mode and SIP switches of the ini file. Each row of kGroups pairs a test
 * with class names. Build gathers the names of the rows whose test holds, and HiddenClassRemedy
 * walks the same rows to explain what else must be set for a hidden class. Both run the tests
 * afresh on every call, so a changed project or setting shows in the list after the next Build.
 * GetHttpUserAgent draws on the same project and mode to choose the user agent text.
 */
#include "hidden_class_list.h"

#include <vector>

#include "emulator_mode_settings.h"
#include "project_data.h"

namespace {

using Names = std::vector<const char*>;

// One row of the table. The tests are plain function pointers that get the options as an argument,
// so the rows hold no state of their own.
struct HiddenGroup {
  // True when the group's classes must be hidden.
  bool (*hide)(const OptionPack& options);
  Names names;
  // What turns them on when their pack alone does not; null otherwise.
  const char* (*remedy)(const OptionPack& options) = nullptr;
};

// Makes a separate function for each flag, so that the flag is part of the function's address and
// the table needs no extra field for it.
template <OptionPack::Flag flag>
bool Off(const OptionPack& options) {
  return !options.IsOn(flag);
}

// For classes that stay hidden whatever the project's flags are.
bool Always(const OptionPack&) { return true; }
bool LocationHidden(const OptionPack& options) {
  // Both conditions must be met to show the classes: with the pack on but mode 0 or 1 they remain
  // hidden.
  return !options.IsOn(OptionPack::kLocationApi) || GetExecutionMode() != 2;
}
// SIP counts as disabled until the ini file says QUOR_SIP, so by default the pack alone does not
// show these classes.
bool SipHidden(const OptionPack& options) { return !options.IsOn(OptionPack::kQuorSip) || IsSipDisabled(); }
const char* LocationRemedy(const OptionPack& options) {
  // In mode 2 the ini file already says what is needed, so a hidden class lacks just its pack and
  // there is nothing further to tell.
  if (GetExecutionMode() == 2) return nullptr;
  return options.IsOn(OptionPack::kLocationApi)
             ? "location needs ExecutionMode=OperatorDomain under [SDK] in quor_emulator.ini beside the program"
             : "location needs its pack on and ExecutionMode=OperatorDomain under [SDK] in quor_emulator.ini beside "
               "the program";
}
const char* SipRemedy(const OptionPack& options) {
  // As for location: null means that the ini file is not what hides the class.
  if (!IsSipDisabled()) return nullptr;
  return options.IsOn(OptionPack::kQuorSip)
             ? "SIP needs SipMode=QUOR_SIP under [SDK] in quor_emulator.ini beside the program"
             : "SIP needs its pack on and SipMode=QUOR_SIP under [SDK] in quor_emulator.ini beside the program";
}

// A '.' of the entry matches '.' or '/'; the entry need only be a prefix of the name.
bool NameMatches(const char* entry, const char* name) {
  // The entry "javax.microedition.location" accepts both "javax/microedition/location/Criteria"
  // and the dotted form. A name shorter than the entry fails at its terminating zero, which equals
  // no entry character, so the loop does not run past its end.
  for (; *entry; ++entry, ++name)
    if (*entry != *name && !(*entry == '.' && *name == '/')) return false;
  return true;
}

// A class may stand in several rows and is hidden as soon as one of them applies:
// OpticalDeviceConnection is under both kCamera and kBarcode, so it shows only with both flags on.
// With both off, Build lists it twice. An entry may also be a whole package, such as
// "com.corvane.bluetooth".
const HiddenGroup kGroups[] = {
    {Off<OptionPack::kUnit1>,
     {"com.nuvix.io.BrowserConnection", "com.nuvix.io.StorageConnection", "com.nuvix.system.MemoryCardListener",
      "com.nuvix.io.RandomAccess", "com.nuvix.io.InputRandomAccess"}},
    {Off<OptionPack::kUnit1Unit2>,
     {"com.ombrel.media.jpeg.JpegData",
      "com.ombrel.media.jpeg.JpegPlayer",
      "com.ombrel.media.png.PngData",
      "com.ombrel.media.png.PngPlayer",
      "com.nuvix.midlet.ResidentMIDlet",
      "com.nuvix.system.MailListener",
      "com.nuvix.system.RingStateListener",
      "com.nuvix.system.ScheduledAlarmListener",
      "com.nuvix.system.TelephonyListener",
      "com.nuvix.io.PhoneConnection",
      "com.nuvix.phonedata.CallInfo",
      "com.nuvix.phonedata.DataElement",
      "com.nuvix.phonedata.DataEnumeration",
      "com.nuvix.phonedata.PhoneData",
      "com.nuvix.phonedata.DataElementFactory",
      "com.nuvix.phonedata.PhoneDataConnector",
      "com.nuvix.phonedata.AddressBook",
      "com.nuvix.phonedata.AddressData",
      "com.nuvix.phonedata.MailData",
      "com.nuvix.phonedata.ReceivedMailBox",
      "com.nuvix.phonedata.SentMailBox",
      "com.nuvix.system.MailTransportListener",
      "com.nuvix.system.MailAgent",
      "com.nuvix.system.SubDisplay",
      "com.nuvix.system.BodyOpenListener",
      "com.nuvix.system.PhoneStateListener",
      "com.nuvix.util.ImageUtil"}},
    {Off<OptionPack::kBluetoothCorvane>, {"com.corvane.bluetooth"}},
    {Off<OptionPack::kCamera>,
     {"com.nuvix.io.CameraConnection", "com.nuvix.io.OpticalDeviceConnection", "com.nuvix.io.VideoConnection"}},
    {Off<OptionPack::kBarcode>, {"com.nuvix.io.BarCodeConnection", "com.nuvix.io.OpticalDeviceConnection"}},
    {Off<OptionPack::kIrda>,
     {"com.nuvix.io.ClientObexConnection", "com.nuvix.io.ObexConnection", "com.nuvix.io.ServerObexConnection",
      "com.nuvix.io.ConnectionException"}},
    {Off<OptionPack::kRemoteControl>, {"com.nuvix.io.RemoteControl", "com.nuvix.io.RemoteControlData"}},
    {Off<OptionPack::kVoiceRecognition>,
     {"com.nuvix.io.VoiceRecognitionListener", "com.nuvix.io.VoiceRecognition",
      "com.nuvix.io.VoiceRecognitionDictionary"}},
    {Off<OptionPack::kTv>, {"com.nuvix.io.TelevisionConnection"}},
    {Off<OptionPack::kKaraoke>,
     {"com.nuvix.io.MicControlListener", "com.nuvix.io.MicControl", "com.nuvix.io.PitchScanData",
      "com.nuvix.system.SpeakerStateListener", "com.ombrel.media.karaoke"}},
    {Off<OptionPack::kMotionControlSensor>, {"com.nuvix.system.MotionDetectiveSensor", "com.nuvix.system.PostureInfo"}},
    {Off<OptionPack::kCvcl3dSound>,
     {"com.corvane.media.audio3d.Audio3DControl", "com.corvane.media.audio3d.Environment3D",
      "com.corvane.media.audio3d.ExtendedAudioControl", "com.corvane.media.audio3d.ReverbControl"}},
    {LocationHidden, {"javax.microedition.location"}, LocationRemedy},
    {Off<OptionPack::kEnhancedFepControl>, {"com.nuvix.ui.EnhancedFEPControl"}},
    {Off<OptionPack::kCvclCore>,
     {"com.corvane.midlet.ResidentMIDlet", "com.corvane.system.BodyOpenListener", "com.corvane.system.DeviceControl",
      "com.corvane.util.ImageEncoder"}},
    {Always, {"com.corvane.lcdui.SVGImage"}},
    {Off<OptionPack::kCvclBarcode>, {"com.corvane.media.barcode.BarcodeControl"}},
    {Off<OptionPack::kCvclRemoteControl>, {"com.corvane.io.RemoteControl", "com.corvane.io.RemoteControlData"}},
    {Off<OptionPack::kWma11>, {"javax.wireless.messaging"}},
    {Off<OptionPack::kSecurityApis>, {"javax.crypto", "java.security"}},
    {Off<OptionPack::kMobile3d>, {"javax.microedition.m3g"}},
    {Off<OptionPack::kQuorEnhancedGraphics>, {"com.quor.lcdui.EnhancedGraphics"}},
    {Off<OptionPack::kCvclEnhancedGraphics>, {"com.corvane.extension.EnhancedGraphics"}},
    {Off<OptionPack::kUnitG>, {"com.nuvix.util.ImageEncoder", "com.nuvix.util.GraphicsUtil"}},
    {Off<OptionPack::kQuorEnhancedRms>, {"com.quor.rms.CachedRecords"}},
    {SipHidden, {"com.quor.sip.PushInfo", "com.quor.sip.Registration"}, SipRemedy},
    {Off<OptionPack::kBluetoothQuor>, {"com.quor.bluetooth"}},
    {Off<OptionPack::kQuorOpgl>, {"com.quor.opgl"}},
    {Off<OptionPack::kQuorVrt>, {"com.nuvix.system.StyleChangedListener"}},
};

}  // namespace

const char* const* CHiddenClassList::Build() {
  // The array is reused, so the pointer returned by an earlier call must not be used after this
  // one. The names themselves are string literals and stay valid.
  m_names.clear();
  if (const CProjectData* project = GetCurrentProject()) {
    const OptionPack options = project->m_handset.m_optionPack;
    for (const HiddenGroup& group : kGroups) {
      if (group.hide(options)) m_names.insert(m_names.end(), group.names.begin(), group.names.end());
    }
  }
  // The null entry marks the end for the caller. Without an open project it is the sole entry, so
  // the result is an empty list and not a null pointer.
  m_names.push_back(nullptr);
  return m_names.data();
}

const char* HiddenClassRemedy(const char* className) {
  const CProjectData* project = GetCurrentProject();
  // Null covers several cases: no project, no name, a class that no row with a remedy hides at
  // present, or one that lacks nothing but its pack.
  if (!project || !className) return nullptr;
  const OptionPack options = project->m_handset.m_optionPack;
  for (const HiddenGroup& group : kGroups) {
    // A row whose test does not hold is skipped, so no advice is given for classes that are
    // already visible.
    if (!group.remedy || !group.hide(options)) continue;
    for (const char* name : group.names)
      if (NameMatches(name, className)) return group.remedy(options);
  }
  return nullptr;
}

CHiddenClassList& GetHiddenClassList() {
  // Made on the first call and shared by all callers, so a Build by one of them replaces the array
  // that another may still hold.
  static CHiddenClassList list;
  return list;
}

std::string GetHttpUserAgent() {
  // Mode 0, Universal, gives an empty text before the project is looked at, so its own user agent
  // has no effect there.
  if (GetExecutionMode() == 0) return {};
  const CProjectData* project = GetCurrentProject();
  // The switch alone decides: with it on, the project's text is returned even if empty. Without a
  // project, or with the switch off, the default text is used.
  if (project && project->m_handset.m_systemProperty.m_useOwnUserAgent != 0) {
    return project->m_handset.m_systemProperty.m_userAgent;
  }
  return SystemProperty::kDefaultUserAgent;
}
