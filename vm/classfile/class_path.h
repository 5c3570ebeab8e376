// The class path: archives registered as virtual files, searched in order for class
// files and resources, with the rule that an application archive may not supply
// system packages.
//
// Entries live in permanent space (they last the run and never move). VM thread only.
#pragma once

#include <cstdint>
#include <string>

#include "vm/classfile/jar_reader.h"

namespace quor {

struct ClassRecord;
struct ClassFileStream;

// One class-path entry: the open archive, the kind ('d', 'j', or 0) and the path.
struct ClassPathEntry {
  JarArchive archive;
  std::uint8_t kind;
  char path[3];  // NUL-terminated; the record is rounded up to words
};

struct ClassPathState {
  std::uint32_t count;
  std::uint32_t entries;  // VM word of a permanent array of ClassPathEntry* words
  std::uint32_t longestDirectory;
  std::uint8_t lastArchiveWasApp;
  std::uint8_t foundInApp;
  std::uint8_t foundInTck;
};

// A host folder on the class path, read file by file when the VM asks for a class or
// a resource, so that nothing below it is read before it is wanted. Names reach the
// host only as '/'-separated relative paths without empty, "." or ".." segments.
struct HostFolderReader {
  // True when the class-path segment names a folder of the host.
  bool (*isFolder)(const char* path);
  // Reads the regular file name in folder to its end, never trusting a size it was told:
  // 1 with its bytes, 0 when there is none to read, -1 when it holds more than maxBytes.
  int (*readFile)(const char* folder, const char* name, std::uint32_t maxBytes, std::string* bytes);
};

// The host's folder reader for the class paths that follow; null: no folders.
void setHostFolderReader(const HostFolderReader* reader);
// True for a name that stays inside the folder it is looked up in (see HostFolderReader).
bool isFolderRelativeName(const char* name);

// Splits at ';' and keeps every segment that opens as an archive.
void initClassPath(const char* classPath);
void closeClassPathArchives();
const ClassPathState& classPathState();

// The found file as a stream, or null. A system-package name found in an application
// archive ends the VM ("Cannot load system package from Jar").
ClassFileStream* openClassPathFile(const char* name, bool isClass);
ClassFileStream* openClassFile(const ClassRecord* clazz);
ClassFileStream* openResourceStream(const char* name);

// True for a name in a system package (inSystemPackage of the application's name table)
// unless the archive is the system's own ("/sys.jar", "/ext0.jar" to "/extf.jar").
bool isSystemPackageName(const char* name, const char* archivePath);

}  // namespace quor
