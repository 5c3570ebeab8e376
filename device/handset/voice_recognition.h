// The device side of voice recognition: the language choice and the forwarding of start,
// stop, abort and candidate queries to the emulator window's recognition dialog, which
// the GUI shell installs (it sits above this layer). One recognition runs at a time.
//
// The dialog is installed through DevVoiceRecogSetBackend.
#pragma once

#include <cstdint>

namespace quor {

// The window's recognition: the results of start are those of the dialog's worker (0
// started, 512 busy, -5 bad grammar, -8, -11, -12 values out of range); the callback
// runs on another thread with the cookie and a word count or a code.
struct DevVoiceRecogBackend {
  void (*setLanguage)(std::int32_t japanese);
  std::int32_t (*start)(const char* sjisGrammar, std::int32_t silenceTimeout, std::int32_t voiceTimeout,
                        std::int32_t candidates, void (*callback)(std::int32_t cookie, std::int32_t code),
                        std::int32_t cookie);
  void (*stop)();
  void (*abort)();
  std::int32_t (*candidateWord)(std::int32_t n);
  std::int32_t (*candidateScore)(std::int32_t n);
};
// Null: no window, every start is refused with -1.
void DevVoiceRecogSetBackend(const DevVoiceRecogBackend* backend);

// The caller's completion: (context, result); its answer is not used.
using DevVoiceRecogCallback = std::int32_t (*)(std::int32_t context, std::int32_t result);

// 1 when the project lists the language (a NUL-ended UTF-16 name), which is then the
// recognition language (Japanese rules for "Japanese"); else 0.
std::int32_t DevVoiceRecogSetLanguage(const std::uint16_t* name);
// The grammar (NUL-ended UTF-16) goes to the dialog as Shift_JIS; every result of the
// recognition reaches the callback with the context.
std::int32_t DevVoiceRecogStart(const std::uint16_t* grammar, std::int32_t silenceTimeout, std::int32_t voiceTimeout,
                                std::int32_t candidates, DevVoiceRecogCallback callback, std::int32_t context);
// Stop ends the recognition, which then completes with 1024; abort ends it without
// telling the callback.
void DevVoiceRecogStop();
void DevVoiceRecogAbort();
std::int32_t DevVoiceRecogGetCandidateWord(std::int32_t n);
std::int32_t DevVoiceRecogGetCandidateScore(std::int32_t n);

// What cancels a pending recognition before the VM blocks (the voice natives install
// theirs); DevVoiceRecogCancelPending runs it.
void DevVoiceRecogSetCancelHook(void (*cancel)());
void DevVoiceRecogCancelPending();

}  // namespace quor
