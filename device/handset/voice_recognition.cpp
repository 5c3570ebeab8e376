// The device side of voice recognition (see voice_recognition.h).
#include "device/handset/voice_recognition.h"

#include <atomic>
#include <vector>

#include "device/handset/karaoke.h"
#include "interp/charset/string_conversion.h"

namespace quor {

namespace {

// Passes voice recognition calls on to whatever window is installed and its results back to the
// caller. The three pointers are atomic because they can be set on one thread and used on another;
// a function loads a pointer once, tests that copy and calls through it, so a change in between
// cannot turn the call into one through null. Without a window, start answers -1, the candidate
// queries answer 0, and stop and abort do nothing.
std::atomic<const DevVoiceRecogBackend*> backend{nullptr};
std::atomic<void (*)()> cancelHook{nullptr};
// The running recognition's completion; the dialog's cookie carries the context.
std::atomic<DevVoiceRecogCallback> pending{nullptr};

void forwardResult(std::int32_t context, std::int32_t result) {
  if (DevVoiceRecogCallback callback = pending.load()) callback(context, result);
}

std::int32_t lengthOf(const std::uint16_t* text) {
  std::int32_t length = 0;
  while (text && text[length] != 0) ++length;
  return length;
}

// Exact comparison, including case. The length is tested first, so a longer name that begins with
// the same eight letters does not match and the loop stays inside the name.
bool isJapanese(const std::uint16_t* name, std::int32_t length) {
  static const char kJapanese[] = "Japanese";
  if (length != static_cast<std::int32_t>(sizeof kJapanese - 1)) return false;
  for (std::int32_t i = 0; i < length; ++i)
    if (name[i] != static_cast<unsigned char>(kJapanese[i])) return false;
  return true;
}

}  // namespace

void DevVoiceRecogSetBackend(const DevVoiceRecogBackend* b) { backend = b; }

std::int32_t DevVoiceRecogSetLanguage(const std::uint16_t* name) {
  std::int32_t length = lengthOf(name);
  // A name the project does not list leaves before the window is told. A listed one gives 1 even
  // when no window is there to receive it.
  if (!DevVoiceRecogFindLanguage(name, length)) return 0;
  if (const DevVoiceRecogBackend* b = backend.load()) b->setLanguage(isJapanese(name, length) ? 1 : 0);
  return 1;
}

std::int32_t DevVoiceRecogStart(const std::uint16_t* grammar, std::int32_t silenceTimeout, std::int32_t voiceTimeout,
                                std::int32_t candidates, DevVoiceRecogCallback callback, std::int32_t context) {
  const DevVoiceRecogBackend* b = backend.load();
  if (!b) return -1;
  std::int32_t length = lengthOf(grammar);
  // One byte more than the converted length, kept out of the capacity passed to the conversion, so
  // the terminator written below has room even when the text fills the rest. An empty or null
  // grammar gives a buffer of one byte.
  std::vector<std::uint8_t> sjis(static_cast<std::size_t>(utf16ToSjisLength(grammar, length)) + 1, 0);
  int written = 0;
  utf16ToSjis(grammar, length, sjis.data(), static_cast<int>(sjis.size()) - 1, &written, nullptr, 0);
  sjis[static_cast<std::size_t>(written)] = 0;
  // Stored before the window starts, because a result may arrive on another thread before start
  // has returned.
  pending = callback;
  return b->start(reinterpret_cast<const char*>(sjis.data()), silenceTimeout, voiceTimeout, candidates, &forwardResult,
                  context);
}

void DevVoiceRecogStop() {
  if (const DevVoiceRecogBackend* b = backend.load()) b->stop();
}

void DevVoiceRecogAbort() {
  if (const DevVoiceRecogBackend* b = backend.load()) b->abort();
}

std::int32_t DevVoiceRecogGetCandidateWord(std::int32_t n) {
  const DevVoiceRecogBackend* b = backend.load();
  return b ? b->candidateWord(n) : 0;
}

std::int32_t DevVoiceRecogGetCandidateScore(std::int32_t n) {
  const DevVoiceRecogBackend* b = backend.load();
  return b ? b->candidateScore(n) : 0;
}

void DevVoiceRecogSetCancelHook(void (*cancel)()) { cancelHook = cancel; }

void DevVoiceRecogCancelPending() {
  if (void (*cancel)() = cancelHook.load()) cancel();
}

}  // namespace quor
