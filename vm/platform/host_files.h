// Small file-system helpers the GUI shell offers to the platform layer.
#pragma once

#include <string>

// The folder of the program file followed by name.
std::string GetProgramFilePath(const char* name);
// The folder of the program file, ending in '/'.
std::string GetProgramFolderPath();
// True when a file or folder of that name exists.
bool FileExists(const char* path);

enum EnsureDirectoryResult { ENSURE_DIRECTORY_FAILED = 0, ENSURE_DIRECTORY_EXISTS = 1, ENSURE_DIRECTORY_CREATED = 2 };
// Checks a folder and, when asked, creates it with all missing parents.
int EnsureDirectory(const char* path, bool create);
