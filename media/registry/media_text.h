// The text functions of content metadata (RkMediaGetTextEncodings, RkMediaTextToUnicode):
// the handset's one encoding, Shift_JIS (code 0), converted in full.
#pragma once

namespace quor {

// Puts these functions behind the platform's media text forwarders.
void mediaInstallTextServices();

}  // namespace quor
