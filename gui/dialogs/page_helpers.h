// Helpers shared by the settings pages, the wizard and the small dialogs: the stepped
// spin button, the numbered list of entries, the whole-number exchange of a double and
// the text checks.
#pragma once

#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_framework.h"

class QLineEdit;
class QToolButton;

// An up-down control that moves its buddy edit by a fixed step within its range.
class CStepSpinButtonCtrl : public QWidget {
 public:
  explicit CStepSpinButtonCtrl(QWidget* parent = nullptr);
  void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
  void SetRange(std::int32_t lower, std::int32_t upper);
  void SetStep(std::int32_t step) { step_ = step; }
  void SetPos(std::int32_t position);
  std::int32_t GetPos() const;
  std::int32_t Lower() const { return lower_; }
  std::int32_t Upper() const { return upper_; }
  // One click: +1 up, -1 down (the requested change, replaced by ±step).
  void Click(int delta);
  // Called after a click changed the buddy.
  std::function<void()> onChanged;

 private:
  QLineEdit* buddy_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  std::int32_t lower_ = 0;
  std::int32_t upper_ = 100;
  std::int32_t step_ = 1;
};

// The entries of an owned list shown as "1" to "n" in a drop-down list; the add button
// is combo id + 1, the delete button + 2, the width edit + 4, the height edit + 6.
template <typename Entry>
class CNumberedListCombo {
 public:
  void Init(CDialogForm* owner, int comboId, int maximum) {
    owner_ = owner;
    comboId_ = comboId;
    // The list's own controls, then any the page added before (a second Init adds none twice).
    std::vector<int> own = {comboId, comboId + 3, comboId + 4, comboId + 5, comboId + 6};
    for (int id : dependents_)
      if (std::find(own.begin(), own.end(), id) == own.end()) own.push_back(id);
    dependents_ = own;
    current_ = 0;
    maximum_ = maximum;
    Refresh();
  }
  void AddDependent(int id) { dependents_.push_back(id); }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void Append(const Entry& entry) { entries_.push_back(std::make_unique<Entry>(entry)); }
  Entry* Current() { return current_ < Count() ? entries_[current_].get() : nullptr; }
  Entry* At(int index) { return entries_[index].get(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  int CurrentIndex() const { return current_; }
  void ReplaceCurrent(const Entry& entry) {
    if (Entry* current = Current()) *current = entry;
  }
  // Keeps the edited values in the entry that was current, then follows the combo.
  Entry* Select(const Entry& edited) {
    ReplaceCurrent(edited);
    current_ = SelectedIndex();
    return Current();
  }
  Entry* Add(const Entry& entry) {
    Append(entry);
    current_ = Count() - 1;
    Refresh();
    return Current();
  }
  Entry* DeleteCurrent() {
    if (Current()) entries_.erase(entries_.begin() + current_);
    if (current_ >= Count()) current_ = Count() - 1;
    if (current_ < 0) current_ = 0;
    Refresh();
    return Current();
  }
  void RestoreSelection() { SetSelectedIndex(current_); }
  void Refresh();

 private:
  int SelectedIndex() const;
  void SetSelectedIndex(int index);

  CDialogForm* owner_ = nullptr;
  int comboId_ = 0;
  int current_ = 0;
  int maximum_ = 0;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<int> dependents_;
  bool enabled_ = true;
};

// Fills the combo of a numbered list and enables its controls (the template's body).
void RefreshNumberedList(CDialogForm* owner, int comboId, int count, int current, int maximum, bool enabled,
                         const std::vector<int>& dependents);
int NumberedListSelection(CDialogForm* owner, int comboId);
void SetNumberedListSelection(CDialogForm* owner, int comboId, int index);

template <typename Entry>
void CNumberedListCombo<Entry>::Refresh() {
  RefreshNumberedList(owner_, comboId_, Count(), current_, maximum_, enabled_, dependents_);
}
template <typename Entry>
int CNumberedListCombo<Entry>::SelectedIndex() const {
  return NumberedListSelection(owner_, comboId_);
}
template <typename Entry>
void CNumberedListCombo<Entry>::SetSelectedIndex(int index) {
  SetNumberedListSelection(owner_, comboId_, index);
}

// An edit showing a double without decimals: -1 to 2147483647 as 1 to 10 characters.
void DDX_WholeDouble(CDataExchange& dx, int id, double& value);

// A number edit with its step spin button, limited to [lower, upper].
void SpinRow(CDialogForm& form, int editId, int spinId, const QString& label, int lower, int upper, int step);
// An integer edit exchanged and held to [lower, upper].
void ExchangeRanged(CDataExchange& dx, int id, std::int32_t& value, std::int32_t lower, std::int32_t upper);

// Every character (Shift_JIS) is below 0x80.
bool IsHalfWidthText(const std::string& sjis);
// Only "0" to "9".
bool IsDigitText(const std::string& text);
// One optional leading "-", then at least one decimal digit and nothing else.
bool IsSignedIntegerText(const std::string& text);
