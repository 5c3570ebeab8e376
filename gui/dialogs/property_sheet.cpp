// Property pages and the property sheet (see dialog_framework.h): a tabbed sheet or a
// wizard whose pages load when shown and save when left.
#include "dialog_framework.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "context_help.h"
#include "dialog_framework_parts.h"

using namespace dialog_framework_parts;

// Every page and wizard scene carries both context-help handlers.
CPropertyPage::CPropertyPage(const QString& caption) : QWidget(nullptr), CDialogForm(this), caption_(caption) {
  contextHelp_ = kHelpBoth;
}

void CPropertyPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && OnHelpKey()) return;
  QWidget::keyPressEvent(event);
}

void CPropertyPage::contextMenuEvent(QContextMenuEvent* event) {
  if (!OnHelpContextMenu(event->globalPos())) QWidget::contextMenuEvent(event);
}

bool CPropertyPage::OnInitDialog() {
  UpdateData(false);
  return true;
}

bool CPropertyPage::OnSetActive() {
  UpdateData(false);
  return true;
}

bool CPropertyPage::OnKillActive() { return UpdateData(true); }

// Runs each time the page is shown. The first run adds the closing stretch and calls OnInitDialog,
// so a page that is never shown is never filled; OnSetActive then follows on first and later
// showings alike.
bool CPropertyPage::Activate() {
  if (!initialised_) {
    initialised_ = true;
    AddStretch();
    OnInitDialog();
    // The first activation after initialisation does not load again, but pages' own
    // activation rules still run.
  }
  return OnSetActive();
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  setModal(true);
}

// Pages have to be added before Build, which runs once and gives tabs and stack entries only to
// the pages it finds.
void CPropertySheet::AddPage(CPropertyPage* page) {
  page->sheet_ = this;
  pages_.push_back(page);
}

void CPropertySheet::Build() {
  if (built_) return;
  built_ = true;
  auto* layout = new QVBoxLayout(this);
  if (!wizard_) {
    tabs_ = new QTabBar(this);
    for (CPropertyPage* page : pages_) tabs_->addTab(page->Caption());
    layout->addWidget(tabs_);
    // Connected after the tabs are added, because QTabBar selects its first tab by itself and that
    // signal would otherwise reach SetActivePage before stack_ exists. When the page being left
    // refuses, the bar has already moved and is set back to active_.
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
      if (index != active_ && !SetActivePage(index)) {
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(active_);
      }
    });
  }
  stack_ = new QStackedWidget(this);
  for (CPropertyPage* page : pages_) stack_->addWidget(page);
  layout->addWidget(stack_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto button = [this, row](const char* text, auto handler) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    // Push buttons in a QDialog are auto-default, so Enter would press the focused one. With that
    // off, Enter goes to OK in a tabbed sheet, and a wizard has no default button.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, this, handler);
    row->addWidget(b);
    return b;
  };
  if (wizard_) {
    backButton_ = button("< 戻る(&B)", [this] { PressBack(); });
    nextButton_ = button("次へ(&N) >", [this] { PressNext(); });
    finishButton_ = button("完了", [this] { PressFinish(); });
  } else {
    okButton_ = button("OK", [this] { PressOk(); });
    okButton_->setDefault(true);
  }
  button("キャンセル", [this] { PressCancel(); });
  layout->addLayout(row);
}

// Has an effect only on a wizard that has been built. Next and Finish replace each other:
// PSWIZB_BACK | PSWIZB_FINISH enables Back, hides Next and shows Finish.
void CPropertySheet::SetWizardButtons(unsigned buttons) {
  if (!backButton_) return;
  backButton_->setEnabled((buttons & PSWIZB_BACK) != 0);
  nextButton_->setVisible((buttons & PSWIZB_FINISH) == 0);
  nextButton_->setEnabled((buttons & PSWIZB_NEXT) != 0);
  finishButton_->setVisible((buttons & PSWIZB_FINISH) != 0);
}

CPropertyPage* CPropertySheet::GetActivePage() const { return active_ >= 0 ? pages_[active_] : nullptr; }

// Switches without asking the page being left; callers do that where it is needed. active_ moves
// first, so the tab handler and the page's own activation code see the new index.
void CPropertySheet::ShowPage(int index) {
  active_ = index;
  stack_->setCurrentIndex(index);
  // A wizard has no tabs: its title names the step shown.
  if (wizard_) setWindowTitle(pages_[index]->Caption());
  if (tabs_) {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  pages_[index]->Activate();
}

bool CPropertySheet::SetActivePage(int index) {
  Build();
  if (index < 0 || index >= GetPageCount()) return false;
  if (index == active_) return true;
  if (active_ >= 0 && !pages_[active_]->OnKillActive()) return false;
  ShowPage(index);
  return true;
}

void CPropertySheet::showEvent(QShowEvent* event) {
  Build();
  if (active_ < 0 && !pages_.empty()) ShowPage(0);
  GrowToFit(*this);
  QDialog::showEvent(event);
}

int CPropertySheet::DoModal() {
  Build();
  return exec();
}

// The shown page is saved first; then each initialised page applies, in page order. Pages never
// shown hold nothing loaded and are skipped. At the first refusal that page is brought up and the
// sheet stays open, while the pages before it have already applied.
bool CPropertySheet::PressOk() {
  if (active_ >= 0 && !pages_[active_]->OnKillActive()) return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    if (!pages_[i]->IsInitialised()) continue;
    if (!pages_[i]->OnApply()) {
      if (i != active_) ShowPage(i);
      return false;
    }
  }
  done(IDOK);
  return true;
}

// This method does not call OnKillActive, so a step has to save and check its input in
// OnWizardNext, where -1 refuses the move.
bool CPropertySheet::PressNext() {
  if (active_ < 0 || active_ + 1 >= GetPageCount()) return false;
  if (pages_[active_]->OnWizardNext() == -1) return false;
  ShowPage(active_ + 1);
  return true;
}

bool CPropertySheet::PressBack() {
  if (active_ <= 0) return false;
  ShowPage(active_ - 1);
  return true;
}

bool CPropertySheet::PressFinish() {
  if (active_ < 0 || !pages_[active_]->OnWizardFinish()) return false;
  done(ID_WIZFINISH);
  return true;
}
