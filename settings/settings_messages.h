// Message texts of the settings files and the hook through which they reach the user.
// This library has no GUI: the application installs a sink that shows a message box;
// without one, messages go to standard error.
#pragma once

#include <functional>
#include <string>

enum SettingsMessageId : int {
  kMsgFolderCreateFailed = 32210,     // "ディレクトリが作成できませんでした"
  kMsgSaveFileOpenFailed = 32211,     // "保存ファイルオープン（または作成）失敗 : "
  kMsgProjectSaveFailed = 32212,      // "プロジェクトデータ保存エラー"
  kMsgLoadFileOpenFailed = 32213,     // "読み込みファイルオープン失敗 : "
  kMsgStartupReadFailed = 32214,      // "プロジェクトデータ読み込みエラー"
  kMsgStartupSaveFailed = 32215,      // "システム設定保存エラー"
  kMsgProjectContentInvalid = 32230,  // "プロジェクトデータの内容が正しくありません"
  kMsgIllegalPathLength = 0,          // "illegal Path length!!" has no string id
};

// The text (UTF-8) of a message id; empty for unknown ids.
std::string SettingsMessageText(int id);

// Receives every message: the id (0 for literal texts) and the full UTF-8 text.
using SettingsMessageSink = std::function<void(int id, const std::string& text)>;

// Installs the sink; an empty function restores the standard-error default.
void SetSettingsMessageSink(SettingsMessageSink sink);

// Shows a message through the sink.
void ShowSettingsMessage(int id, const std::string& text);

// ShowFileError: the message of the id and, when a system error is given, a line feed
// and the system's text for it (cut to 255 bytes). errorNumber 0 means none.
void ShowFileError(int id, int errorNumber);
void ShowErrorMessage(const std::string& text, int errorNumber);
