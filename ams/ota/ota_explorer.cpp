/*
 * Lets the user pick a definition file or follow links on a page until something can be handed to
 * the installer. A picked descriptor or archive is installed directly, while a page enters the
 * browser loop, which lists its anchors, fetches the chosen one and looks at the new content type.
 * Local files are told apart by extension, fetched content by media type. Bodies and types are
 * copied out of each HTTP context before it is freed, so no step depends on an earlier connection.
 */
#include "ams/ota/ota_explorer.h"

#include <algorithm>
#include <filesystem>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_installer.h"
#include "ams/appbase/manager_screens.h"
#include "ams/ota/install_status.h"
#include "ams/ota/ota_http_client.h"
#include "ams/ota/ota_step_screen.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

constexpr const char kDescriptorType[] = "text/vnd.sun.j2me.app-descriptor";
constexpr const char kArchiveType[] = "application/java-archive";
constexpr const char kHtmlType[] = "text/html";

// The size test comes first, since the subtraction would wrap for a text shorter than the suffix.
// Letter case counts, so ".JAD" does not match ".jad".
bool endsWith(const std::string& text, const char* suffix) {
  std::size_t n = std::char_traits<char>::length(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool install(const std::string& data, const std::string& location, bool descriptor) {
  return NAppOtaInstall(data.data(), static_cast<std::int32_t>(data.size()), location.data(),
                        static_cast<std::int32_t>(location.size()), descriptor) == 0;
}

// One GET, shown on the screen and ended by the end key: the body and its Content-Type;
// false when the exchange failed, with *why in words.
bool fetch(const std::string& url, std::string* body, std::string* type, std::vector<std::string>* why) {
  NAppOtaHttpContext* context = NAppOtaHttpContextCreate(kOtaReceiveBufferSize);
  // This failure leaves why as it was, so the dialog may show only its title.
  if (!context) return false;
  NAppOtaShowStep("Fetching", NAppOtaUrlName(url));
  context->cancelCheck = NAppOtaEndKeyPressed;
  NAppOtaHttpResponse response{};
  std::int32_t result = NAppOtaHttpConnect(context, &response, url.data(), static_cast<std::int32_t>(url.size()),
                                           nullptr, 0, nullptr, 0, kOtaGet);
  if (result == 0) {
    // Both texts are copied here because the context is released before the function returns.
    body->assign(response.body, static_cast<std::size_t>(response.bodyLength));
    type->assign(response.contentType, static_cast<std::size_t>(response.contentTypeLength));
  } else {
    std::string reason = NAppOtaDescribeFailure(context, result);
    NAppConsoleDetail("The fetch of " + url + " ended: " + reason + ".");
    *why = {NAppOtaUrlName(url)};
    // A cancellation puts the 902 text above the file's name; any other failure puts the wrapped
    // reason below it.
    if (result == kOtaCancelled) why->insert(why->begin(), NAppInstallStatusText(902));
    else for (std::string& line : NAppWrapText(reason)) why->push_back(line);
  }
  NAppOtaHttpContextFree(context);
  return result == 0;
}

// The media type without its parameters.
std::string mediaType(const std::string& type) {
  // Without a semicolon find gives npos and the whole text is kept. "text/html ; charset=UTF-8"
  // becomes "text/html", the blank before the semicolon being removed by the loop.
  std::string base = type.substr(0, type.find(';'));
  while (!base.empty() && (base.back() == ' ' || base.back() == '\t')) base.pop_back();
  return base;
}

// The title stays; the lines say why, when that is known.
std::int32_t browserError(const std::vector<std::string>& why = {}) {
  // Always returns -1, so callers can show the dialog and leave in one statement.
  NAppDialogShowLines("Error occurred!!", why, kDialogOk);
  return -1;
}

}  // namespace

std::string NAppOtaGetFolderPath(std::int32_t mode) {
  std::error_code error;
  if (mode == 0) {
    // The folder name is appended directly, so programFolder has to end with a separator.
    std::string folder = PsaiGetGuiServices().programFolder() + "ota/";
    // Failure to create the folder is reported through error, not thrown, and the path is returned
    // all the same; a missing folder then shows up when it is listed.
    std::filesystem::create_directories(folder, error);
    return folder;
  }
  if (mode == 1) {
    std::string folder = PsaiGetGuiServices().projectAppFolder();
    std::filesystem::create_directories(folder, error);
    return folder;
  }
  return std::string();
}

bool NAppOtaSelectDefinitionFile(std::int32_t mode, std::string* name) {
  std::string folder = NAppOtaGetFolderPath(mode);
  PsaiFileNameRecord** records = nullptr;
  std::int32_t count = PsaiFileListDirectory(&records, folder.c_str());
  if (count < 0) return false;
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < count; ++i) {
    // The name is copied by its stored length before its record is freed; the array of records is
    // freed after the loop.
    names.emplace_back(records[i]->name, records[i]->length);
    PsaiMemoryFree(records[i]);
  }
  if (records) PsaiMemoryFree(records);
  if (names.empty()) {
    // Only the OTA folder alerts the user; an empty project folder just returns false.
    if (mode == 0) NAppAmsHost().showAlert("OTA定義ファイルが一つもありません");
    return false;
  }
  std::sort(names.begin(), names.end());  // by byte value, whatever order the folder keeps
  for (std::size_t i = 0; i < names.size(); ++i) TracePrintf("%d : %s\n", static_cast<int>(i), names[i].c_str());
  // The choice is an index into the sorted names, so the order must not change between showing the
  // list and reading the entry.
  std::int32_t chosen = NAppListSelect(names);
  if (chosen < 0) return false;
  *name = names[static_cast<std::size_t>(chosen)];
  return true;
}

