/*
 * Feeds hand-written SIP datagrams to the parser and compares what comes out with fixed
 * expectations, then compares built messages byte for byte. The first test runs a table of
 * datagrams for the parse result and the body. The second reads headers, the CSeq and the sender's
 * name out of parsed text. The third builds an answer from a parsed request and a REGISTER from a
 * filled structure. No socket is involved: text goes in, and text or a result code comes out.
 */
#include "net/wma/sip_wire.h"

#include <gtest/gtest.h>

#include <string>

// Datagrams as the SIP service reads them: start lines, headers and body lengths.
TEST(SipWire, ParsesAndChecksEveryLength) {
  // A row's body is compared only when the expected result is ok, so the rows that expect a
  // refusal leave it empty.
  struct Row {
    const char* what;
    std::string datagram;
    SipWireResult result;
    std::string body;
  };
  // Holds a start line and one Via header but no empty line after them. The rows that use it add
  // their own headers and the closing empty line.
  const std::string head = "MESSAGE sip:h@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1\r\n";
  // With the five bytes of hello after the empty line, a Content-Length of 5 keeps them all, 2
  // keeps "he", and 6 is refused because it asks for more than arrived.
  const Row rows[] = {
      {"a request with its length", head + "Content-Length: 5\r\n\r\nhello", SipWireResult::ok, "hello"},
      {"a shorter length cuts the body", head + "Content-Length: 2\r\n\r\nhello", SipWireResult::ok, "he"},
      {"the compact form", head + "l: 3\r\n\r\nhello", SipWireResult::ok, "hel"},
      {"no length: the datagram ends the body", head + "\r\nhello", SipWireResult::ok, "hello"},
      {"bare line feeds", "MESSAGE sip:h SIP/2.0\nContent-Length: 1\n\nxy", SipWireResult::ok, "x"},
      {"no empty line: no body", head, SipWireResult::ok, ""},
      {"a length beyond the datagram", head + "Content-Length: 6\r\n\r\nhello", SipWireResult::badLength, ""},
      {"a length that is no number", head + "Content-Length: -1\r\n\r\nhello", SipWireResult::badLength, ""},
      {"a huge length", head + "Content-Length: 99999999999999999999\r\n\r\n", SipWireResult::badLength, ""},
      {"a response", "SIP/2.0 200 OK\r\nCSeq: 1 REGISTER\r\n\r\n", SipWireResult::ok, ""},
      {"a status of two digits", "SIP/2.0 20 OK\r\n\r\n", SipWireResult::badStartLine, ""},
      {"a status below 100", "SIP/2.0 099 Odd\r\n\r\n", SipWireResult::badStartLine, ""},
      {"another version", "MESSAGE sip:h SIP/3.0\r\n\r\n", SipWireResult::badStartLine, ""},
      {"a lower-case method", "message sip:h SIP/2.0\r\n\r\n", SipWireResult::badStartLine, ""},
      {"no URI", "MESSAGE  SIP/2.0\r\n\r\n", SipWireResult::badStartLine, ""},
      {"empty", "", SipWireResult::badStartLine, ""},
      {"a header without a colon", head + "Broken\r\n\r\n", SipWireResult::badHeader, ""},
      {"a header without a name", head + ": value\r\n\r\n", SipWireResult::badHeader, ""},
      {"a folded header", head + "Subject: a\r\n b\r\n\r\n", SipWireResult::badHeader, ""},
  };
  for (const Row& row : rows) {
    SipWireMessage message;
    EXPECT_EQ(SipWireParse(row.datagram, &message), row.result) << row.what;
    if (row.result == SipWireResult::ok) {
      EXPECT_EQ(message.body, row.body) << row.what;
    }
  }
  std::string many = head;
  // The Via header in head already counts, so kSipHeadersMax more headers make one above the
  // limit.
  for (std::size_t i = 0; i < kSipHeadersMax; ++i) many += "X-" + std::to_string(i) + ": v\r\n";
  SipWireMessage message;
  EXPECT_EQ(SipWireParse(many + "\r\n", &message), SipWireResult::badHeader) << "one header too many";
}

