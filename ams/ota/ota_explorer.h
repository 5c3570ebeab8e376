// The manager's OTA Install command: the OTA definition files (descriptors, archives and
// HTML pages in the folder "ota" beside the program), and the small browser that follows
// a page's links to a descriptor or archive on a web server and installs it.
// A page's links are its "A HREF" and "a href" anchors, chosen on the list screen; what
// a link fetches is installed when its content type is a descriptor's or an archive's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Folder modes of the definition files: 0 the OTA folder (created when missing), 1 the
// project's application folder; the path ends with '/'. Any other mode: empty.
std::string NAppOtaGetFolderPath(std::int32_t mode);
// The plain file the user picks from the mode's folder; false when none is there (mode 0
// alerts the user), the listing fails or nothing is chosen.
bool NAppOtaSelectDefinitionFile(std::int32_t mode, std::string* name);
// The whole file: a name with a drive letter or an absolute one as it is, any other in
// the mode's folder; false when it cannot be read.
bool NAppLoadFile(std::int32_t mode, const std::string& name, std::string* bytes);

// OTA Install: a chosen ".jad" is installed as a descriptor, ".jar" as an archive,
// ".html" browsed. 0.
std::int32_t NAppFileExplorerShow(std::int32_t mode);
// Fetches url (when given) or takes content, and installs or browses it by its type;
// 0, or -1 after the "Error occurred!!" dialog.
std::int32_t NAppWebBrowserShow(const std::string& url, const std::string& content, const std::string& contentType);

// The links of an HTML page: "A HREF" or "a href" anchors, their URL between quotes and
// their text up to the next tag.
struct NAppAnchor {
  std::string url, text;
};
std::vector<NAppAnchor> NAppHtmlAnchors(const std::string& page);
