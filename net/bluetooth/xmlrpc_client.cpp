/*
 * Makes XML-RPC calls as HTTP POST requests over a non-blocking IPv4 socket, one call at a time
 * for each client. execute() readies a connection, builds the request text and runs a poll loop,
 * whose events move the client through its states: write the request, read the header, read the
 * body, idle. A handler that returns 0 takes the client out of the loop on failure and on
 * completion alike, so the state tells the two apart afterwards. An idle connection is kept for
 * the next call and replaced when it has ended. abort() may come from another thread, which is why
 * a mutex guards the opening and closing of the descriptor and the abort flag.
 */
#include "net/bluetooth/xmlrpc_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "vm/platform/Psai.h"

// ---- XmlRpcLog ------------------------------------------------------------------

namespace XmlRpcLog {
namespace {

// Messages with a higher level are dropped before they are formatted. The log calls here use
// levels 1 to 5, so the default of 0 silences them; errors do not pass through this filter.
int level = 0;
Sink logSink;
std::function<void(const char*)> errorSink;

void defaultLog(int, const char* message) {
  std::fprintf(stdout, "%s\n", message);
  // Flushed at once, so that a line is not held back when stdout is a pipe or a file.
  std::fflush(stdout);
}

void defaultError(const char* message) { std::fprintf(stderr, "%s\n", message); }

}  // namespace

void setLogLevel(int newLevel) { level = newLevel; }
int getLogLevel() { return level; }
// An empty sink brings back the default output, since log() tests the sink before each use; the
// same goes for the error sink.
void setLogSink(Sink sink) { logSink = std::move(sink); }
void setErrorSink(std::function<void(const char*)> sink) { errorSink = std::move(sink); }

void log(int messageLevel, const char* format, ...) {
  if (messageLevel > level) return;
  // vsnprintf cuts longer messages to 1023 characters and a terminator, so a big request or
  // response is logged only by its beginning.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (logSink) logSink(messageLevel, buffer);
  else defaultLog(messageLevel, buffer);
}

void error(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (errorSink) errorSink(buffer);
  else defaultError(buffer);
}

}  // namespace XmlRpcLog

// ---- XmlRpcSocket ---------------------------------------------------------------

namespace XmlRpcSocket {

// SOCK_CLOEXEC keeps the descriptor from passing to a program started with exec.
int createStreamSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool makeNonBlocking(int fd) {
  // The present flags are read first so that setting O_NONBLOCK does not clear the others.
  int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// True means connected or still connecting. On a non-blocking socket connect usually reports
// EINPROGRESS, which counts as success here; a refusal shows up later as an exception event in the
// poll loop.
bool connectToHost(int fd, const std::string& host, int port) {
  std::uint32_t address = 0;
  if (PsaiSocketGetHostByName(host.c_str(), &address) != PSAI_OK) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // The resolver's address is taken as host byte order and swapped to network order here, as the
  // port is below.
  to.sin_addr.s_addr = htonl(address);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  return ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 || isRetryableError();
}

// Appends to text until it holds limit bytes, the peer ends the stream, or nothing more is
// waiting. Having to wait is also true, so the caller must look at the size and at eof; false
// means a real socket error. Bytes read before an error stay in text.
bool nbRead(int fd, std::string* text, bool* eof, std::size_t limit) {
  *eof = false;
  while (text->size() < limit) {
    char buffer[4096];
    // The limit covers what text already holds: with a limit of 100 and 90 bytes present, at most
    // 10 are requested, so bytes beyond it stay in the socket.
    std::size_t room = std::min(sizeof buffer - 1, limit - text->size());
    ssize_t n = ::recv(fd, buffer, room, 0);
    XmlRpcLog::log(5, "XmlRpcSocket::nbRead: read/recv returned %d.", static_cast<int>(n));
    if (n > 0) {
      text->append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      *eof = true;
      break;
    } else {
      return isRetryableError();
    }
  }
  return true;
}

// Sends from *written onwards and advances it, so a later call resumes where the socket stopped
// accepting data. True with *written below the size means the rest must wait for the next writable
// event.
bool nbWrite(int fd, const std::string& text, std::int32_t* written) {
  while (static_cast<std::size_t>(*written) < text.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the process by default.
    ssize_t n = ::send(fd, text.data() + *written, text.size() - static_cast<std::size_t>(*written), MSG_NOSIGNAL);
    XmlRpcLog::log(5, "XmlRpcSocket::nbWrite: send/write returned %d.", static_cast<int>(n));
    if (n > 0) {
      *written += static_cast<std::int32_t>(n);
    } else {
      return isRetryableError();
    }
  }
  return true;
}

void close(int fd) {
  XmlRpcLog::log(4, "XmlRpcSocket::close: fd %d.", fd);
  ::close(fd);
}

// EINPROGRESS stands for a connect still under way; the others mean that the call can be repeated
// later, which the poll loop does.
bool isRetryableError() { return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS; }

std::string errorText() {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "error %d", errno);
  return buffer;
}

}  // namespace XmlRpcSocket

