/*
 * Shows the dialogs in which the user answers for the handset's native functions, such as barcode
 * reading, camera, calls, mail, text entry, position and TV. In the usual course the caller fills
 * the request fields, OnInitDialog shows them, the user picks an outcome, and the caller reads the
 * choice, result or text from the dialog's members. Controls are found by number, and radio and
 * combo choices travel as zero-based positions, so the order of the entries is part of the
 * contract with the callers. Several dialogs override OnOK to check, cut or translate the input
 * before they end. The anonymous helpers hold what the capture and outcome dialogs have in common.
 */
#include "native_device_dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "dialog_strings.h"
#include "emulator_mode_settings.h"
#include "vm/platform/log/emu_log.h"
#include "page_helpers.h"
#include "position_forms.h"
#include "project_data.h"
#include "ui_responders.h"
#include "vm/platform/vm_word.h"

namespace {

const char* const kAllFilesFilter = "すべてのファイル (*.*) | *.*||";

// Keeps the order of the list, because the position of a button is the choice that DDX_Radio later
// reports.
std::vector<std::pair<int, QString>> Radios(std::initializer_list<std::pair<int, const char*>> radios) {
  std::vector<std::pair<int, QString>> out;
  for (const auto& [id, text] : radios) out.emplace_back(id, QString::fromUtf8(text));
  return out;
}

// The first id in the list also names the whole group: callers pass it again to DDX_Radio and
// RadioGroup.
void AddOutcomeRadios(CDialogForm& form, const char* title, std::initializer_list<std::pair<int, const char*>> radios) {
  form.BeginGroup(title);
  form.AddRadioGroup(Radios(radios));
  form.EndGroup();
}

// Picks a file for a path edit; true when chosen.
bool BrowseExistingFile(std::string* chosen) {
  FileDialogCall call;
  call.open = true;
  call.filter = kAllFilesFilter;
  call.initialPath = "*.*";
  call.flags = 0x1000 | 0x800 | 0x4 | 0x8;  // file and path must exist, hide read-only, keep the folder
  return RunFileDialog(call, chosen);
}

// The path of a capture dialog: at most 260 characters, required with "成功".
void ExchangeCapturePath(CDataExchange& dx, std::string& path, std::int32_t choice) {
  // choice arrives by value, so the caller must exchange its radio group first; otherwise the test
  // below would judge the previous outcome. An empty path is refused only with choice 0 and is
  // accepted with each error outcome.
  DDX_Text(dx, 20020, path);
  DDV_MaxChars(dx, path, 260);
  if (dx.IsSaving() && choice == 0 && path.empty()) dx.Fail(DialogString(32219));
}

const char* QualityText(int quality) {
  switch (quality) {
    case 1: return "QUALITY_NORMAL";
    case 2: return "QUALITY_FINE";
    case 3: return "QUALITY_SUPERFINE";
    // An unknown quality leaves the field blank instead of showing the number.
    default: return "";
  }
}

const char* FormatText(int format) {
  switch (format) {
    case 1: return "FORMAT_JPEG";
    case 2: return "FORMAT_PNG";
    default: return "";
  }
}

void LogInfo(const char* text) { EmuLogInfo("IrRemoconDlg", __LINE__, "%s\n", text); }

}  // namespace

// One text shared by all barcode dialogs of the process. It starts empty and is written only after
// OnOK has accepted the input, so a cancelled or refused entry leaves the earlier text to be
// offered next time.
std::string& CBarcodeDlg::LastText() {
  static std::string text;
  return text;
}

CBarcodeDlg::CBarcodeDlg(QWidget* parent) : CDialog("バーコード", parent) {
  SetContextHelp(kHelpRightClick);
  BeginGroup(QString());
  AddEdit(21020, "認識データ(&B):");
  EndGroup();
  // The ids are not in ascending order: 21055 stands second. Counted by position, it is choice 1
  // and 21051 is choice 2, so do not derive a choice from the id.
  AddOutcomeRadios(*this, "認識結果(&R)",
                   {{21050, "成功"}, {21055, "ユーザーキャンセルによる終了"}, {21051, "読み取りを行ったがJavaへ通知できない"},
                    {21052, "読み取り不可"}, {21053, "その他のエラー"}, {21054, "システムエラー"}});
  AddOkCancel();
  m_text = LastText();
}

void CBarcodeDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, 21020, m_text);
  DDX_Radio(dx, 21050, m_choice);
}

bool CBarcodeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableItem(21020, m_choice == 0);
  return true;
}

void CBarcodeDlg::OnCommand(int id) {
  const std::vector<int>& group = RadioGroup(21050);
  // Clicks on other controls also arrive here; the search keeps them from changing the edit.
  // Recognised data goes with the first button, success, alone.
  if (std::find(group.begin(), group.end(), id) != group.end()) EnableItem(21020, id == 21050);
}

void CBarcodeDlg::OnOK() {
  if (!UpdateData(true)) return;
  // The limit is counted in bytes, and exactly 1024 still passes. Too long and not half-width
  // share one message; both keep the dialog open with the focus on the edit.
  if (m_text.size() > 1024 || !IsHalfWidthText(m_text)) {
    AfxMessageBox(DialogString(32229));
    GetDlgItem(21020)->setFocus();
    return;
  }
  LastText() = m_text;
  EndDialog(IDOK);
}

// Template 31800 differs from the others in three ways: its caption, a read-only URL, and the
// false it passes to AddOkCancel.
CUrlRequestDlg::CUrlRequestDlg(QWidget* parent, int templateId)
    : CDialog(templateId == 31800 ? "プラットフォームリクエスト" : "サンプルダイアログ", parent) {
  BeginGroup(QString());
  AddEdit(21510, "URL: ", templateId == 31800 ? kEditReadOnly : kEditPlain);
  EndGroup();
  AddOkCancel(templateId != 31800);
}

// Nothing typed into the URL is used: the dialog opens on OK, so the URL is shown as a
// whole (or elided, with its tooltip) rather than scrolled in an edit with the focus.
bool CUrlRequestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  GetDlgItem(IDOK)->setFocus();
  return true;
}

CCameraDlg::CCameraDlg(QWidget* parent) : CDialog("カメラ", parent) {
  SetContextHelp(kHelpRightClick);
  BeginGroup("撮影要求");
  AddEdit(22060, "画像サイズ", kEditReadOnly);
  AddEdit(22061, "画像品質", kEditReadOnly);
  AddEdit(22062, "画像保存形式", kEditReadOnly);
  AddEdit(22063, "フレーム画像", kEditReadOnly);
  BeginGroup(QString());
  AddEdit(20020, "撮影画像(&I)");
  SameRow();
  AddButton(22040, "参照(&B)...");
  EndGroup();
  AddOutcomeRadios(*this, "撮影結果(&R)",
                   {{22050, "成功"}, {22051, "画像サイズエラー"}, {22052, "画像フォーマットエラー"}, {22053, "画質サポートエラー"},
                    {22054, "フレームサポートエラー"}, {22055, "フレームエラー"}, {22056, "起動時エラー"}, {22057, "その他のエラー"}});
  AddOkCancel();
}

void CCameraDlg::DoDataExchange(CDataExchange& dx) {
  // The radio group goes first because ExchangeCapturePath needs the new m_choice to decide
  // whether a path is required.
  DDX_Radio(dx, 22050, m_choice);
  ExchangeCapturePath(dx, m_path, m_choice);
}

bool CCameraDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The request fields are written once here and take no part in DoDataExchange, so nothing from
  // them comes back on OK.
  SetItemText(22060, QString::number(m_imageSize));
  SetItemText(22061, QualityText(m_quality));
  SetItemText(22062, FormatText(m_format));
  SetItemText(22063, m_frameName.empty() ? QString("(null)") : SjisToQString(m_frameName));
  return true;
}

