// A small compatibility-test server of a test's own on loopback: answers each request by
// its path from a script (a path may answer a series, its last answer then repeating;
// "busy" answers 503 that many times first) and records the paths asked for.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "ams/appbase/tests/suite_descriptor.h"

namespace quor {

class TestKitServer {
 public:
  TestKitServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TestKitServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  void answer(const std::string& path, const std::string& response, int busy = 0) {
    answers(path, {response}, busy);
  }
  void answers(const std::string& path, const std::vector<std::string>& series, int busy = 0) {
    std::lock_guard<std::mutex> guard(lock_);
    responses_[path] = std::deque<std::string>(series.begin(), series.end());
    busy_[path] = busy;
  }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }

 private:
  void serve() {
    while (!stopping_) {
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char chunk[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        request.append(chunk, static_cast<std::size_t>(n));
      }
      std::string path = request.size() > 4 ? request.substr(4, request.find(' ', 4) - 4) : "";
      std::size_t slash = path.find('/', 7);  // the engine sends the absolute URL
      path = slash == std::string::npos ? path : path.substr(slash);
      std::string response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(path);
        std::deque<std::string>* series = responses_.count(path) ? &responses_[path] : nullptr;
        if (busy_[path] > 0) {
          --busy_[path];
          response = "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n";
        } else if (series && !series->empty()) {
          response = series->front();
          if (series->size() > 1) series->pop_front();
        }
      }
      send(client, response.data(), response.size(), MSG_NOSIGNAL);
      shutdown(client, SHUT_WR);
      while (recv(client, chunk, sizeof chunk, 0) > 0) {
      }
      close(client);
    }
  }
  int listener_ = -1, port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex lock_;
  std::map<std::string, std::deque<std::string>> responses_;
  std::map<std::string, int> busy_;
  std::vector<std::string> requests_;
};

inline std::string ok(const std::string& body, bool withLength = true) {
  return "HTTP/1.1 200 OK\r\n" + (withLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") +
         "\r\n" + body;
}

inline const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

// A test-kit run of one test application: the agent (a copy of agentJar in folder) asks
// the server for its next application, which is appJar with the descriptor attributes
// given (lines ended by "\r\n"; the archive's URL and size are added), and then for no
// more. Answers the agent's descriptor path, for "-direct <path> -tck".
inline std::string WriteTestKitRun(TestKitServer& server, const std::string& folder, const std::string& agentJar,
                                   const std::string& appJar, const std::string& appAttributes) {
  std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  std::ifstream in(appJar, std::ios::binary);
  std::string jar((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  server.answers("/test/getNextApp.jad",
                 {ok(appAttributes + "MIDlet-Jar-URL: " + base + "test.jar\r\nMIDlet-Jar-Size: " +
                     std::to_string(jar.size()) + "\r\nJAR-File-URL: " + base + "test.jar\r\n"),
                  kNotFound});
  server.answer("/test.jar", ok(jar));
  std::filesystem::copy(agentJar, folder + "/agent.jar", std::filesystem::copy_options::overwrite_existing);
  std::string descriptor = folder + "/agent.jad";
  std::ofstream(descriptor) << "MIDlet-1: Agent, , jp.co.dovra.midp.tck.TCK\nMIDlet-Name: Agent\n"
                               "MIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
                            << suite_fixture::InstallAttributes(folder + "/agent.jar", "agent.jar")
                            << "microOmbrel-TckServer: " << base << "\n";
  return descriptor;
}

}  // namespace quor
