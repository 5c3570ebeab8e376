// Over-the-air installs on the headless handset, driven by keys: OTA Install opens the
// page in the OTA folder, its link fetches a descriptor from a web server on loopback,
// the archive is downloaded, installed and listed, and the status is posted to the
// install-notification URL; each failure gives its numbered error line and its report.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "ams/appbase/app_installer.h"
#include "ams/appbase/manager_display.h"
#include "ams/appbase/manager_screens.h"
#include "ams/appbase/tests/platform_harness.h"
#include "archive/tests/zip_builder.h"
#include "ams/ota/tests/ota_test_server.h"

namespace {

using namespace platform_test;
using ota_test::OtaTestServer;
using ota_test::reply;
using ota_test::requestPath;

constexpr const char kDescriptorType[] = "text/vnd.sun.j2me.app-descriptor";
constexpr const char kArchiveType[] = "application/java-archive";

class OtaInstallTest : public PlatformHarness {
 protected:
  void SetUp() override {
    PlatformHarness::SetUp();
    jar_ = hostFile(folder_ + "apps/hello/hello.jar");
    fs::create_directories(folder_ + "ota");
  }

  bool traced(const std::string& text) {
    return eventually([&] { return traces().find(text) != std::string::npos; }, 30);
  }

  // The server's answer for a path: what the handler of its longest matching prefix gives.
  std::string serve(const std::string& request) {
    std::lock_guard<std::mutex> lock(siteMutex_);
    std::string path = requestPath(request);
    auto found = site_.find(path);
    return found == site_.end() ? reply(404, "text/plain", "none") : found->second(request);
  }
  void publish(const std::string& path, std::function<std::string(const std::string&)> answer) {
    std::lock_guard<std::mutex> lock(siteMutex_);
    site_[path] = std::move(answer);
  }
  // A descriptor of the bundled application under /<name>/, its archive beside it.
  std::string descriptor(const std::string& name, std::int64_t jarSize, bool withVendor = true,
                         const std::string& version = "1.0") {
    std::string text = "MIDlet-1: Hello, , HelloMIDlet\r\nMIDlet-Name: Hello\r\n";
    if (withVendor) text += "MIDlet-Vendor: QUOR\r\n";
    return text + "MIDlet-Version: " + version + "\r\nMicroEdition-Configuration: CLDC-1.1\r\nMicroEdition-Profile: MIDP-2.0\r\n" +
           "MIDlet-Jar-URL: app.jar\r\nMIDlet-Jar-Size: " + std::to_string(jarSize) + "\r\n" +
           "MIDlet-Install-Notify: " + server_.base() + "/notify/" + name + "\r\n" +
           "MIDlet-Delete-Notify: " + server_.base() + "/deleted\r\n";
  }
  void publishApplication(const std::string& name, const std::string& jad,
                          std::function<std::string(const std::string&)> jarAnswer) {
    publish("/" + name + "/app.jad", [jad](const std::string&) { return reply(200, kDescriptorType, jad); });
    publish("/" + name + "/app.jar", std::move(jarAnswer));
  }
  std::function<std::string(const std::string&)> archive() {
    return [this](const std::string&) { return reply(200, kArchiveType, jar_); };
  }

  // OTA Install with the OTA folder holding only the named file.
  void chooseOtaFile(VirtualPlatformThread* thread, const std::string& name, const std::string& content) {
    fs::remove_all(folder_ + "ota");
    fs::create_directories(folder_ + "ota");
    std::ofstream(folder_ + "ota/" + name, std::ios::binary) << content;
    clearTraces();
    menuCommand(thread, 1);
    ASSERT_TRUE(traced("0 : " + name + "\n")) << traces();
    key(thread, 13);
  }
  // The question's yes, then the result's OK once the database holds the application.
  void answerYesThenOk(VirtualPlatformThread* thread) {
    ASSERT_TRUE(eventually([&] { return yesNoShown(); }));
    std::size_t menus = ams_.menuShown();
    key(thread, 13);
    ASSERT_TRUE(eventually([&] { return file("_MIDletDB").size() == 1480u; })) << traces();
    ASSERT_TRUE(okDialogShown());
    key(thread, 13);
    ASSERT_TRUE(menuAgain(menus));
  }