// ---- XmlRpcSource and XmlRpcDispatch --------------------------------------------

void XmlRpcSource::close() {
  // -1 marks the absence of a socket, so closing twice does no harm.
  if (fd_ == -1) return;
  XmlRpcLog::log(2, "XmlRpcSource::close: closing socket %d.", fd_);
  XmlRpcSocket::close(fd_);
  XmlRpcLog::log(2, "XmlRpcSource::close: done closing socket %d.", fd_);
  fd_ = -1;
}

namespace {

// Seconds from a steady clock, so that setting the system time neither shortens nor stretches a
// running timeout.
double now() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace

// Does not look for an existing entry, so a source that may already be watched has to be unwatched
// first, as prepareConnection does.
void XmlRpcDispatch::watchSource(XmlRpcSource* source, unsigned mask) { sources_.push_back({source, mask}); }

void XmlRpcDispatch::unwatchSource(XmlRpcSource* source) {
  for (auto it = sources_.begin(); it != sources_.end(); ++it) {
    if (it->source == source) {
      sources_.erase(it);
      // Leaves right after the erase, which has invalidated the iterator. A source that is not in
      // the list is no error.
      return;
    }
  }
}

// Runs until no source is left or the time is up; a negative timeout waits without limit. False
// means that time ran out with a source still watched. True does not prove success, since a failed
// poll also ends that way, so execute checks the client's state as well.
bool XmlRpcDispatch::work(double timeout) {
  endTime_ = timeout < 0.0 ? -1.0 : now() + timeout;
  while (!sources_.empty()) {
    std::vector<pollfd> polled;
    // Handlers can change sources_ while events are dealt out, for instance when readHeader
    // reconnects, so the loop walks a copy. polled and entries share their index.
    std::vector<Entry> entries = sources_;
    for (const Entry& e : entries) {
      short events = 0;
      if (e.mask & kXmlRpcReadable) events |= POLLIN;
      if (e.mask & kXmlRpcWritable) events |= POLLOUT;
      if (e.mask & kXmlRpcException) events |= POLLPRI;
      polled.push_back({e.source->getfd(), events, 0});
    }
    int wait = -1;
    // The conversion drops fractions of a millisecond; the added 1 keeps poll from being called
    // with 0 over and over just before the end. With 0.25 s left the wait is 251 ms.
    if (endTime_ >= 0.0) wait = static_cast<int>(std::max(0.0, endTime_ - now()) * 1000.0) + 1;
    int n = ::poll(polled.data(), polled.size(), wait);
    // An interrupted poll is no failure: the event loop below is skipped for a negative n, and the
    // deadline is checked before polling again.
    if (n < 0 && errno != EINTR) {
      XmlRpcLog::error("Error in XmlRpcDispatch::work: error in select (%d).", n);
      break;
    }
    for (std::size_t i = 0; n > 0 && i < entries.size(); ++i) {
      XmlRpcSource* source = entries[i].source;
      short got = polled[i].revents;
      if (!got) continue;
      // An error (a refused connect, a reset) is the exception event alone, as select
      // shows it; a hang-up after data is read as the end of the data.
      bool exception = (got & (POLLERR | POLLNVAL | POLLPRI)) || ((got & POLLHUP) && !(got & POLLIN));
      // All bits set means that the mask stays as it is. It is also the neutral start for the &=
      // below when only the writable event came.
      unsigned newMask = ~0u;
      if (exception) {
        newMask = source->handleEvent(kXmlRpcException);
      } else {
        if (got & (POLLIN | POLLHUP)) newMask = source->handleEvent(kXmlRpcReadable);
        if (newMask && (got & POLLOUT)) newMask &= source->handleEvent(kXmlRpcWritable);
      }
      // 0 is the handler's request to leave. A client is built with keepOpen_ set, so its socket
      // survives here even after a failure; the next prepareConnection closes it because the state
      // is not idle.
      if (newMask == 0) {
        unwatchSource(source);
        if (!source->keepOpen()) source->close();
      } else if (newMask != ~0u) {
        for (Entry& e : sources_)
          if (e.source == source) e.mask = newMask;
      }
    }
    // Out of time with a source still waiting is a failure; asked to end is not.
    if (endTime_ >= 0.0 && now() > endTime_) return sources_.empty();
  }
  return true;
}

// ---- XmlRpcClient ---------------------------------------------------------------

XmlRpcClient::XmlRpcClient(std::string host, int port, std::string path)
    : host_(std::move(host)), path_(path.empty() ? "/RPC2" : std::move(path)), port_(port) {
  XmlRpcLog::log(1, "XmlRpcClient new client: host %s, port %d.", host_.c_str(), port_);
  // Stops the dispatcher from closing the socket when a call is complete, so the next call can use
  // the same connection.
  keepOpen_ = true;
}

// Copies only where to call and the time limit. Socket, state, buffers and abort flag are not
// taken over, so two clients never share a descriptor.
XmlRpcClient::XmlRpcClient(const XmlRpcClient& other)
    : XmlRpcSource(), host_(other.host_), path_(other.path_), port_(other.port_), timeLimit_(other.timeLimit_) {
  keepOpen_ = true;
}

void XmlRpcClient::closeSocket() {
  // Under the lock abort() cannot shut down a descriptor number that has just been closed and
  // perhaps given to another socket.
  std::lock_guard<std::mutex> guard(fdLock_);
  XmlRpcSource::close();
}

// Drops the connection in any state and leaves the dispatcher's list. It takes fdLock_ through
// closeSocket, and the mutex is not recursive, so callers must not hold it.
void XmlRpcClient::close() {
  XmlRpcLog::log(4, "XmlRpcClient::close: fd %d.", fd_);
  state_ = kNoConnection;
  dispatcher_.exitWork();
  dispatcher_.unwatchSource(this);
  closeSocket();
}

void XmlRpcClient::abort() {
  std::lock_guard<std::mutex> guard(fdLock_);
  // Set under the same lock that doConnect holds while it opens a socket. An abort that comes
  // first prevents the socket, and one that comes later finds fd_ and shuts it down. The flag also
  // stops readHeader from sending the request again.
  aborted_ = true;
  // Only a shutdown: the calling thread sees its socket end and closes it itself.
  if (fd_ != -1) ::shutdown(fd_, SHUT_RDWR);
}

// Blocks until the answer is read, the call fails or the time limit passes. False without touching
// result means that the call never got as far as the loop.
bool XmlRpcClient::execute(const char* method, const XmlRpcVariant& params, XmlRpcVariant& result) {
  XmlRpcLog::log(1, "XmlRpcClient::execute: method %s (_connectionState %d).", method, state_);
  if (executing_) return false;
  executing_ = true;
  // Resets executing_ on every way out, exceptions included; otherwise one early return would
  // block all later calls.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clearOnReturn{executing_};
  sendAttempts_ = 0;
  if (!prepareConnection()) return false;
  generateRequest(method, params);
  // Cleared only after the request text is built, so the same object can serve as params and
  // result.
  result.clear();
  if (!dispatcher_.work(timeLimit_)) {
    XmlRpcLog::error("Error in XmlRpcClient::execute: no answer to %s within %d seconds.", method,
                     static_cast<int>(timeLimit_));
    // An answer that arrives late must not be taken for the answer to the next call, so the
    // connection goes too.
    close();
    return false;
  }
  // The loop also ends without a time-out when a handler fails; only readResponse sets kIdle, once
  // the whole body is there.
  if (state_ != kIdle || !parseResponse(result)) return false;
  XmlRpcLog::log(1, "XmlRpcClient::execute: method %s completed.", method);
  response_.clear();
  return true;
}

// Leaves the client connected or connecting and waiting to write. Also called from within the loop
// by readHeader, when request_ still holds the text to send again.
bool XmlRpcClient::prepareConnection() {
  // Only an idle connection may be reused. Any other state is a call broken off midway, whose
  // leftover bytes would mix with the new answer, and eof_ means that the server has ended the
  // stream.
  if ((state_ != kNoConnection && state_ != kIdle) || eof_) close();
  eof_ = false;
  if (state_ == kNoConnection && !doConnect()) return false;
  state_ = kWriteRequest;
  bytesWritten_ = 0;
  dispatcher_.unwatchSource(this);
  dispatcher_.watchSource(this, kXmlRpcWritable | kXmlRpcException);
  return true;
}

bool XmlRpcClient::doConnect() {
  // The lock spans the check of aborted_ and the storing of fd_, so that an abort cannot slip in
  // between unnoticed.
  std::unique_lock<std::mutex> guard(fdLock_);
  if (aborted_) return false;
  int fd = XmlRpcSocket::createStreamSocket();
  if (fd < 0) {
    XmlRpcLog::error("Error in XmlRpcClient::doConnect: Could not create socket (%s).",
                     XmlRpcSocket::errorText().c_str());
    return false;
  }
  XmlRpcLog::log(3, "XmlRpcClient::doConnect: fd %d.", fd);
  fd_ = fd;
  // Released here because close() below locks the same mutex and would otherwise deadlock.
  guard.unlock();
  if (!XmlRpcSocket::makeNonBlocking(fd)) {
    // The text is taken before close(), whose own calls may change errno.
    std::string why = XmlRpcSocket::errorText();
    close();
    XmlRpcLog::error("Error in XmlRpcClient::doConnect: Could not set socket to non-blocking IO mode (%s).",
                     why.c_str());
    return false;
  }
  if (!XmlRpcSocket::connectToHost(fd, host_, port_)) {
    std::string why = XmlRpcSocket::errorText();
    close();
    XmlRpcLog::error("Error in XmlRpcClient::doConnect: Could not connect to server (%s).", why.c_str());
    return false;
  }
  return true;
}

void XmlRpcClient::generateRequest(const char* method, const XmlRpcVariant& params) {
  std::string body = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>";
  body += method;
  body += "</methodName>\r\n";
  if (params.valid()) {
    body += "<params>";
    // An array is spread out, one param for each element: [1, "b"] gives two params. To send an
    // array as a single parameter it has to be wrapped in another array. An invalid params value
    // leaves out the params element altogether.
    if (params.kind() == kXmlRpcArray) {
      for (std::size_t i = 0; i < params.size(); ++i) body += "<param>" + params.at(i).toXml() + "</param>";
    } else {
      body += "<param>" + params.toXml() + "</param>";
    }
    body += "</params>";
  }
  body += "</methodCall>\r\n";
  // Built after the body, because the header states the body's size in bytes.
  std::string header = buildHeader(body);
  XmlRpcLog::log(4, "XmlRpcClient::generateRequest: header is %d bytes, content-length is %d.",
                 static_cast<int>(header.size()), static_cast<int>(body.size()));
  request_ = header + body;
}

std::string XmlRpcClient::buildHeader(const std::string& body) const {
  return "POST " + path_ + " HTTP/1.1\r\nUser-Agent: XMLRPC++ 0.7\r\nHost: " + host_ + ":" + std::to_string(port_) +
         "\r\nContent-Type: text/xml\r\nContent-length: " + std::to_string(body.size()) + "\r\n\r\n";
}

// Returns the events to wait for next, or 0 to leave the loop. The state checks follow one another
// without else, so one event can carry a call through several states: a short answer already
// waiting may have its header and body handled in a single pass.
unsigned XmlRpcClient::handleEvent(unsigned event) {
  if (event == kXmlRpcException) {
    // The socket's own error (a refused connect) rather than whatever errno holds.
    int error = 0;
    socklen_t size = sizeof error;
    // The error is moved into errno because errorText() reads it from there. Reading SO_ERROR also
    // clears it on the socket.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0) errno = error;
    // With nothing written yet the connection itself never came about, hence the separate message.
    if (state_ == kWriteRequest && bytesWritten_ == 0)
      XmlRpcLog::error("Error in XmlRpcClient::handleEvent: could not connect to server (%s).",
                       XmlRpcSocket::errorText().c_str());
    else
      XmlRpcLog::error("Error in XmlRpcClient::handleEvent (state %d): %s.", state_,
                       XmlRpcSocket::errorText().c_str());
    return 0;
  }
  if (state_ == kWriteRequest && !writeRequest()) return 0;
  if (state_ == kReadHeader && !readHeader()) return 0;
  if (state_ == kReadResponse && !readResponse()) return 0;
  // Right after a reconnect in readHeader the state is kWriteRequest again, so the client goes
  // back to waiting for writable. Errors need no bit here, as poll reports them unasked.
  return state_ == kWriteRequest ? kXmlRpcWritable : kXmlRpcReadable;
}

bool XmlRpcClient::writeRequest() {
  if (bytesWritten_ == 0)
    XmlRpcLog::log(5, "XmlRpcClient::writeRequest (attempt %d):\n%s\n", sendAttempts_ + 1, request_.c_str());
  if (!XmlRpcSocket::nbWrite(fd_, request_, &bytesWritten_)) {
    XmlRpcLog::error("Error in XmlRpcClient::writeRequest: write error (%s).", XmlRpcSocket::errorText().c_str());
    return false;
  }
  XmlRpcLog::log(3, "XmlRpcClient::writeRequest: wrote %d of %d bytes.", bytesWritten_,
                 static_cast<int>(request_.size()));
  // A partial write leaves the state alone, and the next writable event goes on from
  // bytesWritten_. The buffers are emptied before the switch because nbRead appends to them.
  if (static_cast<std::size_t>(bytesWritten_) == request_.size()) {
    header_.clear();
    response_.clear();
    state_ = kReadHeader;
  }
  return true;
}

bool XmlRpcClient::readHeader() {
  // One byte more than allowed is accepted, which tells a header that is too long from one that
  // just fills the limit and may still be completed.
  bool ok = XmlRpcSocket::nbRead(fd_, &header_, &eof_, kXmlRpcMaxHeader + 1);
  if (!ok || (eof_ && header_.empty())) {
    bool aborted;
    {
      std::lock_guard<std::mutex> guard(fdLock_);
      aborted = aborted_;
    }
    // The server may have closed a kept connection while it was idle: send once more.
    if (keepOpen_ && header_.empty() && sendAttempts_++ == 0 && !aborted) {
      XmlRpcLog::log(4, "XmlRpcClient::readHeader: re-trying connection");
      // Not close(), which would also call exitWork on the loop that is running now. With the
      // state reset and eof_ cleared, prepareConnection goes straight to a new connect.
      closeSocket();
      state_ = kNoConnection;
      eof_ = false;
      return prepareConnection();
    }
    XmlRpcLog::error("Error in XmlRpcClient::readHeader: error while reading header (%s) on fd %d.",
                     XmlRpcSocket::errorText().c_str(), fd_);
    return false;
  }
  XmlRpcLog::log(4, "XmlRpcClient::readHeader: client has read %d bytes", static_cast<int>(header_.size()));
  XmlRpcHeaderScan scan = XmlRpcScanHeader(header_);
  std::size_t lengthAt = scan.lengthAt, bodyAt = scan.bodyAt;
  // No end of header yet: an ended stream or a full buffer is an error, otherwise true waits for
  // more. The scan starts from the beginning again each time.
  if (bodyAt == std::string::npos) {
    if (eof_) {
      XmlRpcLog::error("Error in XmlRpcClient::readHeader: EOF while reading header");
      return false;
    }
    if (header_.size() > kXmlRpcMaxHeader) {
      XmlRpcLog::error("Error in XmlRpcClient::readHeader: header longer than %d bytes",
                       static_cast<int>(kXmlRpcMaxHeader));
      return false;
    }
    return true;
  }
  if (lengthAt == std::string::npos) {
    XmlRpcLog::error("Error XmlRpcClient::readHeader: No Content-length specified");
    return false;
  }
  // strtoll stops at the first character that is no digit, so the line end closes the number. Text
  // without a number gives 0 and is refused below, as is a stated length of 0.
  long long length = std::strtoll(header_.c_str() + lengthAt, nullptr, 10);
  // Checked while still 64 bits wide, before the cast to 32 bits, and it bounds how much
  // readResponse will gather.
  if (length <= 0 || length > kXmlRpcMaxResponse) {
    // Outside int, the value is shown as the text's first digits read as an int would be.
    XmlRpcLog::error("Error in XmlRpcClient::readHeader: Invalid Content-length specified (%d).",
                     length > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<int>(length));
    return false;
  }
  contentLength_ = static_cast<std::int32_t>(length);
  XmlRpcLog::log(4, "client read content length: %d", contentLength_);
  // The read may have gone past the header; these bytes are the start of the body and would be
  // lost if not carried over.
  response_ = header_.substr(bodyAt);
  header_.clear();
  state_ = kReadResponse;
  return true;
}

bool XmlRpcClient::readResponse() {
  std::size_t wanted = static_cast<std::size_t>(contentLength_);
  // The body may have arrived whole with the header. Otherwise the limit counts what is already
  // there: of 80 bytes with 30 present, at most 50 more are read.
  if (response_.size() < wanted) {
    if (!XmlRpcSocket::nbRead(fd_, &response_, &eof_, wanted)) {
      XmlRpcLog::error("Error in XmlRpcClient::readResponse: read error (%s).", XmlRpcSocket::errorText().c_str());
      return false;
    }
    if (response_.size() < wanted) {
      if (eof_) {
        XmlRpcLog::error("Error in XmlRpcClient::readResponse: EOF while reading response");
        return false;
      }
      return true;
    }
  }
  XmlRpcLog::log(3, "XmlRpcClient::readResponse (read %d bytes)", static_cast<int>(response_.size()));
  XmlRpcLog::log(5, "response:\n%s", response_.c_str());
  // Set before returning false, for this is how execute tells a finished call from the failures
  // above, which return false in kReadResponse.
  state_ = kIdle;
  return false;  // the call is complete: the client leaves the loop
}

// True only for a readable and valid value. An invalidValue result fails without a message of its
// own, and the text is kept only when no methodResponse was found.
bool XmlRpcClient::parseResponse(XmlRpcVariant& result) {
  XmlRpcResponseRead read = XmlRpcReadResponse(response_, &result);
  if (read == XmlRpcResponseRead::noMethodResponse)
    XmlRpcLog::error("Error in XmlRpcClient::parseResponse: Invalid response - no methodResponse. Response:\n%s",
                     response_.c_str());
  else if (read == XmlRpcResponseRead::noParamOrFault)
    XmlRpcLog::error("Error in XmlRpcClient::parseResponse: Invalid response - no param or fault tag. Response:\n%s",
                     response_.c_str());
  else if (read == XmlRpcResponseRead::badValue)
    XmlRpcLog::error("Error in XmlRpcClient::parseResponse: Invalid response value. Response:\n%s",
                     response_.c_str());
  if (read != XmlRpcResponseRead::noMethodResponse) response_.clear();
  return read == XmlRpcResponseRead::ok;
}

// Finds the end of the header and the position of the length's first character. A blank line may
// be written with CR LF or with bare LF, and the field name matches in any letter case. If the
// field occurs more than once before the blank line, the last one wins.
XmlRpcHeaderScan XmlRpcScanHeader(const std::string& header) {
  XmlRpcHeaderScan scan;
  const char* text = header.c_str();
  std::size_t size = header.size();
  for (std::size_t i = 0; i < size; ++i) {
    std::size_t left = size - i;
    if (left > 16 && strncasecmp(text + i, "Content-length: ", 16) == 0) {
      scan.lengthAt = i + 16;
    } else if (left > 4 && std::strncmp(text + i, "\r\n\r\n", 4) == 0) {
      scan.bodyAt = i + 4;
      break;
    } else if (left > 2 && std::strncmp(text + i, "\n\n", 2) == 0) {
      scan.bodyAt = i + 2;
      break;
    }
  }
  return scan;
}

// Walks through the text with one offset that each step moves on. A fault is read like a param and
// also comes back as ok, with the fault's value in result, so the caller has to look at the value
// to tell them apart.
XmlRpcResponseRead XmlRpcReadResponse(const std::string& text, XmlRpcVariant* result) {
  std::size_t offset = 0;
  result->clear();
  // Searches ahead, so an XML declaration before the element is skipped; the tags after it must
  // follow directly.
  if (!XmlRpcMarkup::findTag("<methodResponse>", text, &offset)) return XmlRpcResponseRead::noMethodResponse;
  bool params = XmlRpcMarkup::nextTagIs("<params>", text, &offset) && XmlRpcMarkup::nextTagIs("<param>", text, &offset);
  if (!params && !XmlRpcMarkup::nextTagIs("<fault>", text, &offset)) return XmlRpcResponseRead::noParamOrFault;
  // Reads the value from just behind the param or fault tag. The closing tags after the value are
  // not checked.
  if (!result->fromXml(text, &offset)) return XmlRpcResponseRead::badValue;
  // An empty-kind result (a param without a value) counts as a value.
  return result->valid() ? XmlRpcResponseRead::ok : XmlRpcResponseRead::invalidValue;
}
