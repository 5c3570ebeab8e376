// The dialog framework's data exchange (see dialog_framework.h): DDX_* move values between
// controls and record fields, DDV_* check them, with the framework's messages.
#include "dialog_framework.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialog_framework_parts.h"
#include "shift_jis_text.h"
#include "ui_responders.h"

using namespace dialog_framework_parts;

namespace {

// The framework's messages, with %1 and %2 replaced.
std::string Format2(const char* pattern, const QString& a, const QString& b) {
  // The two-argument arg() replaces both markers in one pass, so a marker inside a is not replaced
  // again.
  return QString::fromUtf8(pattern).arg(a, b).toStdString();
}

// digits counts significant digits: 15 for a double and 6 for a float, so 0.1f shows as 0.1 and
// not as 0.100000001.
QString FloatText(double value, int digits) { return QString::asprintf("%.*g", digits, value); }

// Accepts the text only if all of it, blanks at the ends aside, is a decimal number in range;
// otherwise value stays as it was.
bool ParseInt(const QString& text, std::int32_t* value) {
  std::string t = text.trimmed().toStdString();
  if (t.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  long long v = std::strtoll(t.c_str(), &end, 10);
  // For 12a, end stops at the a and the text is refused; 2147483648 parses as a long long but
  // fails the INT32_MAX test.
  if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<std::int32_t>(v);
  return true;
}

bool ParseDouble(const QString& text, double* value) {
  std::string t = text.trimmed().toStdString();
  if (t.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // strtod also accepts inf and nan and turns 1e999 into infinity, which isfinite refuses.
  if (*end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

QWidget* TextControl(CDataExchange& dx, int id) {
  dx.PrepareControl(id);
  return dx.Form()->GetDlgItem(id);
}

}  // namespace

// Does not return: the throw leaves DoDataExchange, so the DDX and DDV functions need no return
// after calling it.
void CDataExchange::Fail(const std::string& message) {
  AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  FailSilently();
}

// The exception carries the control's id to CDialogForm::UpdateData, which moves the focus there
// and returns false.
void CDataExchange::FailSilently() { throw DataExchangeFailure{lastControl_}; }

void DDX_Text(CDataExchange& dx, int id, std::int32_t& value) {
  QWidget* control = TextControl(dx, id);
  if (!dx.IsSaving()) {
    SetControlText(control, QString::number(value));
    return;
  }
  if (!ParseInt(ControlText(control), &value)) dx.Fail("整数を入力してください。");
}

void DDX_Text(CDataExchange& dx, int id, std::string& sjis) {
  QWidget* control = TextControl(dx, id);
  if (dx.IsSaving()) sjis = QStringToSjis(ControlText(control));
  else SetControlText(control, SjisToQString(sjis));
}

void DDX_Text(CDataExchange& dx, int id, double& value) {
  QWidget* control = TextControl(dx, id);
  if (!dx.IsSaving()) {
    SetControlText(control, FloatText(value, 15));
    return;
  }
  if (!ParseDouble(ControlText(control), &value)) dx.Fail("数字を入力してください。");
}

void DDX_Text(CDataExchange& dx, int id, float& value) {
  QWidget* control = TextControl(dx, id);
  if (!dx.IsSaving()) {
    SetControlText(control, FloatText(value, 6));
    return;
  }
  double v = 0;
  if (!ParseDouble(ControlText(control), &v)) dx.Fail("数字を入力してください。");
  value = static_cast<float>(v);
}

void DDX_Check(CDataExchange& dx, int id, std::int32_t& value) {
  dx.PrepareControl(id);
  auto* box = dx.Form()->Item<QAbstractButton>(id);
  if (!box) return;
  if (dx.IsSaving()) value = box->isChecked() ? 1 : 0;
  else box->setChecked(value != 0);
}

// index is the position within the group, not a control id: with the second of three buttons
// checked it is 1, and with none checked it is -1.
void DDX_Radio(CDataExchange& dx, int firstId, std::int32_t& index) {
  dx.PrepareControl(firstId);
  const std::vector<int>& ids = dx.Form()->RadioGroup(firstId);
  if (dx.IsSaving()) {
    index = -1;
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (dx.Form()->IsChecked(ids[i])) index = static_cast<std::int32_t>(i);
    return;
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto* radio = dx.Form()->Item<QRadioButton>(ids[i]);
    // Unchecking one of an exclusive group needs the exclusivity lifted for a moment.
    radio->setAutoExclusive(false);
    radio->setChecked(static_cast<std::int32_t>(i) == index);
    radio->setAutoExclusive(true);
  }
}

void DDX_CBIndex(CDataExchange& dx, int id, std::int32_t& index) {
  dx.PrepareControl(id);
  auto* combo = dx.Form()->Item<QComboBox>(id);
  if (!combo) return;
  if (dx.IsSaving()) index = combo->currentIndex();
  else combo->setCurrentIndex(index);
}

// Both bounds are allowed, so 0 to 100 accepts 100. Nothing is checked while loading, so an
// out-of-range value is still shown.
void DDV_MinMaxInt(CDataExchange& dx, std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
  if (dx.IsSaving() && (value < minimum || value > maximum))
    dx.Fail(Format2("%1 から %2 までの整数を入力してください。", QString::number(minimum), QString::number(maximum)));
}

void DDV_MinMaxFloat(CDataExchange& dx, float value, float minimum, float maximum) {
  if (dx.IsSaving() && (value < minimum || value > maximum))
    dx.Fail(Format2("%1 から %2 までの数字を入力してください。", FloatText(minimum, 6), FloatText(maximum, 6)));
}

void DDV_MinMaxDouble(CDataExchange& dx, double value, double minimum, double maximum) {
  if (dx.IsSaving() && (value < minimum || value > maximum))
    dx.Fail(Format2("%1 から %2 までの数字を入力してください。", FloatText(minimum, 15), FloatText(maximum, 15)));
}

// Must follow the DDX_Text of the same field, because the control comes from LastControl(). Saving
// counts Shift_JIS bytes, while setMaxLength counts UTF-16 units: with count 16, ten kanji fit the
// edit but make 20 bytes and are refused.
void DDV_MaxChars(CDataExchange& dx, const std::string& sjis, int count) {
  QWidget* control = dx.Form()->GetDlgItem(dx.LastControl());
  if (!dx.IsSaving()) {
    if (auto* edit = dynamic_cast<QLineEdit*>(control)) edit->setMaxLength(count);
    return;
  }
  if (static_cast<int>(sjis.size()) > count)
    dx.Fail(QString::fromUtf8("%1 文字以内で入力してください。").arg(count).toStdString());
}
