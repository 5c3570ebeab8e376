// The lines the installer requires of the descriptors the tests install, beyond their
// name, vendor, version and MIDlets: it holds a descriptor to the handset's rules, so the
// descriptor itself names the configuration and profile, and MIDlet-Jar-Size is the
// archive's real size (the archive's manifest must name the same MIDlet-Name, -Vendor and
// -Version).
#pragma once

#include <filesystem>
#include <string>

namespace suite_fixture {

// "MicroEdition-Configuration: CLDC-1.1", "MicroEdition-Profile: MIDP-2.0",
// "MIDlet-Jar-URL: <url>" and "MIDlet-Jar-Size: <size of jar>", each ended by a line
// break; the URL is the archive's own path unless another is given.
inline std::string InstallAttributes(const std::string& jar, const std::string& url = std::string()) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(jar, error);
  return "MicroEdition-Configuration: CLDC-1.1\nMicroEdition-Profile: MIDP-2.0\nMIDlet-Jar-URL: " +
         (url.empty() ? jar : url) + "\nMIDlet-Jar-Size: " + std::to_string(error ? 0 : size) + "\n";
}

}  // namespace suite_fixture
