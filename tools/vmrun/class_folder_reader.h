// The launcher's class-path folders: host folders the VM reads file by file as it asks
// for classes and resources. A file that is there but cannot be read is skipped with a
// warning on standard error; the run goes on without it.
#pragma once

#include "vm/classfile/class_path.h"

namespace quor {

// The reader over the host's file system, for setHostFolderReader.
const HostFolderReader& hostFileSystemFolders();

}  // namespace quor
