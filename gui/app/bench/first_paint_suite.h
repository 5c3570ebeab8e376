// The FirstPaint MIDlet (bench/java/FirstPaintMidlet.java: paints its canvas red once, then
// waits) as a suite of its own: a copy of its JAR and a descriptor beside it, in the folder
// given. Returns the descriptor's path.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include "ams/appbase/tests/suite_descriptor.h"

inline std::string WriteFirstPaintSuite(const std::filesystem::path& folder, const std::string& jar) {
  std::filesystem::create_directories(folder);
  std::filesystem::copy(jar, folder / "first_paint.jar", std::filesystem::copy_options::overwrite_existing);
  std::ofstream(folder / "first_paint.jad") << "MIDlet-Name: FirstPaint\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
                                               "MIDlet-1: FirstPaint, , FirstPaintMidlet\n"
                                            << suite_fixture::InstallAttributes((folder / "first_paint.jar").string(),
                                                                            "first_paint.jar");
  return (folder / "first_paint.jad").string();
}
