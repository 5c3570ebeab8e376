/*
 * Carries out the stepping, list, number and text work that several dialogs share. The spin button
 * stores no position of its own: a click reads the buddy edit, adds the step, clamps the sum and
 * writes the text back. The numbered-list functions do the part of CNumberedListCombo that doesn't
 * depend on the entry type; the template owns the entries and passes in its count, index and
 * dependents. The digit checks serve the exchange of a whole double.
 */
#include "page_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "dialog_strings.h"

CStepSpinButtonCtrl::CStepSpinButtonCtrl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFixedSize(16, 11);
    layout->addWidget(b);
  }
  QObject::connect(up_, &QToolButton::clicked, this, [this] { Click(1); });
  QObject::connect(down_, &QToolButton::clicked, this, [this] { Click(-1); });
}

void CStepSpinButtonCtrl::SetRange(std::int32_t lower, std::int32_t upper) {
  lower_ = lower;
  upper_ = upper;
}

// Writes the position as given, since clamping is left to GetPos and Click; without a buddy
// nothing is kept.
void CStepSpinButtonCtrl::SetPos(std::int32_t position) {
  if (buddy_) buddy_->setText(QString::number(position));
}

std::int32_t CStepSpinButtonCtrl::GetPos() const {
  if (!buddy_) return lower_;
  bool ok = false;
  // Parsed as 64 bits so that an oversized entry is clamped, not rejected. With the range 0 to
  // 100, "250" reads as 100 and an empty edit as 0.
  long long value = buddy_->text().trimmed().toLongLong(&ok);
  if (!ok) return lower_;
  return static_cast<std::int32_t>(std::clamp<long long>(value, lower_, upper_));
}

void CStepSpinButtonCtrl::Click(int delta) {
  // The requested change is replaced by the step; zero counts as a step down.
  long long change = delta > 0 ? step_ : -static_cast<long long>(step_);
  // The 64-bit sum can't overflow near the 32-bit limits. With the range 0 to 100 and a step of 8,
  // a click up from 97 gives 105, which becomes 100.
  long long value = std::clamp<long long>(static_cast<long long>(GetPos()) + change, lower_, upper_);
  SetPos(static_cast<std::int32_t>(value));
  if (onChanged) onChanged();
}

void RefreshNumberedList(CDialogForm* owner, int comboId, int count, int current, int maximum, bool enabled,
                         const std::vector<int>& dependents) {
  if (auto* combo = owner->Item<QComboBox>(comboId)) {
    // Refilling the combo would otherwise emit index changes that look like a user's choice.
    QSignalBlocker block(combo);
    combo->clear();
    for (int i = 1; i <= count; ++i) combo->addItem(QString::asprintf("%d", i));
    if (count > 0) combo->setCurrentIndex(current);
  }
  for (int id : dependents) owner->EnableItem(id, count > 0 && enabled);
  // Delete needs at least two entries, so the button can't remove the last one.
  owner->EnableItem(comboId + 2, count > 1 && enabled);
  owner->EnableItem(comboId + 1, count != maximum && enabled);
  if (count == 0) {
    owner->SetItemText(comboId + 4, "0");
    owner->SetItemText(comboId + 6, "0");
  }
}

int NumberedListSelection(CDialogForm* owner, int comboId) {
  auto* combo = owner->Item<QComboBox>(comboId);
  // An empty combo reports -1, which becomes 0; callers still have to compare the index with their
  // count.
  return combo ? std::max(combo->currentIndex(), 0) : 0;
}

void SetNumberedListSelection(CDialogForm* owner, int comboId, int index) {
  if (auto* combo = owner->Item<QComboBox>(comboId)) {
    QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
  }
}

void DDX_WholeDouble(CDataExchange& dx, int id, double& value) {
  dx.PrepareControl(id);
  if (!dx.IsSaving()) {
    dx.Form()->SetItemText(id, QString::asprintf("%.0f", value));
    return;
  }
  std::string text = dx.Form()->ItemText(id).left(18).toStdString();
  if (text.size() >= 1 && text.size() <= 10 && IsSignedIntegerText(text)) {
    value = static_cast<double>(std::strtoll(text.c_str(), nullptr, 10));
    return;
  }
  dx.Fail(QString::asprintf(DialogString(32252).c_str(), -1, 2147483647).toStdString());
}

bool IsHalfWidthText(const std::string& sjis) {
  // A lead byte's trail may be below 0x80, but the lead itself already fails.
  return std::all_of(sjis.begin(), sjis.end(), [](char c) { return static_cast<unsigned char>(c) <= 127; });
}

bool IsDigitText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSignedIntegerText(const std::string& text) {
  std::string digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  // IsDigitText accepts an empty string, so a lone "-" has to be refused here.
  return !digits.empty() && IsDigitText(digits);
}

void SpinRow(CDialogForm& form, int editId, int spinId, const QString& label, int lower, int upper, int step) {
  form.AddEdit(editId, label, CDialogForm::kEditNumber);
  CStepSpinButtonCtrl* spin = form.AddSpin(spinId, editId);
  spin->SetRange(lower, upper);
  spin->SetStep(step);
}

void ExchangeRanged(CDataExchange& dx, int id, std::int32_t& value, std::int32_t lower, std::int32_t upper) {
  // The exchange comes first because the check reads the value it stores.
  DDX_Text(dx, id, value);
  DDV_MinMaxInt(dx, value, lower, upper);
}
