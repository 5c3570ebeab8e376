// The XML-RPC client of the Bluetooth emulation: a method call as an HTTP/1.1 POST,
// the answer framed by Content-length, over non-blocking sockets driven by a poll loop.
// A call is bounded: by the answer's length (kXmlRpcMaxResponse) and by a time limit,
// so a simulator that stops answering cannot hold the caller for ever; another thread
// may also abort a call in flight.
//
// A header is at most 64 KiB, an answer at most 16 MiB (a larger Content-length fails as an
// invalid one), a call at most 30 seconds (60 for a bare client), so a silent simulator
// fails the call instead of holding a dispatcher thread or the VM thread. SIM_XML_VERBOSE
// sets the level of XmlRpcLog. abort shuts the socket down; the calling thread still closes it.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/bluetooth/xmlrpc_value.h"

// Answers longer than this fail as a bad answer.
inline constexpr std::int32_t kXmlRpcMaxResponse = 16 * 1024 * 1024;
// A response header longer than this without its end fails.
inline constexpr std::size_t kXmlRpcMaxHeader = 64 * 1024;
// Seconds a call may take unless the client is given another limit.
inline constexpr double kXmlRpcDefaultTimeLimit = 60.0;

// The leveled log: level 0 at start (nothing logged), errors always.
namespace XmlRpcLog {

using Sink = std::function<void(int level, const char* message)>;
void setLogLevel(int level);
int getLogLevel();
// Null restores the default (standard output for the log, standard error for errors).
void setLogSink(Sink sink);
void setErrorSink(std::function<void(const char* message)> sink);
void log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace XmlRpcLog

// Thin wrappers of the host's sockets with the client's log lines.
namespace XmlRpcSocket {

int createStreamSocket();
bool makeNonBlocking(int fd);
bool connectToHost(int fd, const std::string& host, int port);
// Appends what can be read now (at most up to `limit` bytes of text); eof set at the end.
bool nbRead(int fd, std::string* text, bool* eof, std::size_t limit);
bool nbWrite(int fd, const std::string& text, std::int32_t* written);
void close(int fd);
bool isRetryableError();
std::string errorText();

}  // namespace XmlRpcSocket

// Where a response header read so far has its Content-length text and its end (npos
// while not seen), scanned as the client reads it.
struct XmlRpcHeaderScan {
  std::size_t lengthAt = std::string::npos;
  std::size_t bodyAt = std::string::npos;
};
XmlRpcHeaderScan XmlRpcScanHeader(const std::string& header);

// The result or fault value of a methodResponse text.
enum class XmlRpcResponseRead { ok, noMethodResponse, noParamOrFault, badValue, invalidValue };
XmlRpcResponseRead XmlRpcReadResponse(const std::string& text, XmlRpcVariant* result);

enum : unsigned { kXmlRpcReadable = 1, kXmlRpcWritable = 2, kXmlRpcException = 4 };

class XmlRpcSource {
 public:
  virtual ~XmlRpcSource() = default;
  virtual void close();
  virtual unsigned handleEvent(unsigned event) = 0;
  int getfd() const { return fd_; }
  bool keepOpen() const { return keepOpen_; }

 protected:
  int fd_ = -1;
  bool keepOpen_ = false;
};

class XmlRpcDispatch {
 public:
  void watchSource(XmlRpcSource* source, unsigned mask);
  void unwatchSource(XmlRpcSource* source);
  // Runs until no source is left, the loop is asked to end, or `timeout` seconds have
  // passed (negative: no limit). Returns false when the time ran out.
  bool work(double timeout);
  void exitWork() { endTime_ = 0.0; }
  void clear() { sources_.clear(); }

 private:
  struct Entry {
    XmlRpcSource* source;
    unsigned mask;
  };
  std::vector<Entry> sources_;
  double endTime_ = -1.0;
};

class XmlRpcClient : public XmlRpcSource {
 public:
  enum State : std::int32_t {
    kNoConnection = 0,
    kConnecting = 1,
    kWriteRequest = 2,
    kReadHeader = 3,
    kReadResponse = 4,
    kIdle = 5,
  };

  XmlRpcClient(std::string host, int port, std::string path = "/RPC2");
  // A copy reaches the same server with a connection of its own.
  XmlRpcClient(const XmlRpcClient& other);
  XmlRpcClient& operator=(const XmlRpcClient&) = delete;

  // True when an answer was read and parsed into result (a fault answer too).
  bool execute(const char* method, const XmlRpcVariant& params, XmlRpcVariant& result);
  void close() override;
  unsigned handleEvent(unsigned event) override;

  // From any thread: ends a call in flight (its execute fails) and every later call.
  void abort();
  void setTimeLimit(double seconds) { timeLimit_ = seconds; }
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  State state() const { return state_; }

 private:
  bool doConnect();
  bool prepareConnection();
  void generateRequest(const char* method, const XmlRpcVariant& params);
  std::string buildHeader(const std::string& body) const;
  bool writeRequest();
  bool readHeader();
  bool readResponse();
  bool parseResponse(XmlRpcVariant& result);
  void closeSocket();

  State state_ = kNoConnection;
  std::string host_, path_;
  int port_;
  std::string request_, header_, response_;
  std::int32_t sendAttempts_ = 0, bytesWritten_ = 0;
  bool executing_ = false, eof_ = false;
  std::int32_t contentLength_ = 0;
  XmlRpcDispatch dispatcher_;
  double timeLimit_ = kXmlRpcDefaultTimeLimit;
  std::mutex fdLock_;  // between abort and the calling thread's opens and closes
  bool aborted_ = false;
};
