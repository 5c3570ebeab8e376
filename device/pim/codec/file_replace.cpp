#include "device/pim/codec/file_replace.h"

#include "vm/platform/whole_files.h"

namespace pim {

bool ReplaceFileThroughScratch(const std::string& path, const std::string& scratchPath, const std::string& bytes,
                               PsaiFileKind kind) {
  return PsaiReplaceHostFile(path, scratchPath, bytes, kind) == 0;
}

bool ReplaceFileThroughScratch(const std::string& path, const std::string& bytes, PsaiFileKind kind) {
  return ReplaceFileThroughScratch(path, path + ".swp", bytes, kind);
}

}  // namespace pim