TEST(SipWire, HeadersNicknamesAndCseq) {
  SipWireMessage message;
  // The header names differ on purpose from the names asked for below: f must answer to From and
  // call-id to Call-ID. The spaces around the value of f must be gone as well.
  ASSERT_EQ(
      SipWireParse("SIP/2.0 403 Forbidden\r\nf:  <sip:a@h>  \r\ncall-id: x@y\r\nCSeq: 7 REGISTER\r\n\r\n", &message),
      SipWireResult::ok);
  EXPECT_FALSE(message.request);
  EXPECT_EQ(message.status, 403);
  EXPECT_EQ(message.reason, "Forbidden");
  EXPECT_EQ(SipWireHeader(message, "From", 'f'), "<sip:a@h>");
  EXPECT_EQ(SipWireHeader(message, "Call-ID", 'i'), "x@y");
  EXPECT_FALSE(SipWireHasHeader(message, "To", 't'));
  std::string_view method;
  EXPECT_EQ(SipWireCseq(SipWireHeader(message, "CSeq"), &method), 7);
  EXPECT_EQ(method, "REGISTER");
  // A CSeq needs both a number and a method; either one alone gives -1.
  EXPECT_EQ(SipWireCseq("REGISTER", &method), -1);
  EXPECT_EQ(SipWireCseq("12", &method), -1);

  // Pairs of a From value and the name expected from it. A quoted name comes first and loses its
  // backslash escapes, then the text before the angle bracket, then the part of the URI before the
  // @. A URI without that part and a quote that never closes both give an empty name.
  const std::pair<const char*, const char*> nicknames[] = {
      {"\"Alice\" <sip:alice@h>;tag=1", "Alice"},
      {"\"Al \\\"the\\\" Pal\" <sip:al@h>", "Al \"the\" Pal"},
      {"Bob Smith <sip:bob@h>", "Bob Smith"},
      {"<sip:carol@h>;tag=2", "carol"},
      {"sip:dave@h;tag=3", "dave"},
      {"<sip:h>", ""},
      {"\"unterminated <sip:e@h>", ""},
      {"", ""},
  };
  for (const auto& [from, nickname] : nicknames) EXPECT_EQ(SipWireNickname(from), nickname) << from;
}

TEST(SipWire, AnswersCopyTheDialogHeaders) {
  SipWireMessage request;
  ASSERT_EQ(SipWireParse("MESSAGE sip:h SIP/2.0\r\nVia: SIP/2.0/UDP a;branch=1\r\nv: SIP/2.0/UDP b;branch=2\r\n"
                         "From: <sip:a@h>;tag=9\r\nTo: <sip:h@h>\r\nCall-ID: c1\r\nCSeq: 4 MESSAGE\r\n\r\n",
                         &request),
            SipWireResult::ok);
  // Both Via headers come back in their order, and the compact v is written out as Via. To had no
  // tag and gains t1, while From keeps its own. The extra header text goes in as given, so it has
  // to bring its own line end.
  EXPECT_EQ(SipWireResponse(request, 405, "Method Not Allowed", "t1", "Allow: MESSAGE\r\n"),
            "SIP/2.0 405 Method Not Allowed\r\nVia: SIP/2.0/UDP a;branch=1\r\nVia: SIP/2.0/UDP b;branch=2\r\n"
            "From: <sip:a@h>;tag=9\r\nTo: <sip:h@h>;tag=t1\r\nCall-ID: c1\r\nCSeq: 4 MESSAGE\r\nAllow: MESSAGE\r\n"
            "Content-Length: 0\r\n\r\n");
  SipRegisterRequest r;
  r.server = "10.0.0.1";
  r.serverPort = 5060;
  r.user = "handset";
  r.localAddress = "10.0.0.2";
  r.localPort = 5070;
  r.callId = "id";
  r.fromTag = "ft";
  r.branch = "z9hG4bKb";
  r.cseq = 3;
  // The server's address and port appear in the request URI, From and To, while Via and Contact
  // carry the local ones.
  EXPECT_EQ(SipWireRegister(r),
            "REGISTER sip:10.0.0.1:5060 SIP/2.0\r\nVia: SIP/2.0/UDP 10.0.0.2:5070;branch=z9hG4bKb\r\n"
            "Max-Forwards: 70\r\nFrom: <sip:handset@10.0.0.1:5060>;tag=ft\r\nTo: <sip:handset@10.0.0.1:5060>\r\n"
            "Call-ID: id\r\nCSeq: 3 REGISTER\r\nContact: <sip:handset@10.0.0.2:5070>\r\nExpires: 3600\r\n"
            "Content-Length: 0\r\n\r\n");
}
