// Writing a data file so that a crash never leaves half of it, through the tree's one
// whole-file writer (PsaiReplaceHostFile): a scratch file beside it is created afresh
// (never through a link), synced and renamed over the old file in one step.
#pragma once

#include <string>

#include "vm/platform/host_file_open.h"

namespace pim {

// Writes bytes to scratchPath, syncs it and renames it to path. False (with the scratch
// file removed, the old file untouched and errno the failed step's error) when any step
// fails, or when the bytes are more than the kind's reader accepts (EFBIG).
bool ReplaceFileThroughScratch(const std::string& path, const std::string& scratchPath, const std::string& bytes,
                               PsaiFileKind kind);
// The same with path + ".swp" as the scratch file.
bool ReplaceFileThroughScratch(const std::string& path, const std::string& bytes, PsaiFileKind kind);

}  // namespace pim
