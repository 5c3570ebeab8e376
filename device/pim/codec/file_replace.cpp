/*
 * Passes the bytes to PsaiReplaceHostFile and turns its error number into a bool, with the scratch
 * path defaulting to a sibling of the target.
 */
#include "device/pim/codec/file_replace.h"

#include <cerrno>

#include "vm/platform/whole_files.h"

namespace pim {

bool ReplaceFileThroughScratch(const std::string& path, const std::string& scratchPath, const std::string& bytes,
                               PsaiFileKind kind) {
  const int error = PsaiReplaceHostFile(path, scratchPath, bytes, kind);
  // Assigned only on failure, for callers that read errno.
  if (error != 0) errno = error;
  return error == 0;
}

bool ReplaceFileThroughScratch(const std::string& path, const std::string& bytes, PsaiFileKind kind) {
  return ReplaceFileThroughScratch(path, path + ".swp", bytes, kind);
}

}  // namespace pim
