/*
 * Decides whether a text may be taken as input of a given kind, testing it unit by unit against
 * that kind's character rule. Both entry points accept null or empty text first and then share the
 * same rules. Only TextVerifyByConstraint looks at the cached option, and it does not read it
 * itself, so CheckJtwiOption has to run before it.
 */
#include "device/textcheck/text_constraint_check.h"

#include "vmhost/properties_keymap.h"

namespace {

bool gChecked = false;
bool gJtwi = false;

bool isDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

// Offsets 0x01 to 0x5E of the six pages 0xE000 to 0xE500: 0xE05E is inside, 0xE05F and 0xE100 are
// not.
bool isPictograph(char16_t u) {
  for (char16_t page = 0xE000; page <= 0xE500; page += 0x100)
    if (u >= page + 0x01 && u <= page + 0x5E) return true;
  return false;
}

bool isHalfWidthKatakana(char16_t u) { return u >= 0xFF61 && u <= 0xFF9F; }

bool numeric(const char16_t* t, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i)
    if (!isDigit(t[i]) && !(i == 0 && t[i] == u'-')) return false;
  return true;
}

bool decimal(const char16_t* t, std::int32_t n) {
  bool dot = false, digit = false;
  for (std::int32_t i = 0; i < n; ++i) {
    if (isDigit(t[i])) digit = true;
    else if (t[i] == u'-' && i == 0) continue;
    else if (t[i] == u'.' && !dot) dot = true;
    else return false;
  }
  // Only a dot demands a digit: "." and "-." fail, while "-" and "5." pass.
  return !dot || digit;
}

bool phoneNumber(const char16_t* t, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    char16_t u = t[i];
    if (!isDigit(u) && u != u'#' && u != u'(' && u != u')' && u != u'*' && u != u'+' && u != u',' && u != u'-' &&
        u != u'P')
      return false;
  }
  return true;
}

bool mailOrUrlCharacters(const char16_t* t, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i)
    if (isPictograph(t[i]) || isHalfWidthKatakana(t[i]) || t[i] == u'\n' || t[i] == u'\r' || t[i] == 0x00A0)
      return false;
  return true;
}

// The mail and URL rule without its line-break test, so \n and \r pass here.
bool internet(const char16_t* t, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i)
    if (isPictograph(t[i]) || isHalfWidthKatakana(t[i]) || t[i] == 0x00A0) return false;
  return true;
}

bool hankaku(const char16_t* t, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i)
    if (!(t[i] <= 0x7F || t[i] == 0x00A0 || isHalfWidthKatakana(t[i]))) return false;
  return true;
}

}  // namespace

void CheckJtwiOption() {
  if (gChecked) return;
  gChecked = true;
  // Only the option's presence counts, not its value; an absent option is remembered too.
  gJtwi = quor::RkOptionLookup("jtwi.supported") != nullptr;
}

void ResetJtwiOption() { gChecked = gJtwi = false; }

void SetJtwiOptionForTest(bool present) {
  gChecked = true;
  gJtwi = present;
}

std::int32_t TextVerifyForUtility(std::int32_t kind, const char16_t* text, std::int32_t length) {
  if (!text || length <= 0) return 1;
  switch (kind) {
    case kTextEmailAddr: return mailOrUrlCharacters(text, length);
    case kTextPhoneNumber: return phoneNumber(text, length);
    // Refuses even kinds that have a rule above, such as numeric.
    default: return 0;
  }
}

std::int32_t TextVerifyByConstraint(std::int32_t kind, const char16_t* text, std::int32_t length) {
  if (!text || length <= 0) return 1;
  switch (kind) {
    case kTextEmailAddr: case kTextUrl: return gJtwi || mailOrUrlCharacters(text, length);
    case kTextNumeric: return numeric(text, length);
    case kTextPhoneNumber: return phoneNumber(text, length);
    case kTextDecimal: return decimal(text, length);
    case kTextInternet: return internet(text, length);
    case kTextHankaku: return hankaku(text, length);
    default: return 1;
  }
}
