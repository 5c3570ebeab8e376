/*
 * Looks up fixed texts by number in a compiled-in table. LoadString hands out the UTF-8 text as
 * its own copy, and LoadStringSjis passes that result through the project code's converter.
 */
#include "string_table.h"

#include "project_paths.h"

namespace {

struct StringEntry {
  unsigned id;
  const char* text;
};

// Ids must stay unique, since the first match wins; their order is free. Entries 130 and 132 hold
// seven fields split by newlines, and the empty second and third fields of 132 keep the later ones
// in position.
constexpr StringEntry kStrings[] = {
    {104, "Windows ソケットの初期化に失敗しました。"},
    {130, "VM windowTitle\nConsole\nVM fileNewName\nVM filterName\nVM filterExt\nVM regFileTypeId\nVM regFileTypeName"},
    {132, "VM windowTitle\n\n\nVM filterName\nVM filterExt\nVM regFileTypeId\nVM regFileTypeName"},
    {32000, "メイン液晶"},
    {32001, "背面液晶"},
    {32002, "キーパッド"},
    {32003, "イベント通知"},
    {32004, "コンソール"},
    {32010, "状態更新"},
    {32011, "K!アプリ設定"},
    {32012, "端末設定"},
    {32013, "オプション"},
    {32015, "プッシュ通知"},
    {32016, "履歴起動"},
    {32100, "ＭＳ ゴシック"},
    {32101, "QUOR SDK Emuration Application"},
    {32102, "QUORプロジェクト選択"},
    {32200, "QUOR emulatorを終了するにはVM の電源を OFF にしてください"},
    {32222, "作業中のプロジェクトデータを保存します。よろしいですか？"},
    {32224, "変更された3Dエンジンは次回起動時から有効になります。"},
    {32400, " : "},
    {32401, "<RUN>"},
    {32402, "<SUSPEND>"},
    {32403, "<SUSPEND_TEMPORARY>"},
    {57664, "About QUOR Emulator"},
};

}  // namespace

std::string LoadString(unsigned id) {
  for (const StringEntry& entry : kStrings)
    if (entry.id == id) return entry.text;
  return std::string();
}

std::string LoadStringSjis(unsigned id) { return HostTextToStored(LoadString(id)); }
