// The barcode reader: a platform media handler with no decoder. A capture hands back the
// canned data of cvcl20_barcode.ini beside the program (or of a data file of the same
// form chosen by the user), and the ini file's debug section makes chosen steps fail or
// complete late.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/registry/media_handler.h"

namespace quor {

constexpr std::int32_t kMediaBarcode = 0x1000006E;
constexpr std::int32_t kBarcodeControl = 0x10000020;
constexpr std::int32_t kBarcodeCaptured = 0x8000, kBarcodeCancelled = 0x8001, kBarcodeFailed = 0x8002;
// Larger ini or data files are not read: their defaults are used and a line is logged.
constexpr std::size_t kBarcodeMaxIniBytes = 64 * 1024;

// Lets the user choose the data file (behaviour 2): true with the UTF-8 path in path.
// The GUI installs it; without one that behaviour fails.
using BarcodeFilePicker = bool (*)(const char* title, char* path, std::size_t size);
void barcodeSetFilePicker(BarcodeFilePicker picker);

const MediaHandler* barcodeHandler();

}  // namespace quor
