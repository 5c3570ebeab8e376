// The dialog framework (see dialog_framework.h): Shift_JIS texts in controls, the form
// that builds and looks up controls by resource id, and the modal dialog. The data
// exchange is in dialog_data_exchange.cpp, property pages and sheets in property_sheet.cpp.
#include "dialog_framework.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "page_helpers.h"
#include "context_help.h"
#include "dialog_framework_parts.h"
#include "fitted_line_edit.h"
#include "shift_jis_text.h"
#include "ui_responders.h"

// Bytes that do not convert as Shift_JIS are shown one for one as Latin-1, so the text is not
// lost.
QString SjisToQString(const std::string& sjis) {
  if (std::optional<std::string> utf8 = ShiftJisToUtf8(sjis)) return QString::fromStdString(*utf8);
  return QString::fromLatin1(sjis.data(), static_cast<int>(sjis.size()));
}

// Converts the text as a whole, and only if that fails unit by unit, with a question mark for what
// Shift_JIS lacks. A character outside the BMP is two QChars and so becomes two question marks.
std::string QStringToSjis(const QString& text) {
  std::string whole = text.toStdString();
  if (std::optional<std::string> sjis = Utf8ToShiftJis(whole)) return *sjis;
  std::string out;
  for (QChar c : text) {
    std::optional<std::string> one = Utf8ToShiftJis(QString(c).toStdString());
    out += one ? *one : std::string("?");
  }
  return out;
}

namespace dialog_framework_parts {

// Texts loaded as a window is about to be shown may want more room than the size it was
// given from its empty controls.
void GrowToFit(QWidget& window) {
  // Without this the size hint could still be that of the layout before the new texts.
  if (QLayout* layout = window.layout()) layout->activate();
  QSize wanted = window.size().expandedTo(window.sizeHint());
  if (wanted != window.size()) window.resize(wanted);
}

// A null control reads as an empty text, so ItemText needs no check for an unknown id.
QString ControlText(QWidget* control) {
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) return edit->text();
  if (auto* text = dynamic_cast<QPlainTextEdit*>(control)) return text->toPlainText();
  if (auto* label = dynamic_cast<QLabel*>(control)) return label->text();
  if (auto* combo = dynamic_cast<QComboBox*>(control)) return combo->currentText();
  if (auto* button = dynamic_cast<QAbstractButton*>(control)) return button->text();
  if (control) return control->windowTitle();
  return QString();
}

// Setting an edit's text this way emits textChanged but not textEdited, so loading a form does not
// run OnEditChanged. A null control is ignored.
void SetControlText(QWidget* control, const QString& value) {
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
    edit->setText(value);
    edit->setCursorPosition(0);  // a text too long for the edit shows its beginning
  } else if (auto* text = dynamic_cast<QPlainTextEdit*>(control)) text->setPlainText(value);
  else if (auto* label = dynamic_cast<QLabel*>(control)) label->setText(value);
  else if (auto* button = dynamic_cast<QAbstractButton*>(control)) button->setText(value);
  else if (auto* combo = dynamic_cast<QComboBox*>(control)) combo->setCurrentText(value);
}

}  // namespace dialog_framework_parts

using namespace dialog_framework_parts;

QWidget* CDialogForm::GetDlgItem(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

void CDialogForm::EnableItem(int id, bool enabled) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(enabled);
}

void CDialogForm::ShowItem(int id, bool shown) {
  if (QWidget* w = GetDlgItem(id)) {
    w->setVisible(shown);
    // AddEdit and AddCombo store the caption in this property; without it the caption would stay
    // behind alone.
    if (QWidget* buddy = w->property("labelWidget").value<QWidget*>()) buddy->setVisible(shown);
  }
}

bool CDialogForm::IsItemEnabled(int id) const {
  QWidget* w = GetDlgItem(id);
  return w && w->isEnabled();
}

// Asks isHidden rather than isVisible, because before the dialog is on screen isVisible is false
// for all its controls.
bool CDialogForm::IsItemShown(int id) const {
  QWidget* w = GetDlgItem(id);
  return w && !w->isHidden();
}

QString CDialogForm::ItemText(int id) const { return ControlText(GetDlgItem(id)); }
void CDialogForm::SetItemText(int id, const QString& text) { SetControlText(GetDlgItem(id), text); }

