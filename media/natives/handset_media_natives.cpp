// Natives of the handset's own media functions in the NXCL library: the melody and
// image lists of the handset's folders, the path of a stored melody, the track count of
// phrase players and the CRC switch of the PNG image player.
#include <cstdint>
#include <vector>

#include "media/natives/media_native_support.h"
#include "vm/platform/RkPorting.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

constexpr std::int32_t kMelodies = 0, kImages = 1;
constexpr std::int32_t kTitleBuffer = 256;
constexpr std::int32_t kTypePngCrc = 0x10000012;
constexpr std::int32_t kKindPhrase = 5, kKindAudio = 6;

using TextReader = std::int32_t (*)(std::int32_t id, std::uint16_t* text, std::int32_t size);

// A text of a resource: read into 256 characters, again at its length when longer.
// Null for a negative length, and for a length of 0 unless `emptyIsText`.
void PushResourceText(TextReader read, std::int32_t id, bool emptyIsText) {
  std::vector<std::uint16_t> text(kTitleBuffer);
  std::int32_t length = read(id, text.data(), kTitleBuffer);
  if (length > kTitleBuffer) {
    text.assign(static_cast<std::size_t>(length), 0);
    length = read(id, text.data(), length);
  }
  if (length < 0 || (length == 0 && !emptyIsText)) return pushObjectResult(nullptr);
  if (JavaString* s = nativeNewStringFromChars(text.data(), length)) pushObjectResult(s);
}

}  // namespace

extern "C" {

// com/nuvix/media/MelodyResourceOperator and ImageResourceOperator

void Java_com_nuvix_media_MelodyResourceOperator_nativeGetResourceCount() { pushIntResult(RkResourceGetCount(kMelodies)); }
void Java_com_nuvix_media_ImageResourceOperator_nativeGetResourceCount() { pushIntResult(RkResourceGetCount(kImages)); }

void Java_com_nuvix_media_MelodyResourceOperator_nativeGetID() {
  pushIntResult(RkResourceGetId(kMelodies, nativeIntParameter(0)));
}
void Java_com_nuvix_media_ImageResourceOperator_nativeGetID() {
  pushIntResult(RkResourceGetId(kImages, nativeIntParameter(0)));
}

void Java_com_nuvix_media_MelodyResourceOperator_nativeGetIndex() { pushIntResult(RkResourceGetIndex(nativeIntParameter(0))); }
void Java_com_nuvix_media_ImageResourceOperator_nativeGetIndex() { pushIntResult(RkResourceGetIndex(nativeIntParameter(0))); }

void Java_com_nuvix_media_MelodyResourceOperator_nativeGetResourceTitle() {
  PushResourceText(RkResourceGetTitle, nativeIntParameter(0), false);
}
void Java_com_nuvix_media_ImageResourceOperator_nativeGetResourceTitle() {
  PushResourceText(RkResourceGetTitle, nativeIntParameter(0), true);
}

// com/nuvix/media/MediaPlayer

void Java_com_nuvix_media_MediaPlayer_nativeGetPath() { PushResourceText(RkResourceGetPath, nativeIntParameter(0), false); }

// com/ombrel/nxcl/media/phrase/PhrasePlayer

void Java_com_ombrel_nxcl_media_phrase_PhrasePlayer_nativeGetTrackCount() {
  std::int32_t kind = nativeIntParameter(0);
  pushIntResult(kind == kKindPhrase ? 4 : kind == kKindAudio ? 1 : 0);
}

// com/nuvix/media/NxclMediaUtil

void Java_com_nuvix_media_NxclMediaUtil_nativePngDisableCrcCheck() {
  using Switch = std::int32_t (*)(std::int32_t flag);
  const auto* functions = static_cast<const Switch*>(FindTypedControl(HandlerParameter(0), kTypePngCrc));
  pushIntResult(functions ? functions[0](nativeIntParameter(1)) : -1);
}

}  // extern "C"
