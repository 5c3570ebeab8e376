// The program's string resources by id, as UTF-8.
#pragma once

#include <string>

// The text of a string id; empty for an unknown id.
std::string LoadString(unsigned id);
// The same text in Shift_JIS bytes, for callers that keep settings-style texts.
std::string LoadStringSjis(unsigned id);
