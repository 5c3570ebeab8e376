// The manager's own screens on the handset LCD: the command menu, the OK, yes/no and
// message dialogs, and the list selector. Each waits on the manager's mailbox for its
// answer (manager thread only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t kMenuBackground = 0xFFCCCC66u;
constexpr std::uint32_t kRowColour = 0xFFD0C0B0u;
constexpr std::uint32_t kSelectedRowColour = 0xFFE0D0B0u;
constexpr std::uint32_t kDialogBackground = 0xFF806080u;
constexpr std::uint32_t kDialogLineColour = 0xFFF0C0C0u;

enum NAppDialogKind : std::int32_t { kDialogOk = 0, kDialogYesNo = 1, kDialogMessageOnly = 2 };
constexpr std::int32_t kDialogAnsweredOk = 1, kDialogYes = 2, kDialogNo = 3;

// The menu's rows with their values; the answer or -1 when a push request arrived.
struct NAppMenuItem {
  const char* text;
  std::int32_t value;
};
std::int32_t NAppMenuSelect(const std::vector<NAppMenuItem>& items);

std::int32_t NAppDialogShowLines(const std::string& title, const std::vector<std::string>& lines, std::int32_t kind);
std::int32_t NAppDialogShow(const std::string& title, const std::string& message, std::int32_t kind);
// The text broken into lines of at most 16 bytes (at the last space, or after 16 bytes).
std::vector<std::string> NAppWrapText(const std::string& text);
std::int32_t NAppDialogShowWrapped(const std::string& title, const std::string& text, std::int32_t kind);
// The chosen index or -1.
std::int32_t NAppListSelect(const std::vector<std::string>& texts);
