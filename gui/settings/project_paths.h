// The root folders from the environment and the resolution of stored settings paths.
#pragma once

#include <string>

// Reads QUOR_RES_ROOT and QUOR_PROJECT_ROOT (one trailing separator dropped) and sets the
// default project name (empty). Called once at start; tests call it again after setenv.
void ReadRootEnvironment();

const std::string& GetResourceRoot();
const std::string& GetProjectRoot();
const std::string& GetDefaultProjectName();

// A stored path beginning ".\projects" or ".\resource" is placed under the project or
// resource root when that is set; any other ".\" path under the program's folder; other
// paths are left as they are. The result is a host path ('/' separators).
std::string ResolveProjectPath(const std::string& path);
