// Natives of the real-time MIDI devices (RealtimeMIDIControl), of the MIDI controller
// that sends their messages, and of the multi controller that links phrase players.
#include <cstdint>

#include "media/natives/media_native_support.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

const MediaMidiFunctions* Midi() { return LiveTable<MediaMidiFunctions>(0); }
const MediaMultiFunctions* Multi() { return LiveTable<MediaMultiFunctions>(0); }

}  // namespace

extern "C" {

// com/ombrel/media/core/RealtimeMIDIControl

void Java_com_ombrel_media_core_RealtimeMIDIControl_nativeGetControllerID() {
  mediaInitHandlers();
  realtimeMidiFillControllers();
  pushIntResult(HandlerReference(realtimeMidiHandler()));
}

void Java_com_ombrel_media_core_RealtimeMIDIControl_nativeCreate() {
  const MediaHandler* h = HandlerParameter(0);
  std::int32_t id = h ? h->create() : 0;
  if (h && id != 0 && id != -1) mediaRegisterPlayer(kMediaRealtimeMidi, id, h);
  pushIntResult(h ? id : 0);
}

void Java_com_ombrel_media_core_RealtimeMIDIControl_nativeGetIncludedContents() {
  pushIntResult(nativeIntParameter(0) != 0 ? 1 : -1);
}

void Java_com_ombrel_media_core_RealtimeMIDIControl_nativeOpenDevice() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h ? h->load(nativeIntParameter(1)) : -1);
}

void Java_com_ombrel_media_core_RealtimeMIDIControl_nativeCloseDevice() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h ? h->unload(nativeIntParameter(1)) : -1);
}

// com/ombrel/media/core/MediaMIDIController: (table, player, values...)

void Java_com_ombrel_media_core_MediaMIDIController_nativeGetFuncID() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h && h->controllers ? TableReference<MediaMidiFunctions>(h->controllers->midi) : 0);
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeCanQuery() {
  pushIntResult(Midi()->canQuery(nativeIntParameter(1)) ? 1 : 0);
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeGetChVolume() {
  pushIntResult(Midi()->getChannelVolume(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeSetChVolume() {
  pushIntResult(Midi()->setChannelVolume(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3)));
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeSetProgram() {
  pushIntResult(Midi()->setProgram(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3),
                                   nativeIntParameter(4)));
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeSendShortEvent() {
  pushIntResult(Midi()->shortEvent(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3),
                                   nativeIntParameter(4)));
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeSendLongEvent() {
  PinnedBytes bytes(nativeParameter(2));
  pushIntResult(Midi()->longEvent(nativeIntParameter(1), bytes.data(), bytes.length(), nativeIntParameter(3),
                                  nativeIntParameter(4)));
}

// com/ombrel/media/core/MediaMultiController

void Java_com_ombrel_media_core_MediaMultiController_nativeGetFuncID() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h && h->extension ? TableReference<MediaMultiFunctions>(h->extension->multi) : 0);
}

void Java_com_ombrel_media_core_MediaMultiController_nativeGetTrackCount() { pushIntResult(Multi()->trackCount()); }

void Java_com_ombrel_media_core_MediaMultiController_nativeSetSlave() {
  pushIntResult(Multi()->setSlave(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_media_core_MediaMultiController_nativeSetPanpot() {
  pushIntResult(Multi()->setPanpot(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_media_core_MediaMultiController_nativeResetSlave() {
  pushIntResult(Multi()->resetSlave(nativeIntParameter(1)));
}

void Java_com_ombrel_media_core_MediaMultiController_nativeGetMaster() {
  pushIntResult(Multi()->getMaster(nativeIntParameter(1)));
}

void Java_com_ombrel_media_core_MediaMultiController_nativeGetPanpot() {
  pushIntResult(Multi()->getPanpot(nativeIntParameter(1)));
}

}  // extern "C"
