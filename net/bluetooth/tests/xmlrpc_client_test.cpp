// The XML-RPC client against a scripted HTTP peer on loopback: the bytes it sends, how
// it reads answers (framing, faults, broken headers), its errors, its time limit, an
// abort from another thread, and the one resend on a kept connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/bluetooth/tests/scripted_http_server.h"
#include "net/bluetooth/xmlrpc_client.h"

namespace {

const std::string kFortyTwo = ScriptedHttpServer::methodResponse("<value><i4>42</i4></value>");

// Gives each test its own scripted server and collects the client's error messages. The list has a
// lock because a call may run, and fail, on another thread than the test's.
class XmlRpcClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XmlRpcLog::setErrorSink([this](const char* message) {
      std::lock_guard<std::mutex> guard(lock_);
      errors_.push_back(message);
    });
  }
  // The sinks belong to XmlRpcLog and not to the fixture, and the error sink holds a pointer to
  // this object, so they must be gone before it is. The log level goes back to 0 for the next
  // test.
  void TearDown() override {
    XmlRpcLog::setErrorSink(nullptr);
    XmlRpcLog::setLogSink(nullptr);
    XmlRpcLog::setLogLevel(0);
  }
  std::vector<std::string> errors() {
    std::lock_guard<std::mutex> guard(lock_);
    return errors_;
  }
  // Calls the method "m", a name that returns in the expected error and log lines. Parameters left
  // out are an unset value, which sends no params element at all.
  bool call(XmlRpcClient& client, XmlRpcVariant* result, const XmlRpcVariant& params = XmlRpcVariant()) {
    return client.execute("m", params, *result);
  }

  ScriptedHttpServer server_;
  std::mutex lock_;
  std::vector<std::string> errors_;
};

}  // namespace

TEST_F(XmlRpcClientTest, SendsThePostAndReadsTheAnswer) {
  server_.answer(ScriptedHttpServer::response(kFortyTwo));
  XmlRpcClient client("127.0.0.1", server_.port());
  XmlRpcVariant params;
  // Assigning by index makes the value an array, and each element becomes a param of its own.
  params[0] = "a<b";
  params[1] = 7;
  XmlRpcVariant result;
  ASSERT_TRUE(client.execute("dovra/X.y", params, result));
  EXPECT_EQ(result.asInt(), 42);
  // The string's < is escaped and the string has no type tag, while the integer is wrapped in i4.
  // The length of this text is also the Content-length expected below, so a difference in the body
  // shows in both places.
  std::string body =
      "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>dovra/X.y</methodName>\r\n<params>"
      "<param><value>a&lt;b</value></param><param><value><i4>7</i4></value></param></params></methodCall>\r\n";
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0], "POST /RPC2 HTTP/1.1\r\nUser-Agent: XMLRPC++ 0.7\r\nHost: 127.0.0.1:" +
                                       std::to_string(server_.port()) +
                                       "\r\nContent-Type: text/xml\r\nContent-length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(XmlRpcClientTest, ParametersOfEachShape) {
  struct Case {
    XmlRpcVariant params;
    const char* expected;
  };
  XmlRpcVariant single("x");
  // An unset value, an empty array and a single value that is no array: no params element, an
  // empty one, and one with a single param.
  Case cases[] = {
      {XmlRpcVariant(), "</methodName>\r\n</methodCall>\r\n"},
      {XmlRpcVariant::makeArray(), "</methodName>\r\n<params></params></methodCall>\r\n"},
      {single, "</methodName>\r\n<params><param><value>x</value></param></params></methodCall>\r\n"},
  };
  for (Case& c : cases) {
    server_.answer(ScriptedHttpServer::response(kFortyTwo));
    // A new client for each case, as the server closes the connection after every answer.
    XmlRpcClient client("127.0.0.1", server_.port());
    XmlRpcVariant result;
    EXPECT_TRUE(call(client, &result, c.params));
    std::string sent = server_.requests().back();
    // Only the end of the request is compared, because that is where the three cases differ.
    EXPECT_EQ(sent.substr(sent.size() - std::string(c.expected).size()), c.expected) << sent;
  }
}