bool CDialogForm::IsChecked(int id) const {
  auto* b = Item<QAbstractButton>(id);
  return b && b->isChecked();
}

// setChecked does not emit clicked, so OnCommand runs for the user's clicks but not for this call.
void CDialogForm::SetChecked(int id, bool checked) {
  if (auto* b = Item<QAbstractButton>(id)) b->setChecked(checked);
}

// Moves the fields to the controls, or back when save is true. The first failed check ends the
// exchange with false; fields exchanged before it keep their new values.
bool CDialogForm::UpdateData(bool save) {
  CDataExchange dx(this, save);
  try {
    DoDataExchange(dx);
  } catch (const DataExchangeFailure& failure) {
    if (QWidget* w = GetDlgItem(failure.controlId)) {
      w->setFocus();
      // With the refused text selected, the next key typed replaces it.
      if (auto* edit = dynamic_cast<QLineEdit*>(w)) edit->selectAll();
    }
    return false;
  }
  return true;
}

// Climbs from the widget towards the form until a registered control is met, so a click on an
// inner part of a control finds that control. Gives 0 for null or when the form itself is reached.
int CDialogForm::ControlIdOf(const QWidget* widget) const {
  for (; widget && widget != self_; widget = widget->parentWidget())
    for (const auto& [id, item] : items_)
      if (item == widget) return id;
  return 0;
}

// True means the key was used, even if no popup came up. A focused control outside the help-id
// table yields context 0 and shows nothing; the page's own text is for when no registered control
// has the focus.
bool CDialogForm::OnHelpKey() {
  if (!(contextHelp_ & kHelpKey)) return false;
  QWidget* focus = QApplication::focusWidget();
  int control = focus && self_->isAncestorOf(focus) ? ControlIdOf(focus) : 0;
  int context = control ? HelpContextOfControl(control) : kPageHelpContext;
  QWidget* anchor = control ? GetDlgItem(control) : self_;
  // Opens at the middle of the anchor's lower edge: for a control 200 wide and 24 high that is
  // point (100, 24) within it.
  ShowContextHelpPopup(self_, anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height())), context);
  return true;
}

bool CDialogForm::OnHelpContextMenu(const QPoint& globalPos) {
  if (!(contextHelp_ & kHelpRightClick)) return false;
  QWidget* under = self_->childAt(self_->mapFromGlobal(globalPos));
  // With no control under the pointer the context is 0, which closes an open popup and shows no
  // new one.
  ShowContextHelpPopup(self_, globalPos, HelpContextOfControl(ControlIdOf(under)));
  return true;
}

namespace {

// Controls that keep their own context menu (the edit menu) get no help popup on a right
// click; the others (combo boxes among them, which would take the event) pass it to the form.
class ContextMenuToForm : public QObject {
 public:
  ContextMenuToForm(CDialogForm* form, QObject* parent) : QObject(parent), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu || qobject_cast<QLineEdit*>(watched) ||
        qobject_cast<QPlainTextEdit*>(watched))
      return false;
    // False, when the form has no right-click help, lets the control handle the event itself.
    return form_->OnHelpContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
  }

 private:
  CDialogForm* form_;
};

}  // namespace

// Makes a control reachable by id. Id 0 means the control is never looked up, so it gets neither
// an entry nor the help filter; a repeated id replaces the earlier entry. One filter, owned by
// self_, serves all controls.
void CDialogForm::Register(int id, QWidget* widget) {
  if (id != 0) {
    items_[id] = widget;
    widget->setObjectName(QString::number(id));
    if (!contextMenuFilter_) contextMenuFilter_ = new ContextMenuToForm(this, self_);
    widget->installEventFilter(contextMenuFilter_);
  }
}

QBoxLayout* CDialogForm::RootLayout() {
  if (!root_) root_ = new QVBoxLayout(self_);
  return root_;
}

QGridLayout* CDialogForm::BeginGroup(const QString& title, int id) {
  group_ = new QGroupBox(title, self_);
  Register(id, group_);
  grid_ = new QGridLayout(group_);
  RootLayout()->addWidget(group_);
  row_ = 0;
  column_ = 0;
  alone_ = nullptr;
  return grid_;
}

// The next control then gets a new borderless grid from PlaceRow, below the group.
void CDialogForm::EndGroup() {
  group_ = nullptr;
  grid_ = nullptr;
}