void CCameraDlg::OnCommand(int id) {
  if (id == 22040) {
    std::string chosen;
    if (!BrowseExistingFile(&chosen)) return;
    // Puts the file into the edit only. m_path receives it with the next saving exchange, which
    // also applies the length check.
    SetItemText(20020, QString::fromStdString(chosen));
    GetDlgItem(IDOK)->setFocus();
    return;
  }
  const std::vector<int>& group = RadioGroup(22050);
  if (std::find(group.begin(), group.end(), id) == group.end()) return;
  // A picture is needed only for success, so the path and its browse button follow the first radio
  // button.
  EnableItem(20020, id == 22050);
  EnableItem(22040, id == 22050);
}

CVideoCameraDlg::CVideoCameraDlg(QWidget* parent) : CDialog("ビデオカメラ", parent) {
  SetContextHelp(kHelpRightClick);
  BeginGroup("撮影要求");
  AddEdit(22210, "撮影種別", kEditReadOnly);
  AddEdit(22211, "画像サイズ", kEditReadOnly);
  BeginGroup(QString());
  AddEdit(20020, "撮影画像(&I)");
  SameRow();
  AddButton(22230, "参照(&B)...");
  EndGroup();
  AddOutcomeRadios(*this, "撮影結果(&R)", {{22240, "成功"}, {22251, "起動前のエラー"}, {22252, "その他のエラー"}});
  AddOkCancel();
}

void CVideoCameraDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, 22240, m_choice);
  ExchangeCapturePath(dx, m_path, m_choice);
}

bool CVideoCameraDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetItemText(22210, m_mode == 1 ? "非制限モード" : "メールモード");
  // Sizes 0 to 2 are shown as they are and anything else as 3: both -1 and 7 appear as 3.
  SetItemText(22211, QString::number(m_imageSize >= 0 && m_imageSize <= 2 ? m_imageSize : 3));
  return true;
}

void CVideoCameraDlg::OnCommand(int id) {
  if (id == 22230) {
    std::string chosen;
    if (!BrowseExistingFile(&chosen)) return;
    SetItemText(20020, QString::fromStdString(chosen));
    GetDlgItem(IDOK)->setFocus();
    return;
  }
  // The ids do not run on from 22240, so they are listed one by one. A button added to the group
  // has to be added here too.
  if (id == 22240 || id == 22251 || id == 22252) {
    EnableItem(20020, id == 22240);
    EnableItem(22230, id == 22240);
  }
}

// The id given to the base must be the one AddCombo uses for the outcome list below.
CVoiceCallDlg::CVoiceCallDlg(QWidget* parent) : COutcomeListDlg("音声通話", parent, 27020) {
  BeginGroup(QString());
  AddStatic(27010, "発信先：");
  AddCombo(27020, "通話終了理由",
           {"正常終了", "ユーザキャンセル", "フォーマットエラー", "圏外", "オフライン", "相手話中", "その他起動前失敗",
            "起動後のその他のエラー"});
  EndGroup();
  AddOkCancel();
}

bool CVoiceCallDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // SetItemText replaces the whole label, so the prefix from the constructor has to be repeated.
  SetItemText(27010, "発信先：" + SjisToQString(m_number));
  return true;
}

CFileViewDlg::CFileViewDlg(const QString& caption, QWidget* parent) : CDialog(caption, parent) {
  BeginGroup(QString());
  AddStatic(20010, "再生ﾌｧｲﾙ名:");
  AddEdit(20020, QString(), kEditReadOnly);
  EndGroup();
  AddOkCancel();
}

bool CFileViewDlg::OnInitDialog() {
  // Any mode other than 1 and 2 keeps the label set by the constructor.
  if (m_mode == 1) SetItemText(20010, "パス名");
  else if (m_mode == 2) SetItemText(20010, "パス名（添付ファイル)");
  SetItemText(20020, QString::fromStdString(m_text));
  return true;
}

CImportDlg::CImportDlg(QWidget* parent) : COutcomeListDlg("ｲﾝﾎﾟｰﾄ", parent, 24510) {
  BeginGroup(QString());
  AddCombo(24510, "インポート終了理由",
           {"正常終了", "キャンセル", "ファイルフォーマットが不正", "空き領域がないため登録エラー", "それ以外の起動前の場合の失敗",
            "起動後のその他のエラー"});
  EndGroup();
  AddOkCancel();
}