  // OTA Install (second row), the page of the OTA folder, its one link; the question is
  // answered yes or no when it comes (after whileAsked, when given); then the result's OK
  // once the notification is in.
  void otaInstall(VirtualPlatformThread* thread, const std::string& jadUrl, int answer, std::size_t notifications,
                  const std::function<void()>& whileAsked = nullptr) {
    std::size_t menus = ams_.menuShown(), requests = server_.requests().size();
    chooseOtaFile(thread, "index.html", "<html><body><a href=\"" + jadUrl + "\">Hello</a></body></html>\n");
    ASSERT_TRUE(traced("anchor->text:Hello")) << traces();
    key(thread, 13);
    // Keys are for the question and the result: the screens of the steps between take none.
    if (answer != 0) {
      ASSERT_TRUE(eventually([&] { return yesNoShown(); }));
      if (whileAsked) whileAsked();
    }
    if (answer == kDialogNo) key(thread, 40);
    if (answer != 0) key(thread, 13);
    ASSERT_TRUE(server_.waitForRequests(requests + notifications)) << traces();
    ASSERT_TRUE(okDialogShown());
    key(thread, 13);  // the result's OK
    ASSERT_TRUE(menuAgain(menus));
  }
  std::vector<std::string> requestsSince(std::size_t first) {
    std::vector<std::string> all = server_.requests();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end());
  }
  // The test server is not on port 80: Host names its port.
  std::string hostLine() const { return "Host:127.0.0.1:" + std::to_string(server_.port()) + "\r\n"; }
  std::string get(const std::string& path, const std::string& authorization = std::string()) {
    return "GET " + path + " HTTP/1.1\r\n" + authorization + hostLine() + "Connection:close\r\n\r\n";
  }
  std::string post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\n" + hostLine() + "Content-Length: " +
           std::to_string(body.size()) + "\r\nConnection:close\r\n\r\n" + body;
  }

  std::string jar_;
  std::mutex siteMutex_;
  std::map<std::string, std::function<std::string(const std::string&)>> site_;
  OtaTestServer server_{[this](const std::string& request) { return serve(request); }};
};

