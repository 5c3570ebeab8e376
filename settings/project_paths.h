// The root folders from the environment and the resolution of stored settings paths.
#pragma once

#include <string>

// Reads QUOR_RES_ROOT and QUOR_PROJECT_ROOT (one trailing separator dropped) and sets the
// default project name (empty). Called once at start; tests call it again after setenv.
void ReadRootEnvironment();

const std::string& GetResourceRoot();
const std::string& GetProjectRoot();
const std::string& GetDefaultProjectName();

// Every text in a settings record, paths included, is Shift_JIS; host paths are UTF-8.
// Shift_JIS to UTF-8 (bytes that are not Shift_JIS are kept as they are).
std::string StoredTextToHost(const std::string& stored);
// UTF-8 to Shift_JIS (bytes without a Shift_JIS form are kept as they are).
std::string HostTextToStored(const std::string& host);

// A stored path beginning ".\projects" or ".\resource" is placed under the project or
// resource root when that is set; any other ".\" path under the program's folder; other
// paths are left as they are. The result is a host path: UTF-8 with '/' separators. (The
// text is decoded before backslashes are turned into '/': a Shift_JIS character may have
// 0x5C as its second byte.)
std::string ResolveProjectPath(const std::string& path);
