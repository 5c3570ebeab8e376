/*
 * Runs one recognition at a time. VoiceRecogStart parses the grammar into the single g_request
 * record and starts a detached worker, which sends the record to the GUI thread and waits. There
 * VoiceRecogHandleRequest runs the dialog modally and turns its end into a code. The worker then
 * reports through the callback, frees the grammar and releases the record for the next start.
 * Candidate queries read the open dialog, or g_result once it is gone.
 */
#include "voice_recognition.h"

#include <QComboBox>
#include <QKeyEvent>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vm/platform/log/emu_log.h"
#include "gui_thread.h"
#include "native_device_records.h"
#include "page_helpers.h"
#include "ui_responders.h"
#include "win_vm_interface.h"

namespace {

constexpr int kRows = 20;
constexpr std::int32_t kOutcomeCodes[] = {-11, -12, 512, -1};  // choices 1 to 4

// Touched only on the GUI thread: other threads reach the dialog through CallOnGuiThread.
CVoiceRecogDlg* g_dialog = nullptr;
VoiceRecogRequest g_request;
VoiceRecogResult g_result;
std::atomic<int> g_language{1};
std::atomic<bool> g_workerBusy{false};
std::atomic<bool> g_started{false};

// In Japanese mode only the single-byte half-width katakana of Shift_JIS pass, so letters, spaces
// and two-byte characters are refused.
bool IsWordCharacter(unsigned char c, bool japanese) {
  if (japanese) return c >= 0xA6 && c <= 0xDF;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '\'' || c == '-';
}

int CheckWord(const std::string& word) {
  if (word.size() > 20) return -3;
  bool japanese = g_language.load() == 1;
  for (unsigned char c : word)
    if (!IsWordCharacter(c, japanese)) return -4;
  return 0;
}

bool EndsList(const char* p) { return std::strncmp(p, "END", 3) == 0; }

void WorkerBody(VoiceRecogRequest* request) {
  LRESULT result = SendNativeUiRequest(kNativeUiVoiceRecognition, reinterpret_cast<LPARAM>(request));
  // 1024 brings no callback here: VoiceRecogStop sends that code itself and VoiceRecogAbort sends
  // none. A callback that calls VoiceRecogStart gets 512, since the record is still busy.
  if (request->callback) {
    if (result == 0) request->callback(request->cookie, g_result.count);
    else if (result != 1024) request->callback(request->cookie, static_cast<std::int32_t>(result));
  }
  VoiceRecogFreeGrammar(request->grammar);
  request->grammar = nullptr;
  request->worker = -1;
  g_workerBusy = false;
}

// Ends the open dialog with 1024 (stop or abort) and gives the GUI time to close it.
void EndOpenDialog() {
  bool ended = CallOnGuiThread([]() -> LRESULT {
                 if (!g_dialog) return 0;
                 g_dialog->EndDialog(1024);
                 return 1;
               }) != 0;
  if (ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// n counts from 1, and a number outside 1..20 gives 0. While the dialog is live its controls are
// read afresh; if a score is refused, the values taken before stay.
int Candidate(int n, bool score) {
  if (n < 1 || n > kRows) return 0;
  return static_cast<int>(CallOnGuiThread([n, score]() -> LRESULT {
    const VoiceRecogResult* result = &g_result;
    if (g_dialog) {
      if (g_dialog->m_live) g_dialog->TakeEntries();
      result = &g_dialog->m_result;
    }
    return score ? result->scores[n - 1] : result->ids[n - 1];
  }));
}

}  // namespace

// Also takes a half-filled grammar, since count covers just the words already copied. The struct
// itself must come from new.
void VoiceRecogFreeGrammar(VoiceGrammar* grammar) {
  if (!grammar) return;
  for (int i = 0; i < grammar->count; ++i) std::free(grammar->words[i]);
  std::free(grammar->words);
  std::free(grammar->ids);
  delete grammar;
}

// Expects an empty grammar, as its arrays are overwritten. With the language not Japanese, "1:RED
// 2:DARK BLUE END" gives 1 RED and 2 DARK BLUE: the colon after 2 is found first, and the last
// space before it ends RED. The second word has no later colon, so the closing END bounds it.
int VoiceRecogParseGrammar(const char* text, VoiceGrammar* grammar) {
  if (std::strlen(text) > 500) return -1;
  std::vector<std::pair<std::int32_t, std::string>> entries;
  const char* p = text;
  const char* const end = text + std::strlen(text);
  for (;;) {
    if (*p == '\0') return -5;
    const char* digits = p;
    long id = 0;
    while (*p >= '0' && *p <= '9') {
      id = id * 10 + (*p - '0');
      // Testing inside the loop stops a long run of digits before id can overflow; 9999 also fits
      // the 16-bit ids of VoiceRecogResult.
      if (id > 9999) return -5;
      ++p;
    }
    if (p == digits || *p != ':') return -5;
    const char* word = ++p;
    const char* colon = std::strchr(word, ':');
    const char* wordEnd = nullptr;
    if (colon) {
      // Searches backwards because a word may itself contain spaces.
      for (const char* b = colon - 1; b >= word; --b)
        if (*b == ' ') {
          wordEnd = b;
          break;
        }
      if (!wordEnd) return -5;
    } else {
      if (end - word < 4 || std::strcmp(end - 4, " END") != 0) return -5;
      wordEnd = end - 4;
      if (wordEnd == word) return -5;
    }
    std::string text(word, wordEnd);
    if (int error = CheckWord(text)) return error;
    entries.emplace_back(static_cast<std::int32_t>(id), text);
    p = wordEnd + 1;
    if (EndsList(p)) break;
  }
  grammar->ids = static_cast<std::int32_t*>(std::calloc(entries.size(), sizeof(std::int32_t)));
  grammar->words = static_cast<char**>(std::calloc(entries.size(), sizeof(char*)));
  // The loop ends only after adding an entry, so a null here means no memory. The caller frees
  // whatever was filled.
  if (!grammar->ids || !grammar->words) return -5;
  for (const auto& [id, word] : entries) {
    char* copy = static_cast<char*>(std::malloc(word.size() + 1));
    if (!copy) return -5;
    std::memcpy(copy, word.c_str(), word.size() + 1);
    grammar->ids[grammar->count] = id;
    grammar->words[grammar->count++] = copy;
  }
  return 0;
}

int VoiceRecogReset() {
  g_dialog = nullptr;  // at program start, on the GUI thread
  g_request.worker = -1;
  return 1;
}

void VoiceRecogSetLanguage(std::int32_t japanese) { g_language = japanese == 1 ? 1 : 0; }

int VoiceRecogStart(const char* text, int silenceTimeout, int voiceTimeout, int maxCandidates, VoiceRecogCallback callback,
                    std::int32_t cookie) {
  bool dialogOpen = CallOnGuiThread([]() -> LRESULT { return g_dialog != nullptr; }) != 0;
  // An earlier recognition whose dialog is not open yet still owns the record.
  if (dialogOpen || g_workerBusy) return 512;
  auto silence = static_cast<std::int16_t>(silenceTimeout), voice = static_cast<std::int16_t>(voiceTimeout);
  if (silence < 0 || silence > 10000) return -11;
  if (voice < 0 || voice > 10000) return -12;
  if (maxCandidates < 1 || maxCandidates > kRows) return -8;
  auto* grammar = new (std::nothrow) VoiceGrammar;
  if (!grammar) return -5;
  if (int error = VoiceRecogParseGrammar(text ? text : "", grammar)) {
    VoiceRecogFreeGrammar(grammar);
    return error;
  }
  g_request.grammar = grammar;
  g_request.callback = callback;
  g_request.cookie = cookie;
  g_request.maxCandidates = static_cast<std::int16_t>(maxCandidates);
  // Must come before the thread starts: a worker that finished first would clear the flag, and
  // setting it afterwards would leave it on for good.
  g_workerBusy = true;
  g_started = true;
  try {
    std::thread(WorkerBody, &g_request).detach();  // it ends by itself once the GUI answered
  } catch (...) {
    g_workerBusy = false;
    VoiceRecogFreeGrammar(grammar);
    g_request.grammar = nullptr;
    return 512;
  }
  g_request.worker = 1;
  return 0;
}

// The callback runs on the caller's thread, and also when no dialog was open, because g_started is
// never cleared once set.
void VoiceRecogStop() {
  EndOpenDialog();
  if (g_started && g_request.callback) g_request.callback(g_request.cookie, 1024);
}

void VoiceRecogAbort() { EndOpenDialog(); }

int VoiceRecogGetCandidateWord(int n) { return Candidate(n, false); }
int VoiceRecogGetCandidateScore(int n) { return Candidate(n, true); }

LRESULT VoiceRecogHandleRequest(LPARAM lParam) {
  auto* request = reinterpret_cast<VoiceRecogRequest*>(lParam);
  if (!request || !request->grammar) return -1;
  auto* dialog = new (std::nothrow) CVoiceRecogDlg(request);
  if (!dialog) return -1;
  g_dialog = dialog;
  int end = dialog->DoModal();
  // A failure button overrides the end code. With success selected the end code passes through: 0
  // from OK, 2 from cancel, 1024 from EndOpenDialog. The buttons are read directly because cancel
  // does not update m_choice.
  int choice = dialog->SelectedOutcome();
  LRESULT result = end;
  if (choice == 0) g_result = dialog->m_result;
  else if (choice >= 1 && choice <= 4) result = kOutcomeCodes[choice - 1];
  g_dialog = nullptr;
  delete dialog;
  return static_cast<std::int16_t>(result);
}

CVoiceRecogDlg::CVoiceRecogDlg(VoiceRecogRequest* request) : CDialog("音声認識ダイアログ", nullptr), request_(request) {
  BeginGroup(QString());
  AddStatic(28510, "音声認識タスク状態：---");
  AddCombo(28520, "認識候補数(&C)");
  BeginGroup("候補名 / スコア");
  for (int i = 0; i < kRows; ++i) {
    AddCombo(28530 + i, QString::number(i + 1));
    SameRow();
    AddEdit(28560 + i, QString());
    AddSpin(28590 + i, 28560 + i);
  }
  BeginGroup("認識結果(&R)");
  // The order must match kOutcomeCodes, because the choice is a position and not an id offset:
  // 28516 is position 4 and gives -1.
  AddRadioGroup({{28511, "成功"}, {28512, "無音タイムアウトエラー"}, {28513, "音声タイムアウトエラー"}, {28514, "開始エラー"},
                 {28516, "その他のエラー"}},
                true);
  EndGroup();
  AddOkCancel(false, "OK(&O)");
}

void CVoiceRecogDlg::DoDataExchange(CDataExchange& dx) {
  DDX_CBIndex(dx, 28520, countIndex_);
  for (int i = 0; i < kRows; ++i) {
    DDX_Text(dx, 28560 + i, m_scores[i]);
    // These limits let TakeEntries store the score in 16 bits unchanged.
    DDV_MinMaxInt(dx, m_scores[i], -32000, 32767);
  }
  DDX_Radio(dx, 28511, m_choice);
}

// With no button checked the answer is 0, the same as success.
int CVoiceRecogDlg::SelectedOutcome() const {
  const std::vector<int>& ids = RadioGroup(28511);
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (IsChecked(ids[i])) return static_cast<int>(i);
  return 0;
}

bool CVoiceRecogDlg::OnInitDialog() {
  const VoiceGrammar& grammar = *request_->grammar;
  // Words after the twentieth are not offered. A list index equals the index in the grammar, on
  // which TakeEntries relies.
  int n = std::min(grammar.count, kRows);
  auto* count = Item<QComboBox>(28520);
  for (int i = 1; i <= n; ++i) count->addItem(QString::number(i));
  for (int row = 0; row < kRows; ++row) {
    auto* spin = Item<CStepSpinButtonCtrl>(28590 + row);
    spin->SetRange(-32000, 32767);
    spin->SetStep(100);
    auto* list = Item<QComboBox>(28530 + row);
    if (row < n) {
      for (int w = 0; w < n; ++w) list->addItem(SjisToQString(grammar.words[w]));
      list->setCurrentIndex(row);
    } else {
      for (int id : {28530 + row, 28560 + row, 28590 + row}) EnableItem(id, false);
    }
    m_result.ids[row] = static_cast<std::int16_t>(row);
    m_result.scores[row] = 0;
  }
  m_result.count = 0;
  CDialog::OnInitDialog();
  count->setCurrentIndex(0);
  m_live = true;
  // This call comes on the GUI thread, unlike the final one, which the worker makes.
  if (request_->callback) request_->callback(request_->cookie, 256);
  return true;
}

bool CVoiceRecogDlg::TakeEntries() {
  if (!UpdateData(true)) return false;
  int count = countIndex_ + 1;
  for (int i = 0; i < count && i < kRows; ++i) {
    int word = Item<QComboBox>(28530 + i)->currentIndex();
    m_result.ids[i] = word >= 0 && word < request_->grammar->count ? static_cast<std::int16_t>(request_->grammar->ids[word]) : 0;
    m_result.scores[i] = static_cast<std::int16_t>(m_scores[i]);
  }
  return true;
}

void CVoiceRecogDlg::OnOK() {
  if (!UpdateData(true)) return;
  EmuLogInfo("VoiceRecogDlg", __LINE__, "CVoiceRecogDlg::OnOK() \n");
  int count = countIndex_ + 1;
  // With maxCandidates 3, choosing 4 warns and leaves the dialog open.
  if (count > request_->maxCandidates) {
    AfxMessageBox("警告：認識候補数が最大値を超えています.");
    return;
  }
  TakeEntries();
  m_result.count = static_cast<std::int16_t>(count);
  // From here on queries return the accepted values instead of reading the controls again.
  m_live = false;
  EndDialog(0);
}

// F5 goes to the VM as 118, or as 116 with Ctrl held, and the base class still receives the key.
void CVoiceRecogDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    if (CWinVMInterface* vm = GetVMInterface()) vm->KeyEvent(event->modifiers() & Qt::ControlModifier ? 116 : 118, 1);
  }
  CDialog::keyPressEvent(event);
}