// Puts a control, with its label if any, at the cursor row_ and column_. A check box takes row 0
// across all columns and leaves column_ at 1; a labelled edit then moves to row 1 and fills
// columns 0 and 1; a spin button, with sameRow_ set, joins it in column 2.
void CDialogForm::PlaceRow(QWidget* label, QWidget* control) {
  if (!grid_) {
    auto* holder = new QWidget(self_);
    grid_ = new QGridLayout(holder);
    grid_->setContentsMargins(0, 0, 0, 0);
    RootLayout()->addWidget(holder);
    row_ = 0;
    column_ = 0;
    alone_ = nullptr;
  }
  if (!sameRow_) {
    // In a fresh grid column_ is still 0, so the first control stays in row 0.
    if (column_ != 0) ++row_;
    column_ = 0;
    alone_ = nullptr;
  } else if (alone_) {
    // A control that had its row to itself shares it now.
    grid_->removeWidget(alone_);
    // Added again without the span, it leaves column 1, where column_ already points, free for the
    // newcomer.
    grid_->addWidget(alone_, row_, 0);
    alone_ = nullptr;
  }
  // The flag holds for one control only; the next one starts a new row unless it is set again.
  sameRow_ = false;
  if (label) grid_->addWidget(label, row_, column_++);
  if (column_ == 0) {
    // Alone in its row (a check box, a static line), a control spans the columns, so
    // that its width does not widen the label column of the rows below.
    alone_ = control;
    grid_->addWidget(control, row_, column_++, 1, -1);
  } else {
    grid_->addWidget(control, row_, column_++);
  }
}

QLineEdit* CDialogForm::AddEdit(int id, const QString& label, unsigned style, int labelId) {
  QLabel* caption = label.isEmpty() ? nullptr : new QLabel(label, self_);
  if (caption && labelId) Register(labelId, caption);
  auto* edit = new CFittedLineEdit(self_);
  edit->setReadOnly((style & kEditReadOnly) != 0);
  // Tab passes over what cannot be edited, so a dialog's first focus is never there.
  if (style & kEditReadOnly) edit->setFocusPolicy(Qt::ClickFocus);
  // Lets only digits be typed, so no minus sign; an empty or too large number still has to be
  // caught on saving.
  if (style & kEditNumber) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  if (caption) {
    edit->setProperty("labelWidget", QVariant::fromValue<QWidget*>(caption));
    caption->setBuddy(edit);  // the label's "&" letter then selects the edit
  }
  Register(id, edit);
  PlaceRow(caption, edit);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [this, id] { OnEditChanged(id); });
  return edit;
}

// The buddy edit must have been added before, since it is looked up here. The spin button goes to
// its right, and its changes are reported under the edit's id.
CStepSpinButtonCtrl* CDialogForm::AddSpin(int id, int buddyId) {
  auto* spin = new CStepSpinButtonCtrl(self_);
  spin->SetBuddy(Item<QLineEdit>(buddyId));
  spin->onChanged = [this, buddyId] { OnEditChanged(buddyId); };
  Register(id, spin);
  sameRow_ = true;
  PlaceRow(nullptr, spin);
  return spin;
}

QAbstractButton* CDialogForm::AddCheck(int id, const QString& label) {
  auto* box = new QCheckBox(label, self_);
  Register(id, box);
  PlaceRow(nullptr, box);
  QObject::connect(box, &QCheckBox::clicked, box, [this, id] { OnCommand(id); });
  return box;
}

// The first id names the whole group for RadioGroup and DDX_Radio, and the order of the list gives
// the index.
void CDialogForm::AddRadioGroup(const std::vector<std::pair<int, QString>>& radios, bool horizontal) {
  if (radios.empty()) return;
  std::vector<int>& ids = radioGroups_[radios.front().first];
  // Auto-exclusive buttons exclude each other within one parent, so a holder for each group keeps
  // the groups independent.
  auto* holder = new QWidget(self_);
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(holder)) : new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  for (const auto& [id, text] : radios) {
    auto* radio = new QRadioButton(text, holder);
    radio->setAutoExclusive(true);
    Register(id, radio);
    layout->addWidget(radio);
    ids.push_back(id);
    QObject::connect(radio, &QRadioButton::clicked, radio, [this, id = id] { OnCommand(id); });
  }
  PlaceRow(nullptr, holder);
}

