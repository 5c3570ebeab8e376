// Natives beside the player natives: the pitch and sync controllers, the MMAPI option
// queries, and the karaoke reference data read out of SMAF content by a library check.
#include <cstdint>
#include <cstdlib>

#include "media/natives/media_native_support.h"
#include "media/soundchip/soft_emu.h"

using namespace quor;
using namespace quor::media_natives;
using namespace quor::soundchip;

namespace {

constexpr std::int32_t kKaraokeOther = -101, kKaraokePhraseMode = -102, kKaraokeBadContent = -116;
constexpr std::int32_t kLibraryBadContent = -16;

const MediaPitchFunctions* Pitch() { return LiveTable<MediaPitchFunctions>(0); }

template <typename T>
void PushControllerTable(const void* MediaControllerTable::*entry) {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h && h->controllers ? TableReference<T>(h->controllers->*entry) : 0);
}

void PushPitchRange(bool maximum) {
  std::int32_t low = 0, high = 0;
  bool ok = Pitch()->range(nativeIntParameter(1), &low, &high) >= 0;
  pushIntResult(ok ? (maximum ? high : low) : 0);
}

}  // namespace

extern "C" {

// com/ombrel/media/core/MediaPitchController

void Java_com_ombrel_media_core_MediaPitchController_nativeGetFuncID() {
  PushControllerTable<MediaPitchFunctions>(&MediaControllerTable::pitch);
}

void Java_com_ombrel_media_core_MediaPitchController_nativeSetPitch() {
  pushIntResult(Pitch()->set(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_media_core_MediaPitchController_nativeGetPitch() { pushIntResult(Pitch()->get(nativeIntParameter(1))); }

void Java_com_ombrel_media_core_MediaPitchController_nativeGetMinPitch() { PushPitchRange(false); }

void Java_com_ombrel_media_core_MediaPitchController_nativeGetMaxPitch() { PushPitchRange(true); }

// com/ombrel/media/core/MediaSyncController

void Java_com_ombrel_media_core_MediaSyncController_nativeGetFuncID() {
  PushControllerTable<MediaSyncFunctions>(&MediaControllerTable::sync);
}

void Java_com_ombrel_media_core_MediaSyncController_nativeUseClockOf() {
  const auto* f = TableParameter<MediaSyncFunctions>(0);
  pushIntResult(f ? f->useClock(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3)) : -1);
}

void Java_com_ombrel_media_core_MediaSyncController_nativeUseOwnClock() {
  const auto* f = TableParameter<MediaSyncFunctions>(0);
  pushIntResult(f ? f->useClock(nativeIntParameter(1), 0, 0) : -1);
}

void Java_com_ombrel_media_core_MediaSyncController_nativeGetClock() {
  const auto* f = TableParameter<MediaSyncFunctions>(0);
  std::int32_t high = 0, low = 0;
  if (!f || f->getClock(nativeIntParameter(1), &high, &low) < 0) return pushLongResult(std::int64_t{-1});
  pushLongResult(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high));
}

// com/ombrel/media/option/mmapi/MMAPIOptions

void Java_com_ombrel_media_option_mmapi_MMAPIOptions_nativeGetOption_1MEDIA_1MMAPI_1SUPPORTS_1HTTPS() { pushIntResult(1); }
void Java_com_ombrel_media_option_mmapi_MMAPIOptions_nativeGetOption_1MEDIA_1MMAPI_1VIDEOCONTROL_1ALWAYS_1CANCREATE() {
  pushIntResult(0);
}
void Java_com_ombrel_media_option_mmapi_MMAPIOptions_nativeGetOption_1MEDIA_1MMAPI_1NOT_1KEEP_1CONNECTION() {
  pushIntResult(0);
}

// com/ombrel/media/karaoke/ReferenceScore: the contents-information item "MD" into out.

void Java_com_ombrel_media_karaoke_ReferenceScore_nativeGetKaraokeInfo() {
  std::int32_t mode = SoftEmu33_getMode();
  if (mode == 2) return pushIntResult(kKaraokePhraseMode);
  if (mode < 0) return pushIntResult(kKaraokeOther);
  PinnedBytes content(nativeParameter(0));
  PinnedBytes out(nativeParameter(1));
  SoftEmuCheckInfo info{};
  std::int32_t check = content.data() ? SoftEmu35_checkOpen(content.data(), content.length(), kKindSmaf, &info) : -1;
  if (check == kLibraryBadContent) return pushIntResult(kKaraokeBadContent);
  if (check < 0) return pushIntResult(kKaraokeOther);
  SoftEmuItem item{kItemContentsInfo, {'M', 'D'}, const_cast<std::uint8_t*>(out.data()), out.length()};
  std::int32_t length = SoftEmu37_checkItem(check, &item);
  SoftEmu36_checkClose(check);
  pushIntResult(length < 0 ? kKaraokeOther : length);
}

// com/ombrel/media/karaoke/ReferenceEvent: n reference events of a part into times and values.

void Java_com_ombrel_media_karaoke_ReferenceEvent_nativeGetReferenceEvents() {
  std::int32_t part = nativeIntParameter(1), n = nativeIntParameter(2);
  void* times = fromVmWord<void>(nativeParameter(3));
  void* values = fromVmWord<void>(nativeParameter(4));
  PinnedBytes content(nativeParameter(0));
  if (n < 0 || !times || !values || getIntArrayLength(times) < n || getShortArrayLength(values) < n)
    return pushIntResult(-1);
  auto* timeBuffer = static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(std::int32_t)));
  auto* valueBuffer = static_cast<std::int16_t*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(std::int16_t)));
  SoftEmuCheckInfo info{};
  std::int32_t check = content.data() && timeBuffer && valueBuffer
                           ? SoftEmu35_checkOpen(content.data(), content.length(), kKindSmaf, &info)
                           : -1;
  std::int32_t result = -1;
  if (check >= 0) {
    SoftEmuReferenceRecord record{timeBuffer, valueBuffer, n};
    result = SoftEmu39_referenceEvents(check, part, &record);
    if (result == 0) {
      for (std::int32_t i = 0; i < n; ++i) {
        setIntArrayElement(times, i, timeBuffer[i]);
        setShortArrayElement(values, i, valueBuffer[i]);
      }
      result = record.count;
    }
    SoftEmu36_checkClose(check);
  }
  std::free(timeBuffer);
  std::free(valueBuffer);
  pushIntResult(result);
}

}  // extern "C"
