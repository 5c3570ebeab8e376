/*
 * Reads SIP datagrams into SipWireMessage and writes the service's own SIP texts. SipWireParse
 * takes the start line, then the headers up to the blank line, and last settles the body by
 * Content-Length. The lookup, nickname and CSeq functions work on its result, and SipWireResponse
 * builds an answer from the same parsed request. Parsing copies no text, so the datagram must
 * outlive the message, while written messages are strings of their own. No state is kept between
 * calls.
 */
#include "net/wma/sip_wire.h"

namespace {

constexpr std::string_view kVersion = "SIP/2.0";

// Folds ASCII letters by hand, so the locale has no say; other bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The next line without its end (CR LF or LF); false at the end of the text.
bool nextLine(std::string_view* rest, std::string_view* line) {
  if (rest->empty()) return false;
  std::size_t end = rest->find('\n');
  // A last line without a line end still counts; emptying the rest makes the next call return
  // false.
  if (end == std::string_view::npos) {
    *line = *rest;
    *rest = {};
    return true;
  }
  *line = rest->substr(0, end);
  // A bare CR LF becomes an empty line, which SipWireParse takes as the end of the headers.
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  rest->remove_prefix(end + 1);
  return true;
}

// Empty text fails too, so callers can add up the digits without another check.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool parseStartLine(std::string_view line, SipWireMessage* out) {
  std::size_t first = line.find(' ');
  if (first == std::string_view::npos || first == 0) return false;
  // A status line starts with the version, a request line with its method: "SIP/2.0 200 OK" gives
  // status 200 and reason "OK".
  if (line.substr(0, first) == kVersion) {
    std::string_view rest = line.substr(first + 1);
    std::string_view code = rest.substr(0, rest.find(' '));
    if (code.size() != 3 || !allDigits(code)) return false;
    out->request = false;
    out->status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    // With "SIP/2.0 200" nothing follows the code, and substr(4) on three characters would throw.
    out->reason = code.size() < rest.size() ? rest.substr(code.size() + 1) : std::string_view();
    // Three digits can still spell 099, which is refused here.
    return out->status >= 100;
  }
  std::size_t second = line.find(' ', first + 1);
  // All text after the second space must be the version, so an extra space or word fails the line.
  if (second == std::string_view::npos || second == first + 1 || line.substr(second + 1) != kVersion) return false;
  out->request = true;
  out->method = line.substr(0, first);
  out->uri = line.substr(first + 1, second - first - 1);
  for (char c : out->method)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

}  // namespace

SipWireResult SipWireParse(std::string_view datagram, SipWireMessage* out) {
  *out = SipWireMessage{};
  std::string_view rest = datagram, line;
  if (!nextLine(&rest, &line) || !parseStartLine(line, out)) return SipWireResult::badStartLine;
  bool ended = false;
  while (nextLine(&rest, &line)) {
    // What is left after this line is the body.
    if (line.empty()) {
      ended = true;
      break;
    }
    // Folded continuation lines are not taken: every header is one line.
    if (line.front() == ' ' || line.front() == '\t') return SipWireResult::badHeader;
    std::size_t colon = line.find(':');
    std::string_view name = colon == std::string_view::npos ? std::string_view() : trim(line.substr(0, colon));
    // A line without a colon has an empty name and stops here, as does a 65th header.
    if (name.empty() || out->headers.size() >= kSipHeadersMax) return SipWireResult::badHeader;
    out->headers.emplace_back(name, trim(line.substr(colon + 1)));
  }
  // Without the blank line there is no body, so a Content-Length above 0 then ends as badLength.
  if (!ended) rest = {};
  // Presence is asked separately because SipWireHeader returns empty for a header without a value
  // too; such a Content-Length is badLength, not absent.
  if (!SipWireHasHeader(*out, "Content-Length", 'l')) {
    out->body = rest;  // over UDP the datagram ends the body
    return SipWireResult::ok;
  }
  std::string_view length = SipWireHeader(*out, "Content-Length", 'l');
  // Six digits keep the sum at 999999 or less, so it cannot overflow.
  if (!allDigits(length) || length.size() > 6) return SipWireResult::badLength;
  std::size_t count = 0;
  for (char c : length) count = count * 10 + static_cast<std::size_t>(c - '0');
  // A length below the remaining bytes is fine: 4 with 6 bytes left keeps the first 4.
  if (count > rest.size()) return SipWireResult::badLength;
  out->body = rest.substr(0, count);
  return SipWireResult::ok;
}

