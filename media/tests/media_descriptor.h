// The descriptor that starts one MIDlet class of the media tests' jar.
#pragma once

#include <fstream>
#include <string>
#include "ams/appbase/tests/suite_descriptor.h"

namespace media_tests {

// Writes folder/name and answers its path.
// attributes: further descriptor lines, such as the MIDqlet-API that a MIDlet of the
// handset's own libraries declares.
inline std::string WriteMediaDescriptor(const std::string& folder, const std::string& name, const char* midlet,
                                        const char* attributes = "") {
  std::string path = folder + "/" + name;
  std::ofstream jad(path);
  jad << "MIDlet-Name: MediaMidlets\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
      << suite_fixture::InstallAttributes(QUOR_MEDIA_JAR) << "MIDlet-1: Media, , " << midlet << "\n" << attributes;
  return path;
}

}  // namespace media_tests
