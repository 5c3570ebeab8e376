// File-system helpers shared by the GUI and the device emulation.
//
// Stored settings paths keep the Windows form (".\mail\ibox"); they become host paths only
// when resolved, and every resolved path uses '/'. These functions take host text (UTF-8,
// or ASCII settings texts); ResolveProjectPath decodes Shift_JIS settings texts first.
#pragma once

#include <cstdio>
#include <string>

#include "vm/platform/host_file_open.h"

// The program's folder (from the executable's path, ending with '/') followed by the name,
// its backslashes turned into '/'; with an empty name followed by one more '/'.
std::string GetProgramFilePath(const std::string& name);

// Tools and tests that run from elsewhere set the folder that GetProgramFilePath uses;
// an empty text returns to the executable's folder.
void SetProgramFolder(const std::string& folder);

// A path beginning with ".\" or "./" becomes GetProgramFilePath of the rest; any other path
// is left unchanged.
void ResolveProgramRelativePath(std::string& path);

// Backslashes to '/'.
std::string ToHostPath(std::string path);

// The extension of the path's file name with its dot, empty when there is none.
std::string GetFileExtension(const std::string& path);

// 1 the folder exists, 2 it was created (with any missing parents), 0 it does not exist
// (create false) or could not be created.
int EnsureDirectory(const std::string& path, bool create);

bool DirectoryExists(const std::string& path);
bool FileExists(const std::string& path);

// Replaces the settings file with the bytes so that a failure never loses the previous
// file: the bytes go through PsaiReplaceHostFile (a new file beside it, synced, renamed
// over it). *errorNumber receives errno on failure; *opened tells whether the new file was
// created.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, int* errorNumber, bool* opened);
// The new file's name beside `path`: one of this process's own, so two emulators saving
// the same file never write into each other's new file.
std::string ReplacementFileName(const std::string& path);

// The whole settings file, through the one opener (host_file_open.h); false (errno in
// *errorNumber) when it cannot be opened, is refused or cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes, int* errorNumber);

// A stdio stream over a file opened through the one opener: mode as fopen's ("r", "w",
// "a", each with "+" and "b"); null when it cannot be opened or is refused.
std::FILE* OpenFileStream(const std::string& path, const char* mode, PsaiFileKind kind);