TEST_F(OtaInstallTest, DownloadsInstallsNotifiesListsAndQueuesTheDeleteNotification) {
  std::string jad = descriptor("ok", static_cast<std::int64_t>(jar_.size()));
  publishApplication("ok", jad, archive());
  publish("/notify/ok", [](const std::string&) { return reply(200, "text/plain", "thanks"); });
  publish("/deleted", [](const std::string&) { return reply(200, "text/plain", "gone"); });
  VirtualPlatformThread* thread = powerOn();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(0));

  otaInstall(thread, server_.base() + "/ok/app.jad", kDialogYes, 3);
  std::vector<std::string> requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], get("/ok/app.jad"));
  EXPECT_EQ(requests[1], get("/ok/app.jar"));
  EXPECT_EQ(requests[2], post("/notify/ok", "900 Success"));
  EXPECT_EQ(NAppLastInstallStatus(), 900);
  EXPECT_EQ(traces().find("###[AMS Install Error]"), std::string::npos) << traces();
  std::string db = file("_MIDletDB");
  ASSERT_EQ(db.size(), 1480u);
  EXPECT_EQ(db.substr(780, 5), "Hello");
  EXPECT_EQ(db.substr(520, u32(db, 776)), server_.base() + "/ok/app.jad");
  EXPECT_EQ(file(db.substr(260, db[516])), jar_);  // the downloaded archive, stored
  EXPECT_EQ(file("Hello QUOR_chk"), std::string(4, '\0'));  // the pre-check verified every class

  // Launch lists it and runs it.
  std::size_t menus = ams_.menuShown();
  int runs = NAppAmsFinishedRuns();
  clearTraces();
  menuCommand(thread, 4);
  ASSERT_TRUE(traced("[0] Hello\n")) << traces();
  key(thread, 13);
  ASSERT_TRUE(exitHello(thread)) << gui_.console();
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 1; })) << gui_.console();
  EXPECT_EQ(gui_.console(), kHelloOutput);
  ASSERT_TRUE(menuAgain(menus));

  // Uninstall queues the delete notification and sends nothing yet.
  menus = ams_.menuShown();
  menuCommand(thread, 2);
  key(thread, 13);  // the one application
  ASSERT_TRUE(eventually([&] { return file("_MIDletDB").empty(); }));
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_EQ(hostFile(folder_ + "delete_notify.dat"), server_.base() + "/deleted\r\n");
  EXPECT_EQ(server_.requests().size(), 3u);

  // The next installation posts the deletion first, then its own status; the queue is gone.
  otaInstall(thread, server_.base() + "/ok/app.jad", kDialogYes, 4);
  requests = requestsSince(3);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[2], post("/deleted", "912 Deletion Notification"));
  EXPECT_EQ(requests[3], post("/notify/ok", "900 Success"));
  EXPECT_NE(requests[2].find("Content-Length: 25\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_ + "delete_notify.dat"));
  EXPECT_TRUE(powerOff(thread));
}

// Where the question's lines end: the right end of each band of rows in the lines' colour,
// top to bottom, above the answers.
std::vector<int> dialogLineEnds(const CapturingGui& gui) {
  std::vector<int> ends;
  bool inBand = false;
  for (int y = 0; y < kYesRow - 20; ++y) {
    int end = -1;
    for (int x = 0; x < CapturingGui::kWidth; ++x)
      if (gui.pixel(x, y) == kDialogLine) end = x + 1;
    if (end >= 0 && !inBand) ends.push_back(end);
    if (end >= 0) ends.back() = std::max(ends.back(), end);
    inBand = end >= 0;
  }
  return ends;
}

// An update to an older version than the installed one says so beside the version; the
// same and newer versions do not.
TEST_F(OtaInstallTest, TheUpdateQuestionSaysWhenTheVersionIsOlder) {
  publishApplication("installed", descriptor("installed", static_cast<std::int64_t>(jar_.size())), archive());
  const struct {
    const char* name;
    const char* version;
    const char* line;
  } cases[] = {
      {"older", "0.5", "0.5 (older than 1.0)"},     {"older-micro", "0.9.9", "0.9.9 (older than 1.0)"},
      {"same", "1.0", "1.0"},                       {"newer", "1.0.1", "1.0.1"},
      {"newer-major", "2.0", "2.0"},
  };
  auto noted = [](const std::string&) { return reply(200, "text/plain", "noted"); };
  publish("/notify/installed", noted);
  for (const auto& c : cases) {
    publishApplication(c.name, descriptor(c.name, static_cast<std::int64_t>(jar_.size()), true, c.version), archive());
    publish(std::string("/notify/") + c.name, noted);
  }
  VirtualPlatformThread* thread = powerOn();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(0));
  otaInstall(thread, server_.base() + "/installed/app.jad", kDialogYes, 3);
  ASSERT_EQ(NAppLastInstallStatus(), 900) << traces();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    std::vector<int> ends;
    otaInstall(thread, server_.base() + "/" + c.name + "/app.jad", kDialogNo, 2, [&] { ends = dialogLineEnds(gui_); });
    ASSERT_EQ(ends.size(), 5u) << "name, version, vendor, domain, address";
    int expected = 10 + NAppDisplayTextWidth(c.line, static_cast<std::int32_t>(std::strlen(c.line)));
    EXPECT_NEAR(ends[1], expected, 4) << "the version line is not \"" << c.line << "\"";
    EXPECT_EQ(NAppLastInstallStatus(), 902);
  }
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(OtaInstallTest, EachFailureGivesItsErrorLineAndStatusReport) {
  const std::string size = std::to_string(jar_.size());
  auto unauthorized = [](const std::string&) { return reply(401, "text/html", "who?"); };
  auto authorized = [this](const std::string& request) {
    return request.find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n") != std::string::npos
               ? reply(200, kArchiveType, jar_)
               : reply(401, "text/html", "who?");
  };
  auto halfBody = [this](const std::string&) {
    std::string whole = reply(200, kArchiveType, jar_);
    return whole.substr(0, whole.size() - jar_.size() / 2);
  };
  auto halfHeader = [](const std::string&) { return std::string("HTTP/1.1 200 OK\r\nContent-Ty"); };
  // A plain HTTP/1.0 file server without the archive.
  auto missingBehindHttp10 = [](const std::string&) {
    return std::string("HTTP/1.0 404 File not found\r\nContent-Type: text/html\r\n\r\nnone");
  };
  // An archive URL that sends the installer elsewhere.
  auto redirected = [](const std::string&) {
    return std::string("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/app.jar\r\nContent-Length: 0\r\n\r\n");
  };
  // The same with a page for browsers, as common servers send: a body with a type.
  auto redirectedWithPage = [](const std::string&) {
    return std::string("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/app.jar\r\nContent-Type: text/html\r\n"
                       "Content-Length: 5\r\n\r\nMoved");
  };
  struct Case {
    const char* name;
    std::int64_t jarSize;
    bool withVendor;
    std::function<std::string(const std::string&)> jar;
    const char* userpass;  // null: no userpass.txt
    int answer;            // the question's answer; 0: no question comes
    const char* line;      // null: installed
    const char* detail;    // part of the line that follows it; null: none is checked
    std::int32_t status;
    const char* notification;
  } cases[] = {
      {"size", static_cast<std::int64_t>(jar_.size()) + 1, true, archive(), nullptr, kDialogYes,
       "###[AMS Install Error](47): HttpData body size and the Jar file size are inconsistency.\n", "; MIDlet-Jar-Size says ", 904,
       "904 JAR size mismatch"},
      {"attribute", static_cast<std::int64_t>(jar_.size()), false, archive(), nullptr, 0,
       "###[AMS Install Error](61): JAD file is illegal(-7).\n", nullptr, 906, "906 Invalid Descriptor"},
      {"declined", static_cast<std::int64_t>(jar_.size()), true, archive(), nullptr, kDialogNo,
       "###[AMS Install Error](09): Installation is cancelled by user.\n", nullptr, 902, "902 User Cancelled"},
      {"auth-without-userpass", static_cast<std::int64_t>(jar_.size()), true, unauthorized, nullptr, kDialogYes,
       "###[AMS Install Error](44): Insufficient memory error was caused at loading auth file.\n", nullptr, 901,
       "901 Insufficient Memory"},
      {"auth-refused", static_cast<std::int64_t>(jar_.size()), true, unauthorized, "user:wrong", kDialogYes,
       "###[AMS Install Error](46): Jar file could not be found at specified URL.\n", "The server answered 401 for http", 907, "907 Invalid JAR"},
      {"early-body", static_cast<std::int64_t>(jar_.size()), true, halfBody, nullptr, kDialogYes,
       "###[AMS Install Error](47): HttpData body size and the Jar file size are inconsistency.\n", "; MIDlet-Jar-Size says ", 904,
       "904 JAR size mismatch"},
      {"early-header", static_cast<std::int64_t>(jar_.size()), true, halfHeader, nullptr, kDialogYes,
       "###[AMS Install Error](46): Jar file could not be found at specified URL.\n", "No whole answer came for http", 907, "907 Invalid JAR"},
      {"missing-http10", static_cast<std::int64_t>(jar_.size()), true, missingBehindHttp10, nullptr, kDialogYes,
       "###[AMS Install Error](46): Jar file could not be found at specified URL.\n", "The server answered 404 for http", 907, "907 Invalid JAR"},
      {"redirected", static_cast<std::int64_t>(jar_.size()), true, redirected, nullptr, kDialogYes,
       "###[AMS Install Error](46): Jar file could not be found at specified URL.\n", "The server answered 302 for http", 907,
       "907 Invalid JAR"},
      {"redirected-page", static_cast<std::int64_t>(jar_.size()), true, redirectedWithPage, nullptr, kDialogYes,
       "###[AMS Install Error](47): HttpData body size and the Jar file size are inconsistency.\n",
       "The answer was 302, a redirection, which the installer does not follow", 904, "904 JAR size mismatch"},
      {"auth", static_cast<std::int64_t>(jar_.size()), true, authorized, "user:pass\n", kDialogYes, nullptr, nullptr, 900,
       "900 Success"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    publishApplication(name, descriptor(name, c.jarSize, c.withVendor), c.jar);
    publish("/notify/" + name, [](const std::string&) { return reply(200, "text/plain", "noted"); });
  }
  VirtualPlatformThread* thread = powerOn();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    fs::remove(folder_ + "userpass.txt");
    if (c.userpass) std::ofstream(folder_ + "userpass.txt", std::ios::binary) << c.userpass;
    std::size_t first = server_.requests().size();
    bool fetchesJar = c.answer == kDialogYes;
    bool retries = fetchesJar && c.userpass;
    std::size_t expected = 2 + (fetchesJar ? 1 : 0) + (retries ? 1 : 0);
    ASSERT_NO_FATAL_FAILURE(otaInstall(thread, server_.base() + "/" + name + "/app.jad", c.answer, expected));
    std::vector<std::string> requests = requestsSince(first);
    ASSERT_EQ(requests.size(), expected);
    EXPECT_EQ(requests.front(), get("/" + name + "/app.jad"));
    if (fetchesJar) {
      EXPECT_EQ(requests[1], get("/" + name + "/app.jar"));
    }
    if (retries) {
      EXPECT_EQ(requests[2], get("/" + name + "/app.jar", "Authorization: Basic " +
                                                         std::string(c.userpass[5] == 'p' ? "dXNlcjpwYXNz" : "dXNlcjp3cm9uZw==") + "\r\n"));
    }
    EXPECT_EQ(requests.back(), post("/notify/" + name, c.notification));
    EXPECT_EQ(NAppLastInstallStatus(), c.status);
    if (c.line) {
      EXPECT_NE(traces().find(c.line), std::string::npos) << traces();
    } else {
      EXPECT_EQ(traces().find("###[AMS Install Error]"), std::string::npos) << traces();
    }
    if (c.detail) {
      // The refusal's next line says what the server did.
      std::string line = std::string(c.line) + "    ";
      std::size_t at = traces().find(line);
      ASSERT_NE(at, std::string::npos) << traces();
      std::string next = traces().substr(at + line.size(), traces().find('\n', at + line.size()) - at - line.size());
      EXPECT_NE(next.find(c.detail), std::string::npos) << next;
    }
    EXPECT_EQ(file("_MIDletDB").size(), c.line ? 0u : 1480u);
  }
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(OtaInstallTest, InstallsTheOtaFoldersFilesAndArchivesAlone) {
  VirtualPlatformThread* thread = powerOn();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(0));

  // Extensions are compared exactly: an upper-case descriptor name is not offered for install.
  std::size_t menus = ams_.menuShown();
  chooseOtaFile(thread, "APP.JAD", descriptor("ok", static_cast<std::int64_t>(jar_.size())));
  ASSERT_TRUE(traced("[NAppFileExplorerShow] Extension not supported.\n")) << traces();
  ASSERT_TRUE(menuAgain(menus));

  // A descriptor of the OTA folder takes its archive from the application folder, by name.
  publish("/notify/ota-file", [](const std::string&) { return reply(200, "text/plain", "noted"); });
  std::ofstream(folder_ + "sapp/app.jar", std::ios::binary) << jar_;
  menus = ams_.menuShown();
  chooseOtaFile(thread, "app.jad", descriptor("ota-file", static_cast<std::int64_t>(jar_.size()) + 1));
  ASSERT_TRUE(eventually([&] { return yesNoShown(); }));
  key(thread, 13);  // yes
  ASSERT_TRUE(server_.waitForRequests(1));
  ASSERT_TRUE(okDialogShown());
  key(thread, 13);  // the result's OK
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_NE(traces().find("###[AMS Install Error](64): 904 Jar size mismatch.\n"), std::string::npos) << traces();
  EXPECT_EQ(NAppLastInstallStatus(), 904);
  EXPECT_EQ(server_.requests()[0], post("/notify/ota-file", "904 JAR size mismatch"));

  // An archive of the OTA folder: untrusted, its manifest the attributes, the question asked.
  chooseOtaFile(thread, "hello.jar", jar_);
  answerYesThenOk(thread);
  std::string db = file("_MIDletDB");
  EXPECT_EQ(db.substr(780, 5), "Hello");
  EXPECT_EQ(db.substr(520, u32(db, 776)), "file://hello.jar");
  EXPECT_EQ(file(db.substr(260, db[516])), jar_);
  EXPECT_EQ(NAppLastInstallStatus(), 900);

  // A link that leads nowhere: the browser's error screen, then the menu.
  menus = ams_.menuShown();
  chooseOtaFile(thread, "index.html", "<a href=\"" + server_.base() + "/missing.jad\">Missing</a>");
  ASSERT_TRUE(traced("anchor->text:Missing")) << traces();
  key(thread, 13);
  ASSERT_TRUE(okDialogShown());
  key(thread, 13);  // OK
  ASSERT_TRUE(menuAgain(menus));
  ASSERT_TRUE(server_.waitForRequests(2));
  EXPECT_EQ(server_.requests()[1], get("/missing.jad"));

  // A page served with a charset whose link leads to an archive on the server.
  publish("/page.html", [this](const std::string&) {
    return reply(200, "text/html; charset=Shift_JIS", "<p><a href=\"" + server_.base() + "/jar/hello.jar\">Archive</a>");
  });
  publish("/jar/hello.jar", archive());
  fs::remove(folder_ + "sapp/_MIDletDB");
  chooseOtaFile(thread, "index.html", "<A HREF=\"" + server_.base() + "/page.html\">Page</A><a HREF=\"x\">mixed</a>");
  ASSERT_TRUE(traced("anchor->text:Page")) << traces();
  EXPECT_EQ(traces().find("anchor->text:mixed"), std::string::npos);  // mixed spellings are no link
  key(thread, 13);
  ASSERT_TRUE(traced("anchor->text:Archive")) << traces();
  key(thread, 13);
  answerYesThenOk(thread);
  db = file("_MIDletDB");
  EXPECT_EQ(db.substr(520, u32(db, 776)), server_.base() + "/jar/hello.jar");
  ASSERT_TRUE(server_.waitForRequests(4));
  ASSERT_EQ(server_.requests().size(), 4u);
  EXPECT_EQ(server_.requests()[3], get("/jar/hello.jar"));
  EXPECT_TRUE(powerOff(thread));
}

