// An HTTP peer on 127.0.0.1 for the XML-RPC client tests: it reads each request whole
// (header and Content-length body), keeps it, and answers with the next scripted reply:
// bytes in pieces, silence, or a close of the connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One background thread accepts connections one after another and takes replies from a queue in
// the order they were scripted, across connections. The test thread fills the queue and reads the
// requests and the connection count; lock_ guards what both sides touch.
class ScriptedHttpServer {
 public:
  // No pieces with closeAfter set means that the request is read and the connection dropped
  // without a byte in answer.
  struct Reply {
    std::vector<std::string> pieces;  // sent with a pause between them
    bool closeAfter = true;
    bool silent = false;  // read the request, never answer
  };

  ScriptedHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The address was bound with port 0, so the system chose a free one; it has to be read back
    // before a client can be pointed at it.
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    // Started last, when the socket listens and all members are ready for serve.
    thread_ = std::thread([this] { serve(); });
  }
  // The flag ends a wait on a silent reply, and the shutdown makes the blocked accept4 fail so
  // that serve returns. The socket is closed only after the join, as the thread uses its number
  // until then. Clients must have closed their connections before, since a recv in readRequest
  // ends only with data or a close.
  ~ScriptedHttpServer() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }

  int port() const { return port_; }
  // Must come before the request it answers: a request that finds the queue empty has its
  // connection closed.
  void script(Reply reply) {
    std::lock_guard<std::mutex> guard(lock_);
    replies_.push_back(std::move(reply));
  }
  void answer(const std::string& whole, bool closeAfter = true) { script({{whole}, closeAfter, false}); }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }
  int connections() {
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
  }

  // The length header is passed with its colon and space, so a test can vary its spelling.
  static std::string response(const std::string& body, const std::string& lengthHeader = "Content-length: ") {
    return "HTTP/1.1 200 OK\r\n" + lengthHeader + std::to_string(body.size()) + "\r\nContent-Type: text/xml\r\n\r\n" +
           body;
  }
  static std::string methodResponse(const std::string& value) {
    return "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>" + value +
           "</param></params></methodResponse>\r\n";
  }

 private:
  // One request from the connection into text: false when the peer went away first.
  static bool readRequest(int fd, std::string* text) {
    char buffer[4096];
    for (;;) {
      std::size_t end = text->find("\r\n\r\n");
      if (end != std::string::npos) {
        std::size_t at = text->find("Content-length: ");
        // 16 is the length of "Content-length: ", matched in exactly this spelling; without it the
        // body counts as empty.
        std::size_t length = at == std::string::npos ? 0 : std::strtoul(text->c_str() + at + 16, nullptr, 10);
        // The header's end, its four bytes of blank line and the body must all be there; otherwise
        // more is read and the whole text looked at again.
        if (text->size() >= end + 4 + length) return true;
      }
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      text->append(buffer, static_cast<std::size_t>(n));
    }
  }

  void waitForClose(int fd) {
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) return;
      }
      // Waits at most 100 ms at a time so that stopping_ is noticed soon. Bytes that still arrive
      // are dropped; only the peer's close or an error ends the wait early.
      pollfd watched{fd, POLLIN, 0};
      char c;
      if (poll(&watched, 1, 100) > 0 && recv(fd, &c, 1, MSG_DONTWAIT) <= 0) return;
    }
  }

  void serve() {
    for (;;) {
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      {
        std::lock_guard<std::mutex> guard(lock_);
        ++connections_;
      }
      bool open = true;
      while (open) {
        std::string request;
        if (!readRequest(fd, &request)) break;
        Reply reply;
        {
          std::unique_lock<std::mutex> guard(lock_);
          // Kept before a reply is chosen, so requests() also counts those that are never
          // answered.
          requests_.push_back(request);
          if (replies_.empty()) break;
          reply = replies_.front();
          replies_.pop_front();
        }
        if (reply.silent) {
          // Until the client gives up (or the server ends): then the next connection.
          waitForClose(fd);
          break;
        }
        for (std::size_t i = 0; i < reply.pieces.size(); ++i) {
          // The pause makes it likely that the client reads the pieces separately.
          if (i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
          // MSG_NOSIGNAL turns a send to a client that has gone into an error; without it SIGPIPE
          // would end the test process.
          send(fd, reply.pieces[i].data(), reply.pieces[i].size(), MSG_NOSIGNAL);
        }
        open = !reply.closeAfter;
      }
      close(fd);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<Reply> replies_;
  std::vector<std::string> requests_;
  int connections_ = 0;
};