TEST_F(XmlRpcClientTest, AcceptsTheHeaderInOtherFormsAndInPieces) {
  std::string body = kFortyTwo;
  // A header name in capitals; an HTTP/1.0 answer with bare line feeds; and an answer in four
  // pieces, cut inside the header's name, inside the blank line and after nine bytes of the body.
  std::vector<ScriptedHttpServer::Reply> replies = {
      {{ScriptedHttpServer::response(body, "CONTENT-LENGTH: ")}, true, false},
      {{"HTTP/1.0 200 OK\nContent-length: " + std::to_string(body.size()) + "\n\n" + body}, true, false},
      {{"HTTP/1.1 200 OK\r\nCont", "ent-length: " + std::to_string(body.size()) + "\r\n\r", "\n" + body.substr(0, 9),
        body.substr(9)},
       true, false},
  };
  for (const auto& reply : replies) {
    server_.script(reply);
    XmlRpcClient client("127.0.0.1", server_.port());
    XmlRpcVariant result;
    ASSERT_TRUE(call(client, &result)) << reply.pieces[0];
    EXPECT_EQ(result.asInt(), 42);
  }
  // None of these forms may even be reported as an error on the way to the result.
  EXPECT_TRUE(errors().empty());
}

TEST_F(XmlRpcClientTest, AFaultAnswerIsAResult) {
  server_.answer(ScriptedHttpServer::response(
      "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>5</int></value></member>"
      "<member><name>faultString</name><value>x</value></member></struct></value></fault></methodResponse>"));
  XmlRpcClient client("127.0.0.1", server_.port());
  XmlRpcVariant result;
  // A fault still makes the call return true. The caller tells it from an ordinary answer by the
  // faultCode and faultString members of the result.
  ASSERT_TRUE(call(client, &result));
  EXPECT_EQ(result["faultCode"].asInt(), 5);
  EXPECT_EQ(result["faultString"].asString(), "x");
}

TEST_F(XmlRpcClientTest, BrokenAnswersFailWithTheirErrors) {
  struct Case {
    std::string reply;
    std::string error;
  };
  // One more than the largest response accepted, so it is refused from the header alone; the body
  // sent with it is a single byte.
  std::string bad = std::to_string(kXmlRpcMaxResponse + 1);
  // The first three are refused for their length header: missing, zero or too large. The next two
  // are cut off by the server's close, one with 16 of 500 body bytes sent and one in the middle of
  // the header. The last two arrive whole but do not parse.
  Case cases[] = {
      {"HTTP/1.1 200 OK\r\n\r\n" + kFortyTwo, "Error XmlRpcClient::readHeader: No Content-length specified"},
      {"HTTP/1.1 200 OK\r\nContent-length: 0\r\n\r\nx",
       "Error in XmlRpcClient::readHeader: Invalid Content-length specified (0)."},
      {"HTTP/1.1 200 OK\r\nContent-length: " + bad + "\r\n\r\nx",
       "Error in XmlRpcClient::readHeader: Invalid Content-length specified (" + bad + ")."},
      {"HTTP/1.1 200 OK\r\nContent-length: 500\r\n\r\n<methodResponse>",
       "Error in XmlRpcClient::readResponse: EOF while reading response"},
      {"HTTP/1.1 200 OK\r\nContent-le", "Error in XmlRpcClient::readHeader: EOF while reading header"},
      {ScriptedHttpServer::response("<html/>"),
       "Error in XmlRpcClient::parseResponse: Invalid response - no methodResponse. Response:\n<html/>"},
      {ScriptedHttpServer::response("<methodResponse><params><param><value><i4>x</i4></value>"),
       "Error in XmlRpcClient::parseResponse: Invalid response value. Response:\n"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so errors()[0] below is this case's first message.
    errors_.clear();
    server_.answer(c.reply);
    XmlRpcClient client("127.0.0.1", server_.port());
    XmlRpcVariant result;
    EXPECT_FALSE(call(client, &result)) << c.reply;
    EXPECT_FALSE(result.valid());
    ASSERT_FALSE(errors().empty()) << c.reply;
    // Compared only as far as the expected text goes; the last case stops before the response that
    // the message quotes.
    EXPECT_EQ(errors()[0].substr(0, c.error.size()), c.error);
  }
}

TEST_F(XmlRpcClientTest, ARefusedConnectionFails) {
  int port;
  {
    // Lives only for this block. Its destructor closes the listening socket, which leaves a port
    // number where nobody answers.
    ScriptedHttpServer gone;
    port = gone.port();
  }
  XmlRpcClient client("127.0.0.1", port);
  XmlRpcVariant result;
  EXPECT_FALSE(call(client, &result));
  ASSERT_FALSE(errors().empty());
  // rfind from position 0 asks whether the message starts with this text; the reason inside the
  // parentheses is left open.
  EXPECT_EQ(errors()[0].rfind("Error in XmlRpcClient::handleEvent: could not connect to server (", 0), 0u)
      << errors()[0];
}

TEST_F(XmlRpcClientTest, ASilentServerFailsTheCallAtTheTimeLimit) {
  // A silent reply: the request is read and the connection held open, so only the client's own
  // limit can end the call.
  server_.script({{}, true, true});
  XmlRpcClient client("127.0.0.1", server_.port());
  client.setTimeLimit(1.0);
  XmlRpcVariant result;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(call(client, &result));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The lower bound allows a little inaccuracy below the one second set; the upper one is wide so
  // that a busy machine does not fail the test.
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 10.0);
  ASSERT_FALSE(errors().empty());
  EXPECT_EQ(errors()[0], "Error in XmlRpcClient::execute: no answer to m within 1 seconds.");
}

