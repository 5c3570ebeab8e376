/*
 * Builds the user's messages from an id or a literal text, adds the system's reason when there is
 * one, and passes them to the installed sink or to standard error. The other Show functions end in
 * ShowSettingsMessage, the single place that picks the target.
 */
#include "settings_messages.h"

#include <cstdio>
#include <mutex>

#include "vm/platform/host_file_open.h"

namespace {

std::mutex g_sinkLock;
SettingsMessageSink g_sink;

// The opener's reason for a file it refused (a FIFO, a link, a folder, too large), which
// the system's text would only blur ("No such device"); the system's text otherwise.
std::string SystemErrorText(int errorNumber) {
  std::string text = PsaiHostFileFailure(errorNumber);
  if (text.size() > 255) text.resize(255);
  return text;
}

}  // namespace

std::string SettingsMessageText(int id) {
  switch (id) {
    case kMsgFolderCreateFailed: return "ディレクトリが作成できませんでした";
    case kMsgSaveFileOpenFailed: return "保存ファイルオープン（または作成）失敗 : ";
    case kMsgProjectSaveFailed: return "プロジェクトデータ保存エラー";
    case kMsgLoadFileOpenFailed: return "読み込みファイルオープン失敗 : ";
    case kMsgStartupReadFailed: return "プロジェクトデータ読み込みエラー";
    case kMsgStartupSaveFailed: return "システム設定保存エラー";
    case kMsgProjectContentInvalid: return "プロジェクトデータの内容が正しくありません";
    default: return {};
  }
}

void SetSettingsMessageSink(SettingsMessageSink sink) {
  std::lock_guard<std::mutex> lock(g_sinkLock);
  g_sink = std::move(sink);
}

void ShowSettingsMessage(int id, const std::string& text) {
  // The sink is copied under the lock and called after it is released, so a sink may itself show a
  // message or install another sink without a deadlock. A sink that has just been replaced can
  // therefore still receive a message already on its way.
  SettingsMessageSink sink;
  {
    std::lock_guard<std::mutex> lock(g_sinkLock);
    sink = g_sink;
  }
  if (sink) {
    sink(id, text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void ShowErrorMessage(const std::string& text, int errorNumber) {
  std::string full = text;
  if (errorNumber != 0) full += "\n" + SystemErrorText(errorNumber);
  ShowSettingsMessage(0, full);
}

void ShowFileError(int id, int errorNumber) {
  std::string full = SettingsMessageText(id);
  if (errorNumber != 0) full += "\n" + SystemErrorText(errorNumber);
  ShowSettingsMessage(id, full);
}
