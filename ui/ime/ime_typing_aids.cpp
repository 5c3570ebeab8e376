/*
 * Edits the text of one entry as it is typed: capitalizes a letter, inserts a proposed word ending
 * as a selection, and hands finished words to the dictionary. ImeAidState links the steps:
 * ImeCompletionKeys turns the next proposal off or takes a pending one, ImeDictionaryComplete acts
 * on that at the next change, and ImeReadBack cuts out a proposal still pending. Nothing here
 * locks, so the caller must serialize calls that share a state.
 */
#include "ui/ime/ime_typing_aids.h"

#include "ui/ime/ime_dictionary.h"
#include "ui/ime/ime_window.h"

namespace {

constexpr std::size_t kBufferUnits = kImeMaxSize + 1;  // the shared buffer with its terminator

std::int32_t clampedCaret(const ImeEditState& edit) {
  std::int32_t size = static_cast<std::int32_t>(edit.text.size());
  return edit.caret < 0 ? 0 : edit.caret > size ? size : edit.caret;
}

// Going back from index over blanks reaches a full stop or the start of the text.
bool startsSentence(const std::u16string& text, std::int32_t index) {
  // An index of -1, which a caret of 1 gives, skips the loop and counts as the start.
  for (; index >= 0; --index) {
    char16_t unit = text[index];
    if (unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u' ') continue;
    return unit == u'.';
  }
  return true;
}

}  // namespace

bool ImeAutoCapitalize(ImeEditState& edit, std::int32_t capitalMode) {
  if (edit.text.size() > kBufferUnits) return false;
  std::int32_t caret = clampedCaret(edit);
  if (caret < 1) return false;
  std::int32_t at = caret - 1;
  char16_t c = edit.text[at];
  // The caret == 1 test must come first, since at - 1 is -1 there. In sentence mode "a. b" with
  // the caret at 4 becomes "a. B": the space at 2 qualifies and the stop at 1 starts a sentence.
  bool qualifies = caret == 1 || edit.text[at - 1] == u' ' || edit.text[at - 1] == u'\n';
  if (!qualifies || c < u'a' || c > u'z') return false;
  bool upper = capitalMode == kImeCapsWord || (capitalMode == kImeCapsSentence && startsSentence(edit.text, at - 1));
  if (!upper) return false;
  edit.text[at] = static_cast<char16_t>(c - u'a' + u'A');
  edit.selectionStart = edit.selectionEnd = edit.caret = caret;
  return true;
}

bool ImeDictionaryComplete(ImeEditState& edit, const ImeAidRequest& request, ImeAidState& aids) {
  std::int32_t caret = clampedCaret(edit);
  // At caret 0 the NUL counts as a separator, so nothing is proposed; the caret > 0 test below
  // then prevents learning.
  char16_t c = caret > 0 ? edit.text[caret - 1] : u'\0';
  bool separator = ImeIsWordSeparator(c);
  // Whatever was typed replaced a selected proposal.
  aids.completionPending = false;
  bool changed = false;
  if (request.predictive) {
    if (!aids.completionEnabled) {
      aids.completionEnabled = true;  // Backspace or Delete: no proposal for this change
    } else if (!separator) {
      std::size_t start = static_cast<std::size_t>(caret);
      while (start > 0 && !ImeIsWordSeparator(edit.text[start - 1]) && edit.text[start - 1] != u'\0') --start;
      std::u16string_view word = std::u16string_view(edit.text).substr(start, caret - start);
      if (word.size() > kImeMaxSize) word = word.substr(word.size() - kImeMaxSize);
      std::u16string proposal = ImeDictionaryProposal(request.constraint, word);
      // Wraps around for an empty proposal, so rest counts only after the empty() test.
      std::size_t rest = proposal.size() - word.size();
      if (!proposal.empty() && edit.text.size() + rest < kBufferUnits) {
        // For "he" and the proposal "hello", rest is 3: "llo" goes in at 2, the selection runs
        // from 2 to 5 and the caret stands at 5.
        edit.text.insert(static_cast<std::size_t>(caret), proposal, word.size(), rest);
        edit.caret = edit.selectionEnd = caret + static_cast<std::int32_t>(rest);
        edit.selectionStart = caret;
        aids.completionPending = true;
        changed = true;
      }
    }
  }
  if (!request.sensitive && separator && caret > 0)
    ImeDictionaryLearn(request.constraint, edit.text, static_cast<std::size_t>(caret - 1));
  return changed;
}

ImeKeyAnswer ImeCompletionKeys(ImeEditKey key, bool release, ImeAidState& aids) {
  if ((key == ImeEditKey::kBackspace || key == ImeEditKey::kDelete) && !release) {
    aids.completionEnabled = false;
    return ImeKeyAnswer::kPass;
  }
  if (key != ImeEditKey::kEnter || !aids.completionPending) return ImeKeyAnswer::kPass;
  // The proposal stays pending through the press, because the release needs the flag to accept it.
  if (!release) return ImeKeyAnswer::kSwallow;
  aids.completionPending = false;
  return ImeKeyAnswer::kAcceptCompletion;
}

void ImeReadBack(ImeEditState& edit, const ImeAidRequest& request, ImeAidState& aids) {
  std::int32_t size = static_cast<std::int32_t>(edit.text.size());
  std::int32_t start = edit.selectionStart < 0 ? 0 : edit.selectionStart > size ? size : edit.selectionStart;
  // With end never below start, the erase count cannot go negative.
  std::int32_t end = edit.selectionEnd < start ? start : edit.selectionEnd > size ? size : edit.selectionEnd;
  if (aids.completionPending) {
    edit.text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    edit.caret = start;
    aids.completionPending = false;
  }
  if (!request.sensitive && clampedCaret(edit) == static_cast<std::int32_t>(edit.text.size()))
    ImeDictionaryLearn(request.constraint, edit.text, edit.text.size());
}
