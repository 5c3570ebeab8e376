// Natives of the 3D sound field: the listener (Environment3DImpl) and the 3D audio,
// extended audio and reverb controllers of the sequence players, whose function tables
// are typed controls of the sequence handlers.
#include <cstdint>

#include "media/natives/control_type_names.h"
#include "media/natives/media_native_support.h"
#include "media/registry/audio3d.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

// The records are static because registerControlTypeName links them into its list by address. The
// last value is the length of the name without a terminator, 11 for this one, and has to change
// along with the text.
MediaControlTypeName gAudio3dName{nullptr, kTypeAudio3d, "CvclAudio3D", 11};
MediaControlTypeName gExtendedAudioName{nullptr, kTypeExtendedAudio, "CvclExtendedAudio", 17};
MediaControlTypeName gReverbName{nullptr, kTypeReverb, "CvclReverb", 10};

// The listener state belongs to the VM run the handler list was built for.
void Ready() { mediaInitHandlers(); }

// Reads three neighbouring parameter words starting at first, so first = 0 takes words 0, 1 and 2.
void Vector3(std::int32_t out[3], std::uint32_t first) {
  for (std::uint32_t i = 0; i < 3; ++i) out[i] = nativeIntParameter(first + i);
}

}  // namespace

extern "C" {

// com/ombrel/media/cvcl/Environment3DImpl

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetOutputDevice() {
  // Ready runs before the state is touched, here and in the other listener natives. The natives
  // that only push constants do without it.
  Ready();
  pushIntResult(env3dGetOutputDevice());
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeSetOutputDevice() {
  Ready();
  env3dSetOutputDevice(nativeIntParameter(0));
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeCommit() {
  Ready();
  env3dCommit();
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeSetDeferredCommit() {
  Ready();
  // The Java boolean arrives as an integer word, and every nonzero value counts as true.
  env3dSetDeferredCommit(nativeIntParameter(0) != 0);
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetAvailableSourceChannels() {
  Ready();
  // Asked anew at each call, unlike the fixed total that the next native pushes.
  pushIntResult(audio3dFreeChannels());
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetMaxSourceChannels() { pushIntResult(4); }

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetListenerOrientation() {
  Ready();
  // The six values go to Java in one array, while the setter below takes them as six separate
  // parameters in the same index order.
  std::int32_t values[6];
  env3dGetListenerOrientation(values);
  PushIntArray(values, 6);
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeSetListenerOrientation() {
  Ready();
  std::int32_t values[6];
  for (std::uint32_t i = 0; i < 6; ++i) values[i] = nativeIntParameter(i);
  // The answer of the setter goes back to Java, unlike the position and velocity setters, which
  // push nothing.
  pushIntResult(env3dSetListenerOrientation(values));
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetListenerPosition() {
  Ready();
  // The array is not preset, so the call has to fill all three values before they are pushed.
  std::int32_t values[3];
  env3dGetListenerPosition(values);
  PushIntArray(values, 3);
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetListenerVelocity() {
  Ready();
  std::int32_t values[3];
  env3dGetListenerVelocity(values);
  PushIntArray(values, 3);
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeSetListenerPosition() {
  Ready();
  std::int32_t values[3];
  // The static native has no receiver word, so x, y and z start at parameter 0.
  Vector3(values, 0);
  env3dSetListenerPosition(values);
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeSetListenerVelocity() {
  Ready();
  std::int32_t values[3];
  Vector3(values, 0);
  env3dSetListenerVelocity(values);
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetReverbTime() {
  Ready();
  pushIntResult(env3dGetReverbTime());
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeSetReverbTime() {
  Ready();
  env3dSetReverbTime(nativeIntParameter(0));
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetReverbPreset() {
  Ready();
  pushIntResult(env3dGetReverbPreset());
}

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeSetReverbPreset() {
  Ready();
  // Pushes what env3dSetReverbPreset answers, so Java can see whether the preset was taken.
  pushIntResult(env3dSetReverbPreset(nativeIntParameter(0)));
}

// This count has to agree with nativeGetReverbPresetName, which has a name only for index 0.
void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetReverbPresetCount() { pushIntResult(1); }

void Java_com_ombrel_media_cvcl_Environment3DImpl_nativeGetReverbPresetName() {
  static const std::uint16_t kGeneric[] = {'G', 'e', 'n', 'e', 'r', 'i', 'c'};
  // Index 0 passes all 7 characters. Any other index, such as 1, passes a length of 0 and so asks
  // for an empty String, not for null.
  bool first = nativeIntParameter(0) == 0;
  if (JavaString* name = nativeNewStringFromChars(kGeneric, first ? 7 : 0)) pushObjectResult(name);
}

// com/ombrel/media/core/MediaCvclAudio3DController: (table, player, values...)

void Java_com_ombrel_media_core_MediaCvclAudio3DController_nativeGetTypeID() { pushIntResult(enterControlType(gAudio3dName)); }

void Java_com_ombrel_media_core_MediaCvclAudio3DController_nativeGetFuncID() {
  // Java hands this table back as parameter 0 of the other natives of the class, where LiveTable
  // picks it up again.
  PushTypedTable<MediaAudio3dFunctions>(kTypeAudio3d);
}

void Java_com_ombrel_media_core_MediaCvclAudio3DController_nativeIsAvailable() {
  // Parameter 1 is the player, and the table function's yes or no becomes 1 or 0 for Java.
  pushIntResult(LiveTable<MediaAudio3dFunctions>(0)->isAvailable(nativeIntParameter(1)) ? 1 : 0);
}

// Defines one native per use: name completes the exported symbol and function picks the member of
// the table. The zeros are set first, so a table function that writes nothing gives Java {0, 0,
// 0}.
#define VECTOR_GETTER(name, function)                                                          \
  void Java_com_ombrel_media_core_MediaCvclAudio3DController_##name() {                        \
    std::int32_t values[3] = {0, 0, 0};                                                        \
    LiveTable<MediaAudio3dFunctions>(0)->function(nativeIntParameter(1), &values[0], &values[1], &values[2]); \
    PushIntArray(values, 3);                                                                   \
  }
// Words 0 and 1 hold the table and the player, so the three values are words 2, 3 and 4. Nothing
// is pushed, so Java learns nothing about a refusal.
#define VECTOR_SETTER(name, function)                                                                           \
  void Java_com_ombrel_media_core_MediaCvclAudio3DController_##name() {                                         \
    LiveTable<MediaAudio3dFunctions>(0)->function(nativeIntParameter(1), nativeIntParameter(2),            \
                                                       nativeIntParameter(3), nativeIntParameter(4));           \
  }
// The uses stand inside extern "C", which gives the exported names C linkage. The members share
// one call shape, so a wrong pairing, such as nativeGetPosition with getVelocity, would still
// compile.
VECTOR_GETTER(nativeGetPosition, getPosition)
VECTOR_GETTER(nativeGetVelocity, getVelocity)
VECTOR_GETTER(nativeGetRolloff, getRolloff)
VECTOR_SETTER(nativeSetPosition, setPosition)
VECTOR_SETTER(nativeSetVelocity, setVelocity)
VECTOR_SETTER(nativeSetRolloff, setRolloff)
#undef VECTOR_GETTER
#undef VECTOR_SETTER

void Java_com_ombrel_media_core_MediaCvclAudio3DController_nativeIsListenerRelative() {
  pushIntResult(LiveTable<MediaAudio3dFunctions>(0)->isListenerRelative(nativeIntParameter(1)) ? 1 : 0);
}

void Java_com_ombrel_media_core_MediaCvclAudio3DController_nativeSetListenerRelative() {
  // The flag is word 2, behind the table and the player, and every nonzero value means true.
  LiveTable<MediaAudio3dFunctions>(0)->setListenerRelative(nativeIntParameter(1), nativeIntParameter(2) != 0);
}

// com/ombrel/media/core/MediaCvclExtendedAudioController

void Java_com_ombrel_media_core_MediaCvclExtendedAudioController_nativeGetTypeID() { pushIntResult(enterControlType(gExtendedAudioName)); }

void Java_com_ombrel_media_core_MediaCvclExtendedAudioController_nativeGetFuncID() {
  // The struct type and the type code have to name the same control, and the LiveTable calls below
  // have to use that struct too, since Java carries the table only as a plain word.
  PushTypedTable<MediaExtendedAudioFunctions>(kTypeExtendedAudio);
}

void Java_com_ombrel_media_core_MediaCvclExtendedAudioController_nativeGetMode() {
  pushIntResult(LiveTable<MediaExtendedAudioFunctions>(0)->getMode(nativeIntParameter(1)));
}

void Java_com_ombrel_media_core_MediaCvclExtendedAudioController_nativeSetMode() {
  // The table function's answer is pushed, so Java can see the outcome of the change, which
  // nativeSetLevel of the reverb controller does not offer.
  pushIntResult(LiveTable<MediaExtendedAudioFunctions>(0)->setMode(nativeIntParameter(1), nativeIntParameter(2)));
}

// com/ombrel/media/core/MediaCvclReverbController

void Java_com_ombrel_media_core_MediaCvclReverbController_nativeGetTypeID() { pushIntResult(enterControlType(gReverbName)); }

void Java_com_ombrel_media_core_MediaCvclReverbController_nativeGetFuncID() {
  PushTypedTable<MediaReverbFunctions>(kTypeReverb);
}

void Java_com_ombrel_media_core_MediaCvclReverbController_nativeGetLevel() {
  // The level is handed on as the table function gives it, with no range check or conversion on
  // this side.
  pushIntResult(LiveTable<MediaReverbFunctions>(0)->getLevel(nativeIntParameter(1)));
}

void Java_com_ombrel_media_core_MediaCvclReverbController_nativeSetLevel() {
  LiveTable<MediaReverbFunctions>(0)->setLevel(nativeIntParameter(1), nativeIntParameter(2));
}

}  // extern "C"