void CImportDlg::OnOK() {
  // Indexed by the position in the combo, so both lists must keep the same order and length: the
  // third entry, choice 2, gives -5 and the fifth gives -4. A choice outside 0 to 5, such as -1
  // for no selection, gives -99, the same as the last entry.
  static const std::int32_t kResults[] = {0, -1, -5, -6, -4, -99};
  if (!UpdateData(true)) return;
  m_result = m_choice >= 0 && m_choice < 6 ? kResults[m_choice] : -99;
  EndDialog(IDOK);
}

CIrRemoconDlg::CIrRemoconDlg(QWidget* parent) : CDialog("赤外線リモコン", parent) {
  BeginGroup(QString());
  AddEdit(25011, "送信データ番号：", kEditNumber);
  AddSpin(25010, 25011);
  SameRow();
  AddStatic(25030, QString());
  AddCombo(25020, QString());
  EndGroup();
  AddOkCancel(false);
  AddButton(25040, "NG");
}

bool CIrRemoconDlg::OnInitDialog() {
  if (!m_entries) return true;
  // With no entries there is no valid number to type, so the edit, spin and list are disabled.
  // Otherwise the highest number is one below the count: 3 entries are shown as 0 to 2.
  if (m_count < 1) {
    SetItemText(25030, "送信データなし");
    for (int id : {25011, 25010, 25020}) EnableItem(id, false);
    return true;
  }
  SetItemText(25030, QString::asprintf("(0 ～ %ld)", static_cast<long>(m_count - 1)));
  auto* spin = Item<CStepSpinButtonCtrl>(25010);
  spin->SetRange(0, m_count - 1);
  SetItemText(25011, "0");
  // The signal is connected further down, after the text has been set, so the first listing has to
  // be filled by this direct call.
  OnEditChanged(25011);
  auto* edit = Item<QLineEdit>(25011);
  edit->setFocus();
  edit->selectAll();
  // The edit is also the context object, so Qt drops the connection when the edit is destroyed.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { OnEditChanged(25011); });
  return true;
}

// Turns one entry into lines of text for the combo list, which serves here as a display and not as
// a choice. The lines keep a fixed order, with the data dump between the bit count and the repeat
// settings.
QStringList CIrRemoconDlg::EntryLines(const InfraredEntry& e, int n) {
  QStringList lines;
  lines << QString::asprintf("送信データ %d", n) << QString::asprintf("スタートビット High:%d", e.startHigh)
        << QString::asprintf("スタートビット Low :%d", e.startLow) << QString::asprintf("ストップビット High:%d", e.stopHigh)
        << QString::asprintf("論理 0 指定:%d", e.logic0) << QString::asprintf("論理 0 High時間設定:%d", e.logic0High)
        << QString::asprintf("論理 0 Low 時間設定:%d", e.logic0Low) << QString::asprintf("論理 1 High時間設定:%d", e.logic1High)
        << QString::asprintf("論理 1 Low 時間設定:%d", e.logic1Low) << QString::asprintf("キャリア High時間設定:%d", e.carrierHigh)
        << QString::asprintf("キャリア Low 時間設定:%d", e.carrierLow)
        << QString::asprintf("データサイズ(送信ビット数):%d", e.dataBits) << QString("送信データ(16進):");
  // The bytes up to the first zero byte, 16 to a line numbered from 0.
  const auto* bytes = quor::fromVmWord<const unsigned char>(e.data);
  QString line;
  int inLine = 0, lineNumber = 0;
  for (std::size_t i = 0; bytes && bytes[i] != 0; ++i) {
    if (inLine == 0) line = QString::asprintf("%04x: ", lineNumber);
    line += QString::asprintf(" %02x", bytes[i]);
    if (++inLine == 8) line += " ";
    if (inLine == 16) {
      lines << line;
      inLine = 0;
      ++lineNumber;
    }
  }
  // Adds a last line that is not full. After exactly 16 bytes inLine is back at 0, so no empty
  // line follows.
  if (inLine > 0) lines << line;
  lines << QString::asprintf("リピートインターバルのLow間隔時間設定:%d", e.repeatInterval)
        << QString::asprintf("リピート回数:%d", e.repeatCount);
  return lines;
}

