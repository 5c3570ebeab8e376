// Voice recognition played by the desktop user: the handset side starts a recognition
// with a grammar of numbered words, a worker asks the GUI (DRCS) and the recognition
// dialog lets the user pick the candidates, their scores and the outcome. The worker
// reaches the open dialog only through CallOnGuiThread, so stop, abort and candidate
// queries never overlap the dialog's deletion.
#pragma once

#include <cstdint>

#include "dialog_framework.h"
#include "win_messages.h"

struct VoiceGrammar {
  std::int32_t* ids = nullptr;
  char** words = nullptr;  // each a separate NUL-terminated copy
  std::int32_t reserved = 0;
  std::int32_t count = 0;
};

using VoiceRecogCallback = void (*)(std::int32_t cookie, std::int32_t code);

struct VoiceRecogRequest {
  VoiceRecogCallback callback = nullptr;
  std::int32_t cookie = 0;
  std::int16_t maxCandidates = 0;
  std::int32_t worker = -1;  // -1: no worker
  VoiceGrammar* grammar = nullptr;
};

struct VoiceRecogResult {
  std::int16_t count = 0;
  std::int16_t ids[20] = {};
  std::int16_t scores[20] = {};
};

int VoiceRecogReset();
void VoiceRecogSetLanguage(std::int32_t japanese);
// 0 started; 512 busy; -11/-12 time-outs outside 0..10000; -8 candidates outside 1..20;
// -5 memory or syntax; -1 text above 500 bytes; -3 word above 20 bytes; -4 bad character.
int VoiceRecogStart(const char* grammar, int silenceTimeout, int voiceTimeout, int maxCandidates,
                    VoiceRecogCallback callback, std::int32_t cookie);
void VoiceRecogStop();
void VoiceRecogAbort();
int VoiceRecogGetCandidateWord(int n);
int VoiceRecogGetCandidateScore(int n);

// The grammar syntax (Shift_JIS bytes): 0 and the entries, or the error code.
int VoiceRecogParseGrammar(const char* text, VoiceGrammar* grammar);
void VoiceRecogFreeGrammar(VoiceGrammar* grammar);
// The DRCS handler (GUI thread).
LRESULT VoiceRecogHandleRequest(LPARAM request);

class CVoiceRecogDlg : public CDialog {
 public:
  explicit CVoiceRecogDlg(VoiceRecogRequest* request);
  std::int32_t m_choice = 0;
  std::int32_t m_scores[20] = {};
  bool m_live = false;
  VoiceRecogResult m_result;
  void DoDataExchange(CDataExchange& dx) override;
  // The selected rows as OK takes them, without closing; false when a score is refused.
  bool TakeEntries();
  // The outcome button selected now.
  int SelectedOutcome() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { EndDialog(2); }
  void keyPressEvent(QKeyEvent* event) override;

 private:
  VoiceRecogRequest* request_;
  std::int32_t countIndex_ = 0;
};
