// The FirstPaint MIDlet (bench/java/FirstPaintMidlet.java: paints its canvas red once, then
// waits) as a suite of its own: a copy of its JAR and a descriptor beside it, in the folder
// given. Returns the descriptor's path.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

inline std::string WriteFirstPaintSuite(const std::filesystem::path& folder, const std::string& jar) {
  std::filesystem::create_directories(folder);
  std::filesystem::copy(jar, folder / "first_paint.jar", std::filesystem::copy_options::overwrite_existing);
  std::ofstream(folder / "first_paint.jad") << "MIDlet-Name: FirstPaint\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
                                               "MIDlet-1: FirstPaint, , FirstPaintMidlet\nMIDlet-Jar-URL: first_paint.jar\n"
                                               "MicroEdition-Configuration: CLDC-1.1\nMicroEdition-Profile: MIDP-2.0\n";
  return (folder / "first_paint.jad").string();
}
