// The program's CSV rules: a field is quoted only when its first non-blank byte is a
// double quote; blanks around a quoted field are dropped, those of an unquoted field kept.
#include <cstring>

#include "input_streams.h"
#include "output_streams.h"

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// The next byte, or -1 when the stream reports its end first or the read fails.
int NextByte(CInputStream& in) { return in.IsEof() ? -1 : in.ReadByte(); }

// After a CR that ends a record: takes the LF of a CR LF pair. Any other byte is the first
// of the next record (a file with lone CR line ends) and is left in the stream.
void TakeLfAfterCr(CInputStream& in) {
  const int next = NextByte(in);
  if (next >= 0 && next != '\n') in.Seek(CInputStream::current, -1);
}

}  // namespace

std::string CInputStream::ReadCsvField(bool* endOfRecord) {
  *endOfRecord = false;
  std::string text;
  bool quoted = false;
  for (;;) {
    const int c = NextByte(*this);
    if (c < 0) return text;
    if (!quoted) {
      if (c == ',') return text;
      if (c == '\n') {
        *endOfRecord = true;
        return text;
      }
      if (c == '\r') {
        TakeLfAfterCr(*this);
        *endOfRecord = true;
        return text;
      }
      if (c == '"') {
        if (text.empty()) quoted = true;
        else text += '"';
        continue;
      }
      if (IsBlank(c)) {
        std::string blanks(1, char(c));
        int next;
        while ((next = NextByte(*this)) >= 0 && IsBlank(next)) blanks += char(next);
        if (next < 0 || next == ',') return text + blanks;
        if (next == '\n' || next == '\r') {
          if (next == '\r') TakeLfAfterCr(*this);
          *endOfRecord = true;
          return text + blanks;
        }
        if (next == '"' && text.empty()) {
          quoted = true;
          continue;
        }
        text += blanks;
        text += char(next);
        continue;
      }
      text += char(c);
      continue;
    }
    // Quoted field.
    if (c != '"') {
      text += char(c);
      continue;
    }
    const bool endBeforeRead = IsEof();
    const int after = endBeforeRead ? -1 : ReadByte();
    if (after == '"') {
      text += '"';
      continue;
    }
    if (after < 0 || after == ',') return text;
    if (after == '\n' || after == '\r') {
      if (after == '\r') TakeLfAfterCr(*this);
      *endOfRecord = true;
      return text;
    }
    if (IsBlank(after)) {
      int next;
      for (;;) {
        if (IsEof()) return text + char(after);  // the stream ended during the blanks
        next = ReadByte();
        if (!IsBlank(next)) break;
      }
      if (next < 0 || next == ',') return text;
      if (next == '\n' || next == '\r') {
        if (next == '\r') TakeLfAfterCr(*this);
        *endOfRecord = true;
        return text;
      }
      text += char(next);
      continue;
    }
    text += '"';
    text += char(after);
  }
}

int COutputStream::WriteFieldSeparator() {
  if (m_firstField) {
    m_firstField = false;
    return 0;
  }
  return WriteByte(',') > 0 ? 1 : 0;
}

int COutputStream::WriteCsvQuotedField(const char* text, int length) {
  int written = WriteFieldSeparator();
  written += WriteByte('"') > 0 ? 1 : 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '"') written += WriteByte('"') > 0 ? 1 : 0;
    written += WriteByte(uint8_t(text[i])) > 0 ? 1 : 0;
  }
  written += WriteByte('"') > 0 ? 1 : 0;
  return written;
}

int COutputStream::WriteCsvField(const char* bytes, int length) {
  int written = WriteFieldSeparator();
  return written + Write(bytes, length);
}

void COutputStream::EndCsvRecord() {
  WriteText("\r\n");
  m_firstField = true;
}