void CIrRemoconDlg::OnEditChanged(int id) {
  if (id != 25011 || !m_entries) return;
  auto* list = Item<QComboBox>(25020);
  // Cleared before the number is checked, so an empty, non-numeric or out-of-range entry leaves an
  // empty list and not the previous entry's data.
  list->clear();
  bool ok = false;
  int n = ItemText(25011).toInt(&ok);
  if (ok && n >= 0 && n <= m_count - 1) list->addItems(EntryLines(m_entries[n], n));
}

// The common exit of this dialog. OK ends with 0, cancel and NG with -1, abort and closing the
// window with -99. Both negative values return IDCANCEL, so a caller that must tell them apart has
// to read m_result.
void CIrRemoconDlg::End(int value) {
  m_result = value;
  EmuLogInfo("IrRemoconDlg", __LINE__, "[Log]CIrRemoconDlg::DoEndDialog(%d)\n", value);
  EndDialog(value == 0 ? IDOK : IDCANCEL);
}

void CIrRemoconDlg::OnOK() {
  LogInfo("[Log]CIrRemoconDlg::Onok() ");
  End(0);
}

void CIrRemoconDlg::OnCancel() {
  LogInfo("[Log]CIrRemoconDlg::OnCancel() ");
  End(-1);
}

void CIrRemoconDlg::OnCommand(int id) {
  if (id != 25040) return;
  LogInfo("[Log]CIrRemoconDlg::OnNg() ");
  End(-1);
}

void CIrRemoconDlg::CommandAbort() {
  LogInfo("[Log]CIrRemoconDlg::OnCommandAbort() ");
  End(-99);
}

void CIrRemoconDlg::closeEvent(QCloseEvent* event) {
  // Keeps Qt from closing the window on its own, so that the dialog ends through End and has a
  // result. Once it is hidden, a late close event must not replace a result already given, such as
  // 0, with -99.
  event->ignore();
  if (!isVisible()) return;
  LogInfo("[Log]CIrRemoconDlg::OnClose() ");
  End(-99);
}

CMailRemainderDlg::CMailRemainderDlg(QWidget* parent) : COutcomeListDlg("ﾀﾞｲｱﾛｸﾞ", parent, 20050) {
  BeginGroup(QString());
  AddStatic(20010, "取得資源の管理ID：");
  AddStatic(20030, "リスト要素の管理ID：");
  AddCombo(20050, "続き受信操作結果：", {"続き受信操作成功", "続き受信操作失敗"});
  EndGroup();
  AddOkCancel(false);
}

bool CMailRemainderDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The constructor's label serves as a placeholder; the whole text is set again with the number
  // added.
  SetItemText(20010, QString("取得資源の管理ID：%1").arg(m_resourceId));
  SetItemText(20030, QString("リスト要素の管理ID：%1").arg(m_elementId));
  return true;
}

CMailSendDlg::CMailSendDlg(QWidget* parent) : COutcomeListDlg("ﾀﾞｲｱﾛｸﾞ", parent, 20050) {
  BeginGroup(QString());
  AddStatic(20010, "件　名：");
  AddStatic(20030, "宛　先：");
  AddCombo(20050, "送信結果：", {"送信成功", "送信失敗", "送信中断", "不明"});
  EndGroup();
  AddOkCancel(false);
}

bool CMailSendDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetItemText(20010, "件　名：" + SjisToQString(m_subject));
  SetItemText(20030, "宛　先：" + SjisToQString(m_destination));
  return true;
}

