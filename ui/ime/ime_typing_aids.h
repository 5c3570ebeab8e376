// Typing aids of the input-method window: capitals at the start of a word or sentence by
// the entry's capital mode, the rest of a word proposed from IMDic.ini while predictive
// input is on (selected in the control; Enter accepts it, anything typed replaces it), and
// learning of the words typed unless the entry is sensitive (the window passes a password
// entry as sensitive and not predictive). The window's view hands every
// change of its control and the editing keys here; the rules run under the window's lock.
#pragma once

#include <cstdint>
#include <string>

// The control's contents as the view reports them and as a rule hands them back.
struct ImeEditState {
  std::u16string text;
  std::int32_t caret = 0;           // the insertion point
  std::int32_t selectionStart = 0;  // selectionStart == selectionEnd: nothing selected
  std::int32_t selectionEnd = 0;
};

// What the aids keep between the changes of one entry.
struct ImeAidState {
  bool completionEnabled = true;
  bool completionPending = false;  // a proposed rest of a word is selected in the control
};

// The entry's attributes that the aids read (from its request).
struct ImeAidRequest {
  std::int32_t constraint = 0;
  std::int32_t capitalMode = 0;
  bool sensitive = false;
  bool predictive = false;
};

// Upper case for a first letter before the caret: every word's in word mode, a
// sentence's (after a full stop or at the start) in sentence mode. True when changed.
bool ImeAutoCapitalize(ImeEditState& edit, std::int32_t capitalMode);

// The dictionary step after a change: proposes the rest of the word before the caret
// (inserted and selected) or learns the word that a separator has just ended. True when
// the control's text or selection must change.
bool ImeDictionaryComplete(ImeEditState& edit, const ImeAidRequest& request, ImeAidState& aids);

// Editing keys of the control.
enum class ImeEditKey { kBackspace, kDelete, kEnter, kOther };
enum class ImeKeyAnswer { kPass, kSwallow, kAcceptCompletion };
ImeKeyAnswer ImeCompletionKeys(ImeEditKey key, bool release, ImeAidState& aids);

// The read-back: a pending proposal is cut out (not taken), and the last word is learned
// when the caret stands at the end of an entry that is not sensitive.
void ImeReadBack(ImeEditState& edit, const ImeAidRequest& request, ImeAidState& aids);
