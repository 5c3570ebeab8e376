// The FirstPaint MIDlet (bench/java/FirstPaintMidlet.java: paints its canvas red once, then
// waits) as a suite of its own: a copy of its JAR and a descriptor beside it, in the folder
// given. Returns the descriptor's path.
#pragma once

#include <filesystem>
#include <string>

#include "midlet_suite.h"

inline std::string WriteFirstPaintSuite(const std::filesystem::path& folder, const std::string& jar) {
  return WriteMidletSuite(folder, jar, "FirstPaint", "FirstPaintMidlet");
}
