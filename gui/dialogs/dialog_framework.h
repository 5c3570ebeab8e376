// The small part of the dialog framework that the settings sheets, the wizard and the
// device dialogs are written against: controls addressed by their resource id, data
// exchange between controls and record fields with the framework's checks and messages,
// modal dialogs, property pages and property sheets (tabbed or wizard).
//
// A control's object name is its resource id (CDialogForm::GetDlgItem). DoDataExchange
// moves values with DDX_*/DDV_* and shows the framework's own messages ("%1 から %2
// までの整数を入力してください。" ...); text limits count Shift_JIS bytes. Pages load when
// shown and save when left and on OK; a failed check keeps the page in front. A wizard
// (SetWizardMode) ends with ID_WIZFINISH (12325). Tests answer modal dialogs through
// CDialog::SetShownHook.
#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win_messages.h"

class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class CStepSpinButtonCtrl;

// Shift_JIS record texts and the widgets' texts.
QString SjisToQString(const std::string& sjis);
// Characters without a Shift_JIS form become '?'.
std::string QStringToSjis(const QString& text);

// Thrown by a failed check: the exchange stops and the focus goes to the control.
struct DataExchangeFailure {
  int controlId;
};

class CDialogForm;

class CDataExchange {
 public:
  CDataExchange(CDialogForm* form, bool saving) : form_(form), saving_(saving) {}
  bool IsSaving() const { return saving_; }
  CDialogForm* Form() const { return form_; }
  // The control the following checks refer to.
  void PrepareControl(int id) { lastControl_ = id; }
  int LastControl() const { return lastControl_; }
  // Shows the message (exclamation icon) and fails on the last control.
  [[noreturn]] void Fail(const std::string& message);
  [[noreturn]] void FailSilently();

 private:
  CDialogForm* form_;
  bool saving_;
  int lastControl_ = 0;
};

// Controls of a dialog or page, looked up by id, with the builders the forms use.
class CDialogForm {
 public:
  enum EditStyle : unsigned { kEditPlain = 0, kEditReadOnly = 1, kEditNumber = 2, kEditMultiLine = 4 };

  explicit CDialogForm(QWidget* self) : self_(self) {}
  virtual ~CDialogForm() = default;

  QWidget* Self() const { return self_; }
  QWidget* GetDlgItem(int id) const;
  template <typename T>
  T* Item(int id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }
  void EnableItem(int id, bool enabled);
  void ShowItem(int id, bool shown);
  bool IsItemEnabled(int id) const;
  bool IsItemShown(int id) const;
  QString ItemText(int id) const;
  void SetItemText(int id, const QString& text);
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);

  // Moves the values between the controls and the fields; false when a check failed
  // (its message has been shown and the focus is on the control).
  bool UpdateData(bool save);
  virtual void DoDataExchange(CDataExchange&) {}

  // Builders: a group box (or the form itself) holding rows of label and control.
  QGridLayout* BeginGroup(const QString& title, int id = 0);
  void EndGroup();
  QLineEdit* AddEdit(int id, const QString& label, unsigned style = kEditPlain, int labelId = 0);
  CStepSpinButtonCtrl* AddSpin(int id, int buddyId);
  QAbstractButton* AddCheck(int id, const QString& label);
  // Radio buttons of one group, registered under the first id.
  void AddRadioGroup(const std::vector<std::pair<int, QString>>& radios, bool horizontal = false);
  QComboBox* AddCombo(int id, const QString& label, const std::vector<QString>& items = {});
  QPushButton* AddButton(int id, const QString& text);
  QLabel* AddStatic(int id, const QString& text);
  // Takes the form's spare height below the controls.
  void AddStretch();
  // Puts the next control in the same row as the previous one.
  void SameRow() { sameRow_ = true; }
  // The ids of the radio group registered under firstId.
  const std::vector<int>& RadioGroup(int firstId) const;
  // Called for button clicks, check and radio toggles by the user, combo selection and
  // edit text changes, with the control id.
  virtual void OnCommand(int /*id*/) {}
  virtual void OnComboChanged(int /*id*/) {}
  virtual void OnEditChanged(int /*id*/) {}

  // Context help: the help key (F1) and the right click, each on or off.
  enum ContextHelp : unsigned { kHelpNone = 0, kHelpKey = 1, kHelpRightClick = 2, kHelpBoth = 3 };
  void SetContextHelp(unsigned handlers) { contextHelp_ = handlers; }
  unsigned ContextHelpHandlers() const { return contextHelp_; }
  // The id of the registered control a widget is or lies in; 0 when none.
  int ControlIdOf(const QWidget* widget) const;
  // The help key: the focused control's popup, or the page's own without one; false
  // when the handler is off.
  bool OnHelpKey();
  // A right click at a screen position: the popup of the control under it.
  bool OnHelpContextMenu(const QPoint& globalPos);

 protected:
  void Register(int id, QWidget* widget);
  QBoxLayout* RootLayout();
  void PlaceRow(QWidget* label, QWidget* control);

  QWidget* self_;
  std::map<int, QWidget*> items_;
  std::map<int, std::vector<int>> radioGroups_;
  QBoxLayout* root_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QGroupBox* group_ = nullptr;
  int row_ = 0;
  int column_ = 0;
  QWidget* alone_ = nullptr;  // the control of the current row while it is the only one
  bool sameRow_ = false;
  unsigned contextHelp_ = kHelpNone;
  QObject* contextMenuFilter_ = nullptr;
};

