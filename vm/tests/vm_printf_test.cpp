/*
 * Pins down the text, the returned length and the destination of the VM's own printf functions.
 * Most directive cases go through format, which prints into a fixed buffer and hands back a
 * string; console output is collected through captureChar. With a buffer, the returned length
 * counts all characters the format produces, even those that did not fit.
 */
#include "vm/support/vm_printf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

// The returned length must equal the text up to its first NUL, so this helper suits only results
// under 256 characters with no NUL inside.
std::string format(const char* fmt, ...) {
  char buffer[256];
  va_list args;
  va_start(args, fmt);
  int length = bufferVprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  EXPECT_EQ(length, static_cast<int>(std::string(buffer).size())) << fmt;
  return buffer;
}

int formatToConsole(int size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int length = formatOutput(nullptr, size, fmt, args);
  va_end(args);
  return length;
}

std::string console;
int captureChar(int c) {
  console += static_cast<char>(c);
  return 0;
}

}  // namespace

// Some rows differ from C's printf: zeros go before the sign (00-12), %c ignores its width, and %f
// prints ? without taking an argument, which leaves the 9 for %d.
TEST(VmPrintf, DirectivesProduceTheirTexts) {
  struct Case {
    std::string got;
    const char* expected;
  } cases[] = {
      {format("%05d", -12), "00-12"},
      {format("%-5d|", 7), "7    |"},
      {format("%+d", 0), "+0"},
      {format("% d", 5), " 5"},
      {format("%+ d", 5), "+5"},
      {format("%d", INT_MIN), "-2147483648"},
      {format("%i", 42), "42"},
      {format("%u", 0xFFFFFFFFu), "4294967295"},
      {format("%o", 8u), "10"},
      {format("%o", 0xFFFFFFFFu), "37777777777"},
      {format("%x %X", 0xBEEFu, 0xBEEFu), "beef BEEF"},
      {format("%08x", 0x1234u), "00001234"},
      {format("%p", 0x40001000u), "40001000"},
      {format("%ld %hd %lld", 3, 4, 5), "3 4 5"},
      {format("%f|%d", 9), "?|9"},
      {format("%.3s", "abcdef"), "abc"},
      {format("%.s|", "abc"), "|"},
      {format("%.-2s", "abc"), "abc"},
      {format("%.*s", 2, "abc"), "ab"},
      {format("%6s|%-6s|", "ab", "cd"), "    ab|cd    |"},
      {format("%S", "wide"), "wide"},
      {format("%5c|", 'q'), "q|"},
      {format("%5%|"), "%|"},
      {format("%*d|", 4, 1), "   1|"},
      {format("%*d|", -4, 1), "1   |"},
      {format("%.2d", 12345), "12345"},
      {format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {format("abc%"), "abc"},
      {format("x%-05"), "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// Size 5 holds four characters and the NUL, yet the result is 10. Size 0 has no room even for the
// NUL, so nothing is written.
TEST(VmPrintf, AFullBufferKeepsSizeMinusOneCharactersAndCountsAll) {
  char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(bufferPrintf(buffer, 5, "%s", "0123456789"), 10);
  EXPECT_STREQ(buffer, "0123");
  char exact[11];
  EXPECT_EQ(bufferPrintf(exact, 11, "0123456789"), 10);
  EXPECT_STREQ(exact, "0123456789");
  char untouched = 'u';
  EXPECT_EQ(bufferPrintf(&untouched, 0, "abc"), 3);
  EXPECT_EQ(untouched, 'u');
}

// With size -1 nothing limits the writing, so the caller must provide the room, here five
// characters and a NUL.
TEST(VmPrintf, NegativeSizeIsUnboundedAndNullBufferWritesNothing) {
  char buffer[32];
  EXPECT_EQ(bufferPrintf(buffer, -1, "%d-%s", 12, "ab"), 5);
  EXPECT_STREQ(buffer, "12-ab");
  EXPECT_EQ(bufferPrintf(nullptr, 10, "abc"), 0);
  EXPECT_EQ(bufferPrintf(buffer, 32, nullptr), 0);
  EXPECT_STREQ(buffer, "");
}

TEST(VmPrintf, PercentNStoresTheCountSoFar) {
  int count = -1;
  EXPECT_EQ(format("abc%nde", &count), "abcde");
  EXPECT_EQ(count, 3);
}

TEST(VmPrintf, ConsoleOutputGoesCharacterByCharacter) {
  console.clear();
  vmPrintfSetConsoleOutput(captureChar);
  // 12 is 7 for "ALERT: ", 4 for boom and 1 for the newline.
  EXPECT_EQ(consolePrintf("ALERT: %s\n", "boom"), 12);
  EXPECT_EQ(formatToConsole(1, "x%dy", 5), 3);  // a null buffer ignores the size
  vmPrintfSetConsoleOutput(nullptr);
  EXPECT_EQ(console, "ALERT: boom\nx5y");
}