bool NAppLoadFile(std::int32_t mode, const std::string& name, std::string* bytes) {
  // "D:/x.jar" and "/x.jar" are read as they stand, while "x.jar" is looked up in the mode's
  // folder.
  bool asIs = !name.empty() && (name[0] == '/' || (name.size() > 1 && name[1] == ':'));
  std::string path = asIs ? name : NAppOtaGetFolderPath(mode) + name;
  return NAppReadProgramFile(path, bytes);
}

// Returns 0 on every path, including no choice, an unknown extension and a failed read, so the
// result does not tell whether anything was installed.
std::int32_t NAppFileExplorerShow(std::int32_t mode) {
  std::string name, bytes;
  if (!NAppOtaSelectDefinitionFile(mode, &name)) return 0;
  bool descriptor = endsWith(name, ".jad"), archive = endsWith(name, ".jar"), page = endsWith(name, ".html");
  if (!descriptor && !archive && !page) {
    TracePrintf("[NAppFileExplorerShow] Extension not supported.\n");
    return 0;
  }
  if (!NAppLoadFile(mode, name, &bytes)) {
    TracePrintf("[NAppFileExplorerShow] %s could not be read.\n", name.c_str());
    return 0;
  }
  // A local page has no URL, so its text is passed as content with the HTML type set by hand,
  // which lets the browser skip the first fetch.
  if (page) NAppWebBrowserShow(std::string(), bytes, kHtmlType);
  else install(bytes, "file://" + name, descriptor);
  return 0;
}

// A given URL takes precedence over the content, which is then replaced by what the fetch brings.
std::int32_t NAppWebBrowserShow(const std::string& url, const std::string& content, const std::string& contentType) {
  std::string location = url, body = content, type = contentType;
  std::vector<std::string> why;
  if (url.empty() && content.empty()) return browserError();
  if (!url.empty() && !fetch(url, &body, &type, &why)) return browserError(why);
  // Each turn handles the current body by its type. The loop ends with an install, an unsupported
  // type, no chosen link or a failed fetch; otherwise the fetched link becomes the next body.
  for (;;) {
    std::string media = mediaType(type);
    if (media == kDescriptorType || media == kArchiveType) {
      install(body, location, media == kDescriptorType);
      return 0;
    }
    if (media != kHtmlType) {
      TracePrintf("[NAppWebBrowserShow] Content type not supported.\n");
      return 0;
    }
    // The anchors own copies of their texts, so they stay valid when the fetch below overwrites
    // body. The texts are listed in the same order, which lets the chosen index pick the URL.
    std::vector<NAppAnchor> anchors = NAppHtmlAnchors(body);
    std::vector<std::string> texts;
    for (const NAppAnchor& a : anchors) texts.push_back(a.text);
    std::int32_t chosen = NAppListSelect(texts);
    if (chosen < 0) return browserError();
    location = anchors[static_cast<std::size_t>(chosen)].url;
    if (!fetch(location, &body, &type, &why)) return browserError(why);
  }
}

// Scans from one '<' to the next without building a document tree. In <A HREF="a.jad">Game</A> the
// quotes stand at 8 and 14 and the tag ends at 15, so the URL is the 5 characters from 9 and the
// text the 4 from 16.
std::vector<NAppAnchor> NAppHtmlAnchors(const std::string& page) {
  std::vector<NAppAnchor> anchors;
  for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at)) {
    std::size_t p = at + 1;
    while (p < page.size() && static_cast<signed char>(page[p]) <= 32) ++p;
    // Exactly one blank between the letter and the attribute is accepted, and no mixed case. At
    // the end of the page p equals the size, which compare permits.
    if (page.compare(p, 6, "A HREF") != 0 && page.compare(p, 6, "a href") != 0) {
      // Continues at p, not after it, so that a '<' standing there is still examined.
      at = p;
      continue;
    }
    std::size_t open = page.find('"', p + 6);
    // A failed search is carried through the chain as npos; adding 1 to it would wrap to 0 and
    // restart the search at the top of the page.
    std::size_t close = open == std::string::npos ? open : page.find('"', open + 1);
    std::size_t textStart = close == std::string::npos ? close : page.find('>', close + 1);
    std::size_t textEnd = textStart == std::string::npos ? textStart : page.find('<', textStart + 1);
    // An anchor cut off by the end of the page ends the scan, and those already found are kept.
    if (textEnd == std::string::npos) break;
    anchors.push_back({page.substr(open + 1, close - open - 1), page.substr(textStart + 1, textEnd - textStart - 1)});
    TracePrintf("anchor->url:%s  0x%08x\n", anchors.back().url.c_str(), static_cast<unsigned>(open + 1));
    TracePrintf("anchor->text:%s  0x%08x\n", anchors.back().text.c_str(), static_cast<unsigned>(textStart + 1));
    // The '<' that ended the text may itself open the next anchor, so the scan resumes on it.
    at = textEnd;
  }
  return anchors;
}
