// Whole files: read at once through the one opener (host_file_open.h), and replaced
// through a scratch file beside the old one, so that a failed or interrupted save leaves
// the previous content whole. PsaiReplaceHostFile is the one writer of whole files in the
// tree: application files (names after PsaiFileOpen's rules), project and settings files,
// record-store lists, the manager's databases, mail, the address book, landmarks and the
// data folders all save through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vm/platform/host_file_open.h"

// The whole application file (names after PsaiFileOpen's rules); false when it cannot be
// opened, is refused, or cannot be read in full (errno says which, as PsaiHostFileOpen).
bool PsaiWholeFileRead(const std::string& name, PsaiFileKind kind, std::string* bytes);
// The same for one of the emulator's own files (names after PsaiFileOpenPath's rules).
bool PsaiWholeProgramFileRead(const std::string& path, PsaiFileKind kind, std::string* bytes);
// Replaces the file at a host path with size bytes: whatever lies at scratchPath (a
// leftover of a crash, or a planted link: the link itself, never what it names) is removed,
// the scratch file is created afresh (O_EXCL, never through a link) with the given
// permission bits, written, synced, renamed over path, and the folder is synced so that
// the rename survives a crash. Answers 0, or the errno of the step that failed; the scratch
// file is gone then and the old file untouched. Content larger than the kind's limit is
// refused (EFBIG, logged) and nothing written: the reader would refuse it next time.
// *created, when given, tells whether the scratch file could be created (callers word
// "cannot open" and "cannot write" apart).
int PsaiReplaceHostFile(const std::string& path, const std::string& scratchPath, const void* data, std::size_t size,
                        PsaiFileKind kind, unsigned permissions = 0644, bool* created = nullptr);
inline int PsaiReplaceHostFile(const std::string& path, const std::string& scratchPath, const std::string& bytes,
                               PsaiFileKind kind, unsigned permissions = 0644, bool* created = nullptr) {
  return PsaiReplaceHostFile(path, scratchPath, bytes.data(), bytes.size(), kind, permissions, created);
}
// An application file: the bytes go through "name~" (readable by the owner alone, as
// PsaiFileOpen creates files); false (errno the failed step's error) when the name does not
// resolve or a step fails.
bool PsaiWholeFileWriteBesideThenRename(const std::string& name, const void* data, std::size_t size,
                                        PsaiFileKind kind);
inline bool PsaiWholeFileWriteBesideThenRename(const std::string& name, const std::string& bytes,
                                               PsaiFileKind kind) {
  return PsaiWholeFileWriteBesideThenRename(name, bytes.data(), bytes.size(), kind);
}
// The same for one of the emulator's own files (names after PsaiFileOpenPath's rules).
bool PsaiWholeProgramFileWrite(const std::string& path, const std::string& bytes, PsaiFileKind kind);
