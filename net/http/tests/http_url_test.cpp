/*
 * Checks URL splitting and case-blind comparison with fixed inputs. The table test sends each URL
 * through a helper that copies the parser's pointer-and-length results into strings, so that a row
 * compares by value. Two further tests cover the length limit and letter folding.
 */
#include "net/http/http_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Parsed {
  std::int32_t result;
  std::string host;
  int port;
  std::string path;  // "<none>" for a null path
  int secure;
};

Parsed parse(const std::string& url) {
  // Static, so fields from an earlier URL survive into the next call; they are read only after a
  // result of 0.
  static HttpResource resource;
  std::int32_t result = HttpParseUrl(reinterpret_cast<const std::uint8_t*>(url.data()),
                                     static_cast<std::int32_t>(url.size()), &resource);
  if (result != 0) return {result, "", 0, "", 0};
  std::string path = resource.path ? std::string(reinterpret_cast<const char*>(resource.path),
                                                 static_cast<std::size_t>(resource.pathLength))
                                   : "<none>";
  return {0, std::string(resource.host, static_cast<std::size_t>(resource.hostLength)), resource.port, path,
          resource.secure};
}

TEST(HttpParseUrl, Table) {
  struct Row {
    std::string url;
    std::int32_t result;
    std::string host;
    int port;
    std::string path;
    int secure;
  } rows[] = {
      {"HTTP://Example:8080", 0, "Example", 8080, "<none>", 0},
      {"http://127.0.0.1/a/b?c", 0, "127.0.0.1", 80, "/a/b?c", 0},
      {"https://h?q", 0, "h", 443, "?q", 1},
      {"https://h#frag", 0, "h", 443, "#frag", 1},
      {"http://h:65535/", 0, "h", 65535, "/", 0},
      {"http://:81/x", 0, "", 81, "/x", 0},
      {"http://h:", -1, "", 0, "", 0},
      {"http://h:0/", -1, "", 0, "", 0},
      {"http://h:65536/", -1, "", 0, "", 0},
      {"http://h:8a/", -1, "", 0, "", 0},
      {"ftp://h/", -1, "", 0, "", 0},
      {"http:/", -1, "", 0, "", 0},
      {"", -1, "", 0, "", 0},
      {"http://" + std::string(256, 'a'), 0, std::string(256, 'a'), 80, "<none>", 0},
      {"http://" + std::string(257, 'a'), -1, "", 0, "", 0},
  };
  for (const Row& row : rows) {
    Parsed got = parse(row.url);
    EXPECT_EQ(got.result, row.result) << row.url;
    // A failed parse has no fields to compare, and a wrong result is already reported above.
    if (row.result != 0 || got.result != 0) continue;
    EXPECT_EQ(got.host, row.host) << row.url;
    EXPECT_EQ(got.port, row.port) << row.url;
    EXPECT_EQ(got.path, row.path) << row.url;
    EXPECT_EQ(got.secure, row.secure) << row.url;
  }
}

TEST(HttpParseUrl, BytesPastTheLengthAreNotRead) {
  HttpResource resource;
  const char* url = "http://host:80/path";
  ASSERT_EQ(HttpParseUrl(reinterpret_cast<const std::uint8_t*>(url), 11, &resource), 0);
  EXPECT_EQ(std::string(resource.host, 4), "host");
  EXPECT_EQ(resource.path, nullptr);
}

// '[' (0x5B) and '{' (0x7B) differ by 0x20, just as 'A' and 'a' do, so folding by that bit alone
// would call them equal.
TEST(HttpCompareNoCase, LettersOnlyFoldCase) {
  EXPECT_EQ(HttpCompareNoCase("User-Agent", "user-agent", 10), 1);
  EXPECT_EQ(HttpCompareNoCase("a[", "A{", 2), 0);
  EXPECT_EQ(HttpCompareNoCase("abc", "abd", 2), 1);
}

}  // namespace
