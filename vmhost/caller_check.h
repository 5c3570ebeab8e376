// Who called a library entry point: the frames of the current Java thread, read as
// "class.method" texts from the innermost outward.
#pragma once

namespace quor {

// Passes the frames up to and including the first run of frames named `method` and
// takes the next frame as the caller: true when its text begins with one of the
// prefixes (a null-terminated list). No such frame, or none after it: false.
bool isCallerInPackages(const char* method, const char* const* prefixes);

}  // namespace quor
