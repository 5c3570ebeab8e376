// The files of an installed application as the manager launches it: the application
// folder, files read from it, and the launch copies of the descriptor and the archive,
// checked against each other.
#pragma once

#include <cstdint>
#include <string>

struct NAppMidletRecord;

// The work block of the archive reader for one descriptor or archive.
constexpr std::int32_t kManagerArchiveContextBytes = 384000;

// The open project's application folder.
std::string ManagerApplicationFolder();
// NAppLoadFile in the application-folder mode: absolute names (or drive-letter ones) as given.
bool ManagerLoadFile(const std::string& name, std::string* bytes);

// The application's attributes for the launch: JAD and JAR copies, checked against each other.
struct LaunchFiles {
  std::string jad, jar, mainClass;
  std::int32_t trusted = 0;
};
// Reads the record's descriptor and archive into files; with a class name, true only when
// one of the suite's MIDlet-n attributes names it.
bool ManagerBuildLaunch(const NAppMidletRecord& r, const std::string& className, LaunchFiles* files);