const std::vector<int>& CDialogForm::RadioGroup(int firstId) const {
  // Gives an unknown group an empty list to return by reference.
  static const std::vector<int> none;
  auto it = radioGroups_.find(firstId);
  return it == radioGroups_.end() ? none : it->second;
}

QComboBox* CDialogForm::AddCombo(int id, const QString& label, const std::vector<QString>& items) {
  QLabel* caption = label.isEmpty() ? nullptr : new QLabel(label, self_);
  auto* combo = new QComboBox(self_);
  for (const QString& item : items) combo->addItem(item);
  if (caption) {
    combo->setProperty("labelWidget", QVariant::fromValue<QWidget*>(caption));
    caption->setBuddy(combo);
  }
  Register(id, combo);
  PlaceRow(caption, combo);
  // activated comes only from the user's choice, so loading an index through DDX_CBIndex does not
  // run OnComboChanged.
  QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [this, id] { OnComboChanged(id); });
  return combo;
}

QPushButton* CDialogForm::AddButton(int id, const QString& text) {
  auto* button = new QPushButton(text, self_);
  // In a QDialog a focused push button would otherwise take the Enter key from the default button.
  button->setAutoDefault(false);
  Register(id, button);
  PlaceRow(nullptr, button);
  QObject::connect(button, &QPushButton::clicked, button, [this, id] { OnCommand(id); });
  return button;
}

QLabel* CDialogForm::AddStatic(int id, const QString& text) {
  auto* label = new QLabel(text, self_);
  Register(id, label);
  PlaceRow(nullptr, label);
  return label;
}

CDialog::CDialog(const QString& caption, QWidget* parent) : QDialog(parent), CDialogForm(this) {
  setWindowTitle(caption);
  setModal(true);
}

int CDialog::DoModal() { return exec(); }

// done() hides the dialog and ends exec(), so result becomes the return value of DoModal.
void CDialog::EndDialog(int result) { done(result); }

void CDialogForm::AddStretch() { RootLayout()->addStretch(1); }

// Call it after the other controls: the stretch and the button row go to the end of the root
// layout.
void CDialog::AddOkCancel(bool cancel, const QString& okText) {
  AddStretch();
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(okText, this);
  ok->setDefault(true);
  Register(IDOK, ok);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  row->addWidget(ok);
  if (cancel) {
    auto* no = new QPushButton("キャンセル", this);
    no->setAutoDefault(false);
    Register(IDCANCEL, no);
    QObject::connect(no, &QPushButton::clicked, this, [this] { OnCancel(); });
    row->addWidget(no);
  }
  RootLayout()->addLayout(row);
}

// Combo boxes must have their items by now, because an index set on an empty one selects nothing.
bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

// If a check fails, the dialog stays open with the focus on the refused control.
void CDialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

// Closes without UpdateData(true), so what the controls hold is not saved here.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

namespace {

std::mutex g_hookMutex;
std::function<void(CDialog&)> g_shownHook;

}  // namespace

// One hook serves all dialogs: a new one replaces the old, and an empty function removes it.
void CDialog::SetShownHook(std::function<void(CDialog&)> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_shownHook = std::move(hook);
}

// The first show loads the controls before the base class handles the event, so the window appears
// filled and at its final size. Later shows keep what the controls hold.
void CDialog::showEvent(QShowEvent* event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
    GrowToFit(*this);
    std::function<void(CDialog&)> hook;
    {
      std::lock_guard<std::mutex> lock(g_hookMutex);
      // The hook is copied under the lock and run without it, so it may call SetShownHook itself.
      hook = g_shownHook;
    }
    if (hook) {
      QPointer<CDialog> self(this);
      // Runs from the event loop once this event is done, when the dialog is up and can be
      // operated or closed; the pointer guards against its deletion before then.
      QTimer::singleShot(0, this, [self, hook] {
        if (self) hook(*self);
      });
    }
  }
  QDialog::showEvent(event);
}

void CDialog::keyPressEvent(QKeyEvent* event) {
  // Keys not used for help must reach QDialog, which handles Enter and Escape.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && OnHelpKey()) return;
  QDialog::keyPressEvent(event);
}

void CDialog::contextMenuEvent(QContextMenuEvent* event) {
  if (!OnHelpContextMenu(event->globalPos())) QDialog::contextMenuEvent(event);
}
