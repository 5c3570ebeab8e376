// Event functions of sound-chip content (see content_user_events.h).
#include "media/registry/content_user_events.h"

#include <algorithm>

namespace quor {
namespace {

constexpr std::int32_t kIntParameter = 1;

// Copies the text when it fits; its count either way.
template <std::size_t N>
std::int32_t Answer(const char16_t (&text)[N], std::uint16_t* out, std::int32_t capacity) {
  constexpr auto count = static_cast<std::int32_t>(N - 1);
  if (out && count <= capacity) std::copy(text, text + count, out);
  return count;
}

constexpr char16_t kSmafType[] = u"jp.co.dravol.smaf.User", kPhraseType[] = u"jp.co.dravol.smaf.phrase.User",
                   kVoiceType[] = u"jp.co.dravol.hvscript.User";

std::int32_t NoCause(std::int32_t, std::int32_t, std::uint16_t*, std::int32_t) { return 0; }
std::int32_t IntParameter(std::int32_t, std::int32_t) { return kIntParameter; }
std::int32_t EventNumber(std::int32_t, std::int32_t event) { return event - kMediaEventUser; }
std::int32_t NoText(std::int32_t, std::int32_t, std::uint16_t*, std::int32_t) { return -1; }
std::int32_t Zero(std::int32_t, std::int32_t) { return 0; }
std::int32_t None(std::int32_t, std::int32_t) { return -1; }

template <const auto& kType>
std::int32_t UserType(std::int32_t, std::int32_t, std::uint16_t* out, std::int32_t capacity) {
  return Answer(kType, out, capacity);
}

template <const auto& kType>
constexpr MediaEventFunctions kUserEvents = {NoCause, UserType<kType>, IntParameter, EventNumber, NoText};
constexpr MediaEventFunctions kNone = {NoCause, NoCause, Zero, None, NoText};

}  // namespace

const MediaEventFunctions* smafUserEvents() { return &kUserEvents<kSmafType>; }
const MediaEventFunctions* phraseUserEvents() { return &kUserEvents<kPhraseType>; }
const MediaEventFunctions* voiceScriptUserEvents() { return &kUserEvents<kVoiceType>; }
const MediaEventFunctions* noUserEvents() { return &kNone; }

}  // namespace quor