// The position of a box in the list is its bit in m_flags, so callers depend on the order. In the
// data update dialog, ticking the first and third boxes gives 1 + 4 = 5.
CFlagsDlg::CFlagsDlg(const QString& caption, QWidget* parent, std::vector<std::pair<int, QString>> boxes)
    : CDialog(caption, parent) {
  BeginGroup(QString());
  for (const auto& [id, text] : boxes) {
    AddCheck(id, text);
    ids_.push_back(id);
  }
  EndGroup();
  AddOkCancel();
}

void CFlagsDlg::DoDataExchange(CDataExchange& dx) {
  for (std::size_t bit = 0; bit < ids_.size(); ++bit) {
    std::int32_t on = (m_flags >> bit) & 1;
    DDX_Check(dx, ids_[bit], on);
    // Clears the bit and then sets it from the box, so bits without a box survive: with two boxes
    // and m_flags 4, ticking the first gives 5.
    if (dx.IsSaving()) m_flags = (m_flags & ~(1 << bit)) | (on << bit);
  }
}

CDataUpdateDlg::CDataUpdateDlg(QWidget* parent)
    : CFlagsDlg("ネイティブシステムによるデータ更新", parent,
                {{23010, "受信メールボックス の内容更新"}, {23020, "送信メールボックス の内容更新"},
                 {23030, "アドレス帳 の内容更新"}, {23040, "ファイルフォルダ の内容更新"}}) {}

CNewArrivalDlg::CNewArrivalDlg(QWidget* parent)
    : CFlagsDlg("新着状況の変更", parent, {{22510, "電話の新着状態"}, {22520, "メールの新着状態"}}) {}

CFepDlg::CFepDlg(QWidget* parent) : CDialog("FEP", parent) {
  BeginGroup(QString());
  // This edit is created by hand, so it has to be registered under its id before GetDlgItem or
  // Item can find it.
  auto* edit = new QPlainTextEdit(this);
  Register(24010, edit);
  PlaceRow(nullptr, edit);
  AddStatic(27540, QString());
  EndGroup();
  AddOkCancel();
}

void CFepDlg::DoDataExchange(CDataExchange& dx) {
  dx.PrepareControl(24010);
  // Either of two widgets can sit under this id. The typed lookup fails once OnInitDialog has put
  // in a one-line edit, and the plain DDX_Text takes over. Qt ends lines with \n while m_text uses
  // \r\n, so a two-line text typed as "a\nb" is stored as "a\r\nb" and turned back on loading.
  if (auto* multi = Item<QPlainTextEdit>(24010)) {
    if (dx.IsSaving()) m_text = QStringToSjis(multi->toPlainText().replace("\n", "\r\n"));
    else multi->setPlainText(SjisToQString(m_text).replace("\r\n", "\n"));
  } else {
    DDX_Text(dx, 24010, m_text);
  }
}

// The mask selects the lines: 1 the input mode, 2 the maximum length, 4 the line break rule. The
// heading stays whatever the mask. With mask 6, length 10 and style 2 it is followed by "最大長:10"
// and "改行:有効".
QString CFepDlg::Description(int style, int mode, int maxLength, int mask) {
  QString text = "初期入力モード:\r\n";
  if (mask & 1) {
    const char* name = "なんでも可";
    switch (mode) {
      case 1: name = "数字"; break;
      case 2: name = "半角文字入力"; break;
      case 4: name = "全角文字入力"; break;
      case 256: name = "EMAIL"; break;
      case 512: name = "URL"; break;
      case 1024: name = "電話番号"; break;
      default: break;
    }
    text += QString::fromUtf8(name) + "\r\n";
  }
  if (mask & 2) text += QString::asprintf("最大長:%d", maxLength) + "\r\n";
  if (mask & 4) text += QString("改行:") + ((style & 2) ? "有効" : "無効") + "\r\n";
  return text;
}

