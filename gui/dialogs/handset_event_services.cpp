#include "handset_event_services.h"

#include <algorithm>
#include <cstring>

#include "native_device_records.h"
#include "shift_jis_text.h"

namespace {

// The stand-in handset: arrival bits, fold and speaker toggled by their events, the
// memory card through the DMST request as the device emulation will do it.
struct StandInState {
  int arrivals = 0;
  int fold = 0;
  int card = 1;
  int speaker = 1;
};

StandInState& State() {
  static StandInState state;
  return state;
}

EventViewServices StandInEventServices() {
  EventViewServices s;
  s.triggerEvent = [](char code) {
    if (code == 'F') State().fold = State().fold ? 0 : 1;
    if (code == 'O') State().speaker = State().speaker == 1 ? 2 : 1;
  };
  // Each setter touches its own bit only: with arrivals at 3, turning the call off leaves 2.
  s.setNewArrivalCall = [](bool on) { State().arrivals = on ? State().arrivals | 1 : State().arrivals & ~1; };
  s.setNewArrivalMail = [](bool on) { State().arrivals = on ? State().arrivals | 2 : State().arrivals & ~2; };
  s.newArrivalState = [] { return State().arrivals; };
  s.foldState = [] { return State().fold; };
  s.memoryCardState = [] { return State().card; };
  s.memoryCardChangeByUser = [] {
    State().card = static_cast<int>(SendNativeUiRequest(kNativeUiMemoryCard, State().card));
  };
  s.speakerState = [] { return State().speaker; };
  s.applicationKind = [] { return 0; };
  s.setWantedLayout = [](int) {};
  s.imeUpdateClientRect = [] {};
  return s;
}

PushLaunchServices StandInPushServices() {
  PushLaunchServices s;
  s.getEventRecord = []() -> NAppPushEventRecord* { return nullptr; };  // no application manager yet
  s.convertTextToUtf8 = [](const char* sjis, char* out, int size) {
    // A null input counts as empty, and text that does not convert yields no bytes. No terminator
    // is written, so the caller must go by the returned count.
    std::string utf8 = ShiftJisToUtf8(sjis ? sjis : "").value_or(std::string());
    int count = static_cast<int>(std::min<std::size_t>(utf8.size(), static_cast<std::size_t>(std::max(size, 0))));
    std::memcpy(out, utf8.data(), static_cast<std::size_t>(count));
    return count;
  };
  s.isApplicationInstalled = [](NAppPushEventRecord*) { return -1; };
  s.checkApplication = [] { return -2; };
  s.postEvent = [](NAppPushEventRecord*) {};
  return s;
}

}  // namespace

EventViewServices& GetEventViewServices() {
  static EventViewServices services = StandInEventServices();
  return services;
}

void ResetEventViewServices() {
  // The shared state goes back as well, since fresh lambdas would otherwise still see the old
  // toggles.
  State() = StandInState();
  GetEventViewServices() = StandInEventServices();
}

PushLaunchServices& GetPushLaunchServices() {
  static PushLaunchServices services = StandInPushServices();
  return services;
}

void ResetPushLaunchServices() { GetPushLaunchServices() = StandInPushServices(); }