TEST_F(XmlRpcClientTest, AnAbortFromAnotherThreadEndsAWaitingCall) {
  server_.script({{}, true, true});
  XmlRpcClient client("127.0.0.1", server_.port());
  std::atomic<bool> done{false};
  // Starts as true so that the false checked below must come from the call. It is read only after
  // the join.
  bool answered = true;
  std::thread caller([&] {
    XmlRpcVariant result;
    answered = call(client, &result);
    done = true;
  });
  while (server_.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop above has seen the request arrive, so the abort meets a call that is already waiting
  // for its answer.
  client.abort();
  caller.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(answered);
  EXPECT_EQ(server_.requests().size(), 1u);  // an aborted call is not sent again
  XmlRpcVariant result;
  // The abort stays in force for the client: this call fails although nobody aborts it.
  EXPECT_FALSE(call(client, &result));  // nor is any later one
}

TEST_F(XmlRpcClientTest, AKeptConnectionClosedByTheServerIsRetriedOnce) {
  // With closeAfter false the server waits for another request on the same connection, and the
  // client is left idle with it open.
  server_.answer(ScriptedHttpServer::response(kFortyTwo), false);
  XmlRpcClient client("127.0.0.1", server_.port());
  XmlRpcVariant result;
  ASSERT_TRUE(call(client, &result));
  EXPECT_EQ(client.state(), XmlRpcClient::kIdle);
  // The server now drops the kept connection without answering; the client sends again.
  server_.script({{}, true, false});
  server_.answer(ScriptedHttpServer::response(ScriptedHttpServer::methodResponse("<value>again</value>")));
  ASSERT_TRUE(call(client, &result));
  EXPECT_EQ(result.asString(), "again");
  // The first call and the dropped attempt share one connection and the resend opens the second.
  // The requests are the first, the dropped one and its repeat, three in all.
  EXPECT_EQ(server_.connections(), 2);
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(XmlRpcClientTest, LogLevelsChooseTheLinesAndASecondCallInsideACallIsRefused) {
  std::vector<std::pair<int, std::string>> lines;
  XmlRpcClient client("127.0.0.1", server_.port());
  bool nested = true;
  // Runs in the middle of the outer call. At the doConnect line it starts a second call on the
  // same client, which must return false at once and leave the outer one able to finish. nested
  // starts as true, so a sink that never saw that line would fail the test too.
  XmlRpcLog::setLogSink([&](int level, const char* message) {
    lines.emplace_back(level, message);
    if (std::string(message).rfind("XmlRpcClient::doConnect", 0) == 0) {
      XmlRpcVariant ignored;
      nested = client.execute("inner", XmlRpcVariant(), ignored);
    }
  });
  XmlRpcLog::setLogLevel(3);
  server_.answer(ScriptedHttpServer::response(kFortyTwo));
  XmlRpcVariant result;
  ASSERT_TRUE(call(client, &result));
  EXPECT_FALSE(nested);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::make_pair(1, std::string("XmlRpcClient::execute: method m (_connectionState 0).")));
  EXPECT_EQ(lines.back(), std::make_pair(1, std::string("XmlRpcClient::execute: method m completed.")));
  // Level 3 was set above, so lines of a higher level must not reach the sink.
  for (const auto& [level, text] : lines) EXPECT_LE(level, 3) << text;
  bool wrote = false;
  // Collected over all lines, since the position of the write among them is not fixed by the test.
  for (const auto& line : lines) wrote |= line.second.rfind("XmlRpcClient::writeRequest: wrote ", 0) == 0;
  EXPECT_TRUE(wrote);
}