// The handset library's attribute check comes first: a descriptor of the OTA folder
// that leaves the configuration, the profile or the first MIDlet to the archive, and an
// archive whose manifest lacks one of them, are refused before anything is fetched or
// asked, with nothing installed; complete ones install.
TEST_F(OtaInstallTest, TheHandsetLibrarysAttributeCheckRefusesIncompleteDescriptorsAndManifestsFirst) {
  const std::vector<std::string> attributes = {"MIDlet-1: Hello, , HelloMIDlet", "MIDlet-Name: Hello",
                                               "MIDlet-Vendor: QUOR", "MIDlet-Version: 1.0",
                                               "MicroEdition-Configuration: CLDC-1.1",
                                               "MicroEdition-Profile: MIDP-2.0"};
  auto without = [&](const std::string& missing) {
    std::vector<std::string> lines;
    for (const std::string& line : attributes)
      if (line.rfind(missing + ":", 0) != 0) lines.push_back(line);
    return lines;
  };
  auto descriptorText = [&](const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text + "MIDlet-Jar-URL: app.jar\r\nMIDlet-Jar-Size: " + std::to_string(jar_.size()) + "\r\n";
  };
  auto archiveWith = [&](const std::vector<std::string>& lines) {
    std::vector<std::string> manifest = {"Manifest-Version: 1.0"};
    manifest.insert(manifest.end(), lines.begin(), lines.end());
    quor::testing::ZipLayout layout;
    layout.entries.push_back({"META-INF/MANIFEST.MF", quor::testing::manifestText(manifest)});
    std::vector<std::uint8_t> zip = quor::testing::buildZip(layout);
    return std::string(zip.begin(), zip.end());
  };
  constexpr const char* kDescriptorRefused = "###[AMS Install Error](04): JAD file is illegal.\n";
  constexpr const char* kManifestRefused = "###[AMS Install Error](26): Manifest file is illegal.\n";
  struct Case {
    const char* file;  // in the OTA folder: a descriptor (its archive app.jar) or an archive
    std::string content;
    const char* line;  // null: installed
  } cases[] = {
      {"app.jad", descriptorText(without("MIDlet-1")), kDescriptorRefused},
      {"app.jad", descriptorText(without("MicroEdition-Configuration")), kDescriptorRefused},
      {"app.jad", descriptorText(without("MicroEdition-Profile")), kDescriptorRefused},
      {"app.jar", archiveWith(without("MIDlet-1")), kManifestRefused},
      {"app.jar", archiveWith(without("MicroEdition-Configuration")), kManifestRefused},
      {"app.jar", archiveWith(without("MicroEdition-Profile")), kManifestRefused},
      {"app.jad", descriptorText(attributes), nullptr},
  };
  VirtualPlatformThread* thread = powerOn();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(0));
  std::ofstream(folder_ + "sapp/app.jar", std::ios::binary) << jar_;  // the descriptors' archive
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.line ? c.line : " installed"));
    std::size_t menus = ams_.menuShown();
    ASSERT_NO_FATAL_FAILURE(chooseOtaFile(thread, c.file, c.content));
    if (!c.line) {
      ASSERT_NO_FATAL_FAILURE(answerYesThenOk(thread));
      EXPECT_EQ(NAppLastInstallStatus(), 900);
      EXPECT_EQ(traces().find("###[AMS Install Error]"), std::string::npos) << traces();
      EXPECT_EQ(file("Hello QUOR_jar"), jar_);
      continue;
    }
    // No question: the result's report is up with the status before any key, and OK leads
    // back to the menu.
    ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kDialog && NAppLastInstallStatus() == 906; })) << traces();
    key(thread, 13);
    ASSERT_TRUE(menuAgain(menus));
    EXPECT_NE(traces().find(c.line), std::string::npos) << traces();
    EXPECT_EQ(file("_MIDletDB"), "");
    EXPECT_FALSE(fs::exists(folder_ + "sapp/Hello QUOR_jar"));
  }
  EXPECT_TRUE(powerOff(thread));
}

}  // namespace