std::string_view SipWireHeader(const SipWireMessage& message, std::string_view name, char compact) {
  // The array has no terminating zero, so the views on it are given the length 1.
  const char shortName[1] = {compact};
  for (const auto& [key, value] : message.headers) {
    if (sameName(key, name) || (compact && sameName(key, std::string_view(shortName, 1)))) return value;
  }
  return {};
}

bool SipWireHasHeader(const SipWireMessage& message, std::string_view name, char compact) {
  const char shortName[1] = {compact};
  for (const auto& entry : message.headers) {
    if (sameName(entry.first, name) || (compact && sameName(entry.first, std::string_view(shortName, 1)))) return true;
  }
  return false;
}

std::string SipWireNickname(std::string_view from) {
  from = trim(from);
  if (!from.empty() && from.front() == '"') {
    std::string name;
    for (std::size_t i = 1; i < from.size(); ++i) {
      if (from[i] == '"') return name;
      // A backslash takes the next character as it is, so \" adds a quote instead of ending the
      // name.
      if (from[i] == '\\' && i + 1 < from.size()) ++i;
      name.push_back(from[i]);
    }
    return {};  // an unterminated quoted name
  }
  std::size_t angle = from.find('<');
  // With nothing before '<' the user part of the address is tried instead.
  if (angle != std::string_view::npos && !trim(from.substr(0, angle)).empty())
    return std::string(trim(from.substr(0, angle)));
  std::string_view address = angle == std::string_view::npos ? from : from.substr(angle + 1);
  std::size_t scheme = address.find(':');
  if (scheme == std::string_view::npos) return {};
  address.remove_prefix(scheme + 1);
  std::size_t at = address.find('@');
  std::size_t end = address.find_first_of(">;");
  // An '@' behind '>' or ';' belongs to a parameter, so <sip:example.com>;x=a@b has no user.
  if (at == std::string_view::npos || (end != std::string_view::npos && at > end)) return {};
  return std::string(address.substr(0, at));
}

std::int64_t SipWireCseq(std::string_view cseq, std::string_view* method) {
  cseq = trim(cseq);
  std::size_t space = cseq.find_first_of(" \t");
  // At most nine digits are taken, so the number stays below 1,000,000,000.
  if (space == std::string_view::npos || space > 9 || !allDigits(cseq.substr(0, space))) return -1;
  std::int64_t number = 0;
  for (char c : cseq.substr(0, space)) number = number * 10 + (c - '0');
  *method = trim(cseq.substr(space));
  return method->empty() ? -1 : number;
}

std::string SipWireResponse(const SipWireMessage& request, std::int32_t status, std::string_view reason,
                            std::string_view toTag, std::string_view extra) {
  std::string out = "SIP/2.0 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [name, value] : request.headers) {
    // Repeated Via headers are all copied in their order, and the compact "v" is written out in
    // full.
    if (sameName(name, "Via") || sameName(name, "v")) out += "Via: " + std::string(value) + "\r\n";
  }
  std::string_view to = SipWireHeader(request, "To", 't');
  out += "From: " + std::string(SipWireHeader(request, "From", 'f')) + "\r\n";
  out += "To: " + std::string(to);
  // A tag already in To is kept, so requests inside a dialog get it back unchanged.
  if (status >= 200 && to.find(";tag=") == std::string_view::npos) out += ";tag=" + std::string(toTag);
  out += "\r\n";
  out += "Call-ID: " + std::string(SipWireHeader(request, "Call-ID", 'i')) + "\r\n";
  out += "CSeq: " + std::string(SipWireHeader(request, "CSeq")) + "\r\n";
  out += extra;
  out += "Content-Length: 0\r\n\r\n";
  return out;
}

// To carries no tag, From does. Contact names the local address and port, where the server's
// requests should arrive.
std::string SipWireRegister(const SipRegisterRequest& r) {
  std::string registrar = r.server + ":" + std::to_string(r.serverPort);
  std::string local = r.localAddress + ":" + std::to_string(r.localPort);
  std::string aor = "<sip:" + r.user + "@" + registrar + ">";
  return "REGISTER sip:" + registrar + " SIP/2.0\r\n" + "Via: SIP/2.0/UDP " + local + ";branch=" + r.branch + "\r\n" +
         "Max-Forwards: 70\r\n" + "From: " + aor + ";tag=" + r.fromTag + "\r\n" + "To: " + aor + "\r\n" +
         "Call-ID: " + r.callId + "\r\n" + "CSeq: " + std::to_string(r.cseq) + " REGISTER\r\n" +
         "Contact: <sip:" + r.user + "@" + local + ">\r\n" + "Expires: " + std::to_string(r.expires) + "\r\n" +
         "Content-Length: 0\r\n\r\n";
}
