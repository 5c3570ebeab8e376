// Whole files: read at once, and replaced through a scratch file beside the old one, so
// that a failed or interrupted save leaves the previous content whole. This is the one
// writer of whole files in the tree: application files (names after PsaiFileOpen's rules),
// project and settings files, record-store lists, the manager's databases, mail, the
// address book, landmarks and the data folders all save through PsaiReplaceHostFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The file's whole content; false when it cannot be opened or read in full.
bool PsaiWholeFileRead(const std::string& name, std::string* bytes);
// The same for a file already opened for reading (PsaiFileOpen or PsaiFileOpenPath, -1
// allowed); it is closed either way.
bool PsaiWholeFileReadOpened(std::int32_t fd, std::string* bytes);
// Replaces the file at a host path with size bytes: whatever lies at scratchPath (a
// leftover of a crash, or a planted link: the link itself, never what it names) is removed,
// the scratch file is created afresh (O_EXCL, never through a link) with the given
// permission bits, written, synced, renamed over path, and the folder is synced so that
// the rename survives a crash. Answers 0, or the errno of the step that failed; the scratch
// file is gone then and the old file untouched. *created, when given, tells whether the
// scratch file could be created (callers word "cannot open" and "cannot write" apart).
int PsaiReplaceHostFile(const std::string& path, const std::string& scratchPath, const void* data, std::size_t size,
                        unsigned permissions = 0644, bool* created = nullptr);
inline int PsaiReplaceHostFile(const std::string& path, const std::string& scratchPath, const std::string& bytes,
                               unsigned permissions = 0644, bool* created = nullptr) {
  return PsaiReplaceHostFile(path, scratchPath, bytes.data(), bytes.size(), permissions, created);
}
// An application file: the bytes go through "name~" (readable by the owner alone, as
// PsaiFileOpen creates files); false when the name does not resolve or a step fails.
bool PsaiWholeFileWriteBesideThenRename(const std::string& name, const void* data, std::size_t size);
inline bool PsaiWholeFileWriteBesideThenRename(const std::string& name, const std::string& bytes) {
  return PsaiWholeFileWriteBesideThenRename(name, bytes.data(), bytes.size());
}
// The same for one of the emulator's own files (names after PsaiFileOpenPath's rules).
bool PsaiWholeProgramFileWrite(const std::string& path, const std::string& bytes);