// Data exchange. Loading fills the control, saving reads it; the checks (DDV_*) refer to
// the control of the last exchange and act only when saving (DDV_MaxChars also limits
// the edit when loading).
void DDX_Text(CDataExchange& dx, int id, std::int32_t& value);
void DDX_Text(CDataExchange& dx, int id, std::string& sjis);
void DDX_Text(CDataExchange& dx, int id, float& value);
void DDX_Text(CDataExchange& dx, int id, double& value);
void DDX_Check(CDataExchange& dx, int id, std::int32_t& value);
// The index of the checked radio of the group under firstId, -1 when none.
void DDX_Radio(CDataExchange& dx, int firstId, std::int32_t& index);
void DDX_CBIndex(CDataExchange& dx, int id, std::int32_t& index);
void DDV_MinMaxInt(CDataExchange& dx, std::int32_t value, std::int32_t minimum, std::int32_t maximum);
void DDV_MinMaxFloat(CDataExchange& dx, float value, float minimum, float maximum);
void DDV_MinMaxDouble(CDataExchange& dx, double value, double minimum, double maximum);
// Limits in Shift_JIS bytes, as the handset's texts are counted.
void DDV_MaxChars(CDataExchange& dx, const std::string& sjis, int count);

// A modal dialog with OK ("OK") and cancel ("キャンセル") handling of its own.
class CDialog : public QDialog, public CDialogForm {
 public:
  CDialog(const QString& caption, QWidget* parent);
  // Runs modally: IDOK, IDCANCEL or the value given to EndDialog.
  virtual int DoModal();
  void EndDialog(int result);
  // Called (from the dialog's own modal loop) once each dialog is shown; tests answer
  // dialogs with it. An empty function removes it.
  static void SetShownHook(std::function<void(CDialog&)> hook);
  // The OK and cancel buttons as the user presses them.
  void PressOk() { OnOK(); }
  void PressCancel() { OnCancel(); }
  // Adds the button row; ids 1 (IDOK) and 2 (IDCANCEL).
  void AddOkCancel(bool cancel = true, const QString& okText = "OK");

 protected:
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void reject() override { OnCancel(); }
  void accept() override { OnOK(); }

 private:
  bool initialised_ = false;
};

class CPropertySheet;

class CPropertyPage : public QWidget, public CDialogForm {
 public:
  explicit CPropertyPage(const QString& caption);
  QString Caption() const { return caption_; }
  CPropertySheet* Sheet() const { return sheet_; }
  bool IsInitialised() const { return initialised_; }

  // Framework notifications, overridden by pages.
  virtual bool OnInitDialog();
  virtual bool OnSetActive();
  virtual bool OnKillActive();
  // The sheet's OK: false keeps the sheet open on this page.
  virtual bool OnApply() { return true; }
  // Wizard pages: -1 stays on the page.
  virtual int OnWizardNext() { return 0; }
  virtual bool OnWizardFinish() { return OnKillActive(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  friend class CPropertySheet;
  bool Activate();
  QString caption_;
  CPropertySheet* sheet_ = nullptr;
  bool initialised_ = false;
};

constexpr int ID_WIZFINISH = 12325;
enum WizardButtons : unsigned { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4 };

// A property sheet without Apply and Help buttons; SetWizardMode turns it into a wizard
// (Back, Next or Finish, Cancel) that ends with ID_WIZFINISH.
class CPropertySheet : public QDialog {
 public:
  CPropertySheet(const QString& caption, QWidget* parent);
  void AddPage(CPropertyPage* page);
  void SetWizardMode() { wizard_ = true; }
  void SetWizardButtons(unsigned buttons);
  int DoModal();
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const { return pages_[index]; }
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return active_; }
  // Leaves the active page (its checks run) and shows another; false when refused.
  bool SetActivePage(int index);
  // The OK button: every shown page is checked and applied; false keeps the sheet open.
  bool PressOk();
  void PressCancel() { done(IDCANCEL); }
  // Wizard navigation.
  bool PressNext();
  bool PressBack();
  bool PressFinish();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { PressCancel(); }

 private:
  void Build();
  void ShowPage(int index);

  std::vector<CPropertyPage*> pages_;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QPushButton* finishButton_ = nullptr;
  bool wizard_ = false;
  bool built_ = false;
  int active_ = -1;
};
