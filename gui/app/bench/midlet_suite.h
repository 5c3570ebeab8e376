// A benchmark's MIDlet as a suite of its own: a copy of its JAR and a descriptor beside it,
// in the folder given, named `name` (the JAR's manifest names the same suite, vendor Quor,
// version 1.0) with the one MIDlet `midletClass`. Returns the descriptor's path.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "ams/appbase/tests/suite_descriptor.h"

inline std::string WriteMidletSuite(const std::filesystem::path& folder, const std::string& jar,
                                    const std::string& name, const std::string& midletClass) {
  std::filesystem::create_directories(folder);
  std::filesystem::path copy = folder / std::filesystem::path(jar).filename();
  std::filesystem::copy(jar, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::path descriptor = copy;
  descriptor.replace_extension(".jad");
  std::ofstream(descriptor) << "MIDlet-Name: " << name << "\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
                            << "MIDlet-1: " << name << ", , " << midletClass << "\n"
                            << suite_fixture::InstallAttributes(copy.string(), copy.filename().string());
  return descriptor.string();
}
