#include "vm/support/vm_printf.h"

#include <cstdint>
#include <cstdio>

namespace {

int stdoutPutChar(int character) { return std::fputc(character, stdout) == EOF ? -1 : 0; }

VmConsolePutChar consoleOutput = stdoutPutChar;

constexpr int kUnbounded = 0x7FFFFFFF;

// Where produced characters go: counted always, stored while the buffer has room.
struct Sink {
  char* buffer;
  int size;
  int produced = 0;

  void put(char c) {
    if (!buffer) {
      consoleOutput(static_cast<unsigned char>(c));
    } else if (produced < size) {
      buffer[produced] = c;
    }
    ++produced;
  }

  void repeat(char c, int count) {
    for (int i = 0; i < count; ++i) put(c);
  }

  void terminate() {
    if (!buffer || size <= 0) return;
    buffer[produced < size ? produced : size - 1] = '\0';
  }
};

struct Directive {
  bool leftAlign = false;
  bool plusSign = false;
  bool spaceSign = false;
  bool zeroPad = false;
  int width = -1;
  int precision = -1;
};

// Converts value to text in the tail of a 12-byte scratch area; returns the start.
char* formatNumber(char* end, std::uint32_t value, unsigned base, const char* digits) {
  char* p = end;
  do {
    *--p = digits[value % base];
    value /= base;
  } while (value);
  return p;
}

void emitField(Sink& sink, const Directive& d, const char* text, int length) {
  int pad = d.width > length ? d.width - length : 0;
  if (!d.leftAlign) sink.repeat(d.zeroPad ? '0' : ' ', pad);
  for (int i = 0; i < length; ++i) sink.put(text[i]);
  if (d.leftAlign) sink.repeat(' ', pad);
}

// Reads digits at p; returns the value and leaves p after them.
int readNumber(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 100000000) value = value * 10 + (*p - '0');
    ++p;
  }
  return value;
}

class Formatter {
 public:
  Formatter(Sink& sink, va_list args) : sink_(sink) { va_copy(args_, args); }
  ~Formatter() { va_end(args_); }

  void run(const char* format) {
    const char* p = format;
    while (*p) {
      if (*p != '%') {
        sink_.put(*p++);
        continue;
      }
      if (!directive(++p)) return;  // cut off by the end of the format
    }
  }

 private:
  // Parses and emits one directive after its '%'; false at the end of the format.
  bool directive(const char*& p) {
    Directive d;
    for (;; ++p) {
      if (*p == '-') d.leftAlign = true;
      else if (*p == '+') d.plusSign = true;
      else if (*p == ' ') d.spaceSign = true;
      else if (*p == '0') d.zeroPad = true;
      else break;
    }
    if (*p == '*') {
      d.width = va_arg(args_, int);
      if (d.width < 0) {
        d.leftAlign = true;
        d.width = -d.width;
      }
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      d.width = readNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        d.precision = va_arg(args_, int);
        if (d.precision < 0) d.precision = -1;
        ++p;
      } else if (*p == '-') {
        ++p;
        readNumber(p);  // skipped: no precision
      } else {
        d.precision = readNumber(p);
      }
    }
    while (*p == 'h' || *p == 'l' || *p == 'L') ++p;
    if (!*p) return false;
    convert(*p++, d);
    return true;
  }

  void convert(char conversion, const Directive& d) {
    char scratch[12];
    char* end = scratch + sizeof scratch;
    switch (conversion) {
      case 'd':
      case 'i': {
        std::int32_t value = va_arg(args_, std::int32_t);
        std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        char* text = formatNumber(end, magnitude, 10, "0123456789");
        if (value < 0) *--text = '-';
        else if (d.plusSign) *--text = '+';
        else if (d.spaceSign) *--text = ' ';
        emitField(sink_, d, text, static_cast<int>(end - text));
        break;
      }
      case 'u':
        emitUnsigned(d, 10, "0123456789");
        break;
      case 'o':
        emitUnsigned(d, 8, "01234567");
        break;
      case 'x':
      case 'p':
        emitUnsigned(d, 16, "0123456789abcdef");
        break;
      case 'X':
        emitUnsigned(d, 16, "0123456789ABCDEF");
        break;
      case 'c':
        sink_.put(static_cast<char>(va_arg(args_, int)));
        break;
      case 's':
      case 'S': {
        const char* text = va_arg(args_, const char*);
        if (!text) text = "(null)";
        int length = 0;
        while (text[length] && (d.precision < 0 || length < d.precision)) ++length;
        emitField(sink_, d, text, length);
        break;
      }
      case 'n':
        *va_arg(args_, int*) = sink_.produced;
        break;
      case '%':
        sink_.put('%');
        break;
      default:
        sink_.put('?');
        break;
    }
  }

  void emitUnsigned(const Directive& d, unsigned base, const char* digits) {
    char scratch[12];
    char* end = scratch + sizeof scratch;
    char* text = formatNumber(end, va_arg(args_, std::uint32_t), base, digits);
    emitField(sink_, d, text, static_cast<int>(end - text));
  }

  Sink& sink_;
  va_list args_;
};

}  // namespace

void vmPrintfSetConsoleOutput(VmConsolePutChar output) { consoleOutput = output ? output : stdoutPutChar; }

int formatOutput(char* buffer, int size, const char* format, va_list args) {
  Sink sink{buffer, buffer ? (size < 0 ? kUnbounded : size) : 0};
  Formatter formatter(sink, args);
  formatter.run(format ? format : "");
  sink.terminate();
  return sink.produced;
}

int bufferVprintf(char* buffer, int size, const char* format, va_list args) {
  if (!buffer) return 0;
  return formatOutput(buffer, size, format, args);
}

int bufferPrintf(char* buffer, int size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = bufferVprintf(buffer, size, format, args);
  va_end(args);
  return length;
}

int consoleVprintf(const char* format, va_list args) { return formatOutput(nullptr, 0, format, args); }

int consolePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = consoleVprintf(format, args);
  va_end(args);
  return length;
}
