// What the manager's screen shows while an over-the-air step waits for a server (the
// descriptor or page, the archive, the status report), and the end key that ends the
// step. Manager thread only: the test kit's installs on the VM thread show nothing and
// cannot be ended.
#pragma once

#include <cstdint>
#include <string>

// Whether the end key was pressed since the last look (a cancel check for the client).
bool NAppOtaEndKeyPressed();
// The last part of a URL's path (the URL itself when that is empty): what a screen names.
std::string NAppOtaUrlName(const std::string& url);
// The step's message-only screen: its title, what it fetches or sends, and that END ends it.
void NAppOtaShowStep(const std::string& title, const std::string& what);
// The archive download's screen, redrawn by NAppOtaShowArchiveProgress (a progress receiver
// of the client) as its bytes come.
void NAppOtaShowArchiveStart(const std::string& url);
void NAppOtaShowArchiveProgress(std::int32_t bodyReceived, std::int32_t bodyExpected);
