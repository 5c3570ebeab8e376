/*
 * Cuts method calls out of the byte stream of a connection and wraps results and faults as HTTP
 * answers. SimTakeRequest frames a request by its Content-length, takes it off the front of the
 * buffer and only then has readCall parse the body, so several requests may wait in one buffer and
 * the caller repeats the call until it reports incomplete. The parameter readers check position
 * and kind, so a call with wrong parameters yields empty or false.
 */
#include "tools/btsim/sim_protocol.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string httpAnswer(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nServer: btsim\r\nContent-Type: text/xml\r\nContent-length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The call of a methodCall body; false when it is not one.
bool readCall(const std::string& body, SimCall* call) {
  // The one offset is handed from step to step, so the tags are looked for in the order of the
  // document.
  std::size_t offset = 0;
  if (!XmlRpcMarkup::findTag("<methodCall>", body, &offset)) return false;
  call->method = XmlRpcMarkup::tagContent("<methodName>", body, &offset);
  if (call->method.empty()) return false;
  call->params = XmlRpcVariant::makeArray();
  // A call without a params element is still a call, with an empty array.
  if (!XmlRpcMarkup::nextTagIs("<params>", body, &offset)) return true;
  std::size_t count = 0;
  while (XmlRpcMarkup::nextTagIs("<param>", body, &offset)) {
    XmlRpcVariant value;
    if (!value.fromXml(body, &offset)) return false;
    call->params[count++] = value;
    XmlRpcMarkup::nextTagIs("</param>", body, &offset);
  }
  return true;
}

}  // namespace

SimRequestRead SimTakeRequest(std::string* received, SimCall* call) {
  std::size_t end = received->find("\r\n\r\n");
  // Headers may arrive in pieces, but a buffer past the limit without a blank line is given up
  // instead of growing on.
  if (end == std::string::npos)
    return received->size() > kSimMaxRequest ? SimRequestRead::badHttp : SimRequestRead::incomplete;
  if (received->compare(0, 5, "POST ") != 0) return SimRequestRead::badHttp;
  std::size_t length = 0;
  bool found = false;
  for (std::size_t at = 0; at < end;) {
    std::size_t eol = std::min(received->find("\r\n", at), end);
    if (eol - at > 15 && strncasecmp(received->c_str() + at, "Content-length:", 15) == 0) {
      char* stop = nullptr;
      unsigned long long n = std::strtoull(received->c_str() + at + 15, &stop, 10);
      // A value without digits is refused, and so is "-1", which strtoull turns into a huge
      // number.
      if (stop == received->c_str() + at + 15 || n > kSimMaxRequest) return SimRequestRead::badHttp;
      length = static_cast<std::size_t>(n);
      found = true;
    }
    at = eol + 2;
  }
  if (!found) return SimRequestRead::badHttp;
  // The 4 is the blank-line sequence: with it at offset 120 and a length of 300, 424 bytes must be
  // there.
  if (received->size() < end + 4 + length) return SimRequestRead::incomplete;
  std::string body = received->substr(end + 4, length);
  // Erased before parsing, so that an unreadable body is used up too and the next request starts
  // at the front.
  received->erase(0, end + 4 + length);
  return readCall(body, call) ? SimRequestRead::complete : SimRequestRead::badCall;
}

std::string SimBadRequest() {
  return "HTTP/1.1 400 Bad Request\r\nServer: btsim\r\nContent-length: 0\r\nConnection: close\r\n\r\n";
}

std::string SimTextParam(const SimCall& call, std::size_t index) {
  if (index >= call.params.size() || call.params.at(index).kind() != kXmlRpcString) return std::string();
  return XmlRpcVariant(call.params.at(index)).asString();
}

// On false, *value keeps what the caller put there.
bool SimIntParam(const SimCall& call, std::size_t index, std::int32_t* value) {
  if (index >= call.params.size() || call.params.at(index).kind() != kXmlRpcInt) return false;
  *value = XmlRpcVariant(call.params.at(index)).asInt();
  return true;
}

std::string SimUpper(std::string text) {
  // toupper is undefined for negative values other than EOF, which bytes above 0x7F would be where
  // char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string SimAnswer(const XmlRpcVariant& result) {
  return httpAnswer("<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>" + result.toXml() +
                    "</param></params></methodResponse>\r\n");
}

std::string SimFault(std::int32_t code, const std::string& text, bool asClass) {
  XmlRpcVariant fault;
  fault["faultCode"] = code;
  fault[asClass ? "faultClass" : "faultString"] = text;
  return httpAnswer("<?xml version=\"1.0\"?>\r\n<methodResponse><fault>" + fault.toXml() +
                    "</fault></methodResponse>\r\n");
}