bool CFepDlg::OnInitDialog() {
  // A masked or single-line request gets a one-line edit in place of the multi-line one.
  if ((m_style & 1) || !(m_style & 4)) {
    QWidget* multi = GetDlgItem(24010);
    auto* edit = new QLineEdit(this);
    if (m_style & 1) edit->setEchoMode(QLineEdit::Password);
    delete multi->parentWidget()->layout()->replaceWidget(multi, edit);  // the old widget's item is ours
    multi->deleteLater();
    // Id 24010 must now lead to the new edit; otherwise the exchange would still use the one about
    // to be deleted.
    Register(24010, edit);
  }
  SetItemText(27540, Description(m_style, m_mode, m_maxLength, m_descriptionMask));
  // The base call comes last because it loads m_text into whatever is registered under 24010. Made
  // earlier, it would fill the edit that is then thrown away.
  return CDialog::OnInitDialog();
}

// Counts characters, not bytes: a double-byte Shift_JIS character and a CR LF pair each count as
// one and are never split. With maxLength 3, "a", one kanji, CR LF and "b" keep the first three, 5
// bytes, and lose the "b". A lead byte at the very end counts alone, and a maxLength of 0 or less
// gives an empty string.
std::string CFepDlg::CutToLength(const std::string& sjis, int maxLength) {
  std::size_t i = 0;
  for (int count = 0; i < sjis.size() && count < maxLength; ++count) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < sjis.size()) i += 2;
    else if (c == '\r' && i + 1 < sjis.size() && sjis[i + 1] == '\n') i += 2;
    else i += 1;
  }
  return sjis.substr(0, i);
}

void CFepDlg::OnOK() {
  if (!UpdateData(true)) return;
  // Text that is too long is shortened without a message, so the caller may get less than the user
  // typed.
  m_text = CutToLength(m_text, m_maxLength);
  EndDialog(IDOK);
}

CTvLaunchDlg::CTvLaunchDlg(QWidget* parent) : COutcomeListDlg("TV起動", parent, 29010) {
  BeginGroup(QString());
  AddEdit(29020, "チャンネル種別", kEditReadOnly);
  AddEdit(29030, "チャンネル番号", kEditReadOnly);
  AddCombo(29010, "戻り値", {"正常終了", "その他のエラー"});
  EndGroup();
  AddOkCancel();
}

bool CTvLaunchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetItemText(29020, QString::number(m_channelKind));
  SetItemText(29030, QString::number(m_channel));
  return true;
}

CTvStateDlg::CTvStateDlg(QWidget* parent) : COutcomeListDlg("テレビ状態", parent, 29510) {
  BeginGroup(QString());
  AddCombo(29510, "戻り値",
           {"起動可", "バッテリー残量少のため起動不可", "TV 視聴設定 OFF のため起動不可", "その他のエラー"});
  EndGroup();
  AddOkCancel();
}

// Unlike the compass and location dialogs, which edit m_copy, this one exchanges directly with the
// record behind m_location. That pointer must be set before the dialog opens, and a saving
// exchange changes the record at once.
CDevicePositionDlg::CDevicePositionDlg(QWidget* parent) : CDialog("位置(デバイス制御)", parent) {
  SetContextHelp(kHelpBoth);
  BuildDevicePositionControls(*this);
  AddRadioGroup(Radios({{11227, "成功"}, {11228, "エラー"}}), true);
  AddOkCancel();
}

void CDevicePositionDlg::DoDataExchange(CDataExchange& dx) {
  ExchangeDevicePosition(dx, *m_location);
  DDX_Radio(dx, 11227, m_choice);
}

CCompassDlg::CCompassDlg(QWidget* parent) : CRecordCopyDlg("方位(Location API)", parent) {
  BuildCompassControls(*this);
  AddRadioGroup(Radios({{11312, "成功"}, {11313, "エラー"}}), true);
  AddOkCancel();
}

void CCompassDlg::DoDataExchange(CDataExchange& dx) {
  ExchangeCompass(dx, m_copy);
  DDX_Radio(dx, 11312, m_choice);
}

bool CCompassDlg::OnInitDialog() {
  // The base call comes first so that the controls are loaded before their enabled state is set.
  CDialog::OnInitDialog();
  if (!OpenProjectHasOption(OptionPack::kLocationApi)) {
    EnableItem(11302, false);
    EnableItem(11304, false);
  }
  // On opening, the state comes from the record; after that OnCommand follows the check boxes, as
  // m_copy is not updated by a click.
  EnableItem(11307, m_copy.m_pitchValid != 0);
  EnableItem(11310, m_copy.m_rollValid != 0);
  return true;
}

void CCompassDlg::OnCommand(int id) {
  if (id == 11306) EnableItem(11307, IsChecked(11306));
  if (id == 11309) EnableItem(11310, IsChecked(11309));
}


CLocationDlg::CLocationDlg(QWidget* parent) : CRecordCopyDlg("位置(Location API)", parent) {
  BuildLocationControls(*this);
  AddRadioGroup(Radios({{11371, "成功"}, {11372, "エラー"}}), true);
  AddOkCancel();
}

void CLocationDlg::DoDataExchange(CDataExchange& dx) {
  ExchangeLocation(dx, m_copy);
  DDX_Radio(dx, 11371, m_choice);
}

bool CLocationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!OpenProjectHasOption(OptionPack::kLocationApi))
    for (int id : {11361, 11363, 11364, 11365, 11366, 11367, 11368, 11369}) EnableItem(id, false);
  EnableLocationEdits(*this, m_copy);
  return true;
}

void CLocationDlg::OnCommand(int id) {
  // Each of these three boxes governs the edit whose id is one higher. A new pair needs its line
  // here as well as its state on opening.
  if (id == 11364) EnableItem(11365, IsChecked(11364));
  if (id == 11366) EnableItem(11367, IsChecked(11366));
  if (id == 11368) EnableItem(11369, IsChecked(11368));
}


CFileSavePermissionDlg::CFileSavePermissionDlg(QWidget* parent) : COutcomeListDlg("ファイル保存可否", parent, 30530) {
  BeginGroup(QString());
  AddEdit(30510, "ファイルサイズ", kEditReadOnly);
  AddEdit(30520, "ファイルパス", kEditReadOnly);
  AddCombo(30530, "戻り値", {"正常終了", "空き容量が不足", "指定フォルダのファイル数制限超過", "ファイルタイプが不正"});
  EndGroup();
  AddOkCancel();
}

bool CFileSavePermissionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetItemText(30510, QString::number(m_size));
  SetItemText(30520, SjisToQString(m_path));
  return true;
}

CSecurityDlg::CSecurityDlg(QWidget* parent) : CDialog("セキュリティ", parent) {
  SetContextHelp(kHelpRightClick);
  BeginGroup("プロテクションドメイン");
  AddRadioGroup(Radios({{31010, "Untrustedでインストール"},
                        {31011, "Trusted (3rd Party Domain)でインストール"},
                        {31012, "Trusted (Operator Domain)でインストール"}}));
  EndGroup();
  AddOkCancel(false);
}

bool CSecurityDlg::OnInitDialog() {
  SetChecked(31010, true);
  // The third domain is offered in execution mode 2 only. The first button is ticked beforehand,
  // so the hidden one is not the starting choice.
  ShowItem(31012, GetExecutionMode() == 2);
  return true;
}

void CSecurityDlg::OnOK() {
  // The domain is the button's position plus one: 31011 gives 2. This relies on the three ids
  // being consecutive, and 1 also stands if no button is ticked.
  m_domain = 1;
  for (int i = 0; i < 3; ++i)
    if (IsChecked(31010 + i)) m_domain = i + 1;
  EndDialog(IDOK);
}

CSampleDlg::CSampleDlg(QWidget* parent) : CDialog("サンプルダイアログ", parent) {
  BeginGroup(QString());
  AddEdit(27510, "値１(&1): ");
  AddEdit(27520, "値２(&2): ");
  AddEdit(27530, "値3(&3): ");
  EndGroup();
  AddOkCancel();
}

void CSampleDlg::DoDataExchange(CDataExchange& dx) {
  // The three edits fill m_values in the order they appear, so the array needs at least three
  // entries.
  DDX_Text(dx, 27510, m_values[0]);
  DDX_Text(dx, 27520, m_values[1]);
  DDX_Text(dx, 27530, m_values[2]);
}
