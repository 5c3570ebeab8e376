// Header values for writing: double-byte runs as ISO-2022-JP base64 encoded words, long
// lines folded where unfolding restores the value exactly.
#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/string_output_stream.h"
#include "input_streams.h"
#include "interp/charset/sjis_mapping.h"
#include "output_streams.h"

namespace pim {

namespace {

constexpr double kBreakColumn = 78;
constexpr double kEncodedWordFrame = 18;
// Each double-byte character costs about 8/3 base64 characters in ISO-2022-JP.
constexpr double kEncodedCharacterWidth = 2.666666;

// Between two encoded words: the folding white space is dropped when they are decoded.
void writeFoldedLineBreak(COutputStream& out) { out.WriteText("\r\n\t"); }

void writeEncodedWord(const std::string& sjisRun, COutputStream& out) {
  std::string jis;
  if (!ConvertCStringEncoding(sjisRun, quor::kMailShiftJis, jis, quor::kMailIso2022Jp)) return;
  CMemoryInputStream in = CMemoryInputStream::FromString(jis);
  CStringOutputStream base64;
  if (!Base64EncodeStream(in, base64)) return;
  std::string text;
  base64.ToString(text);
  out.WriteText("=?ISO-2022-JP?B?");
  out.WriteString(text);
  out.WriteText("?=");
}

}  // namespace

void EncodeHeaderText(const std::string& text, int startColumn, COutputStream& out) {
  const auto byteAt = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  double column = startColumn;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!quor::isSjisLeadByte(byteAt(i))) {
      out.WriteByte(byteAt(i));
      ++i;
      column += 1;
      // Plain text folds only before a blank of its own, which then starts the next
      // line: unfolding (removing the CR LF) gives the text back unchanged.
      if (column > kBreakColumn && text.size() - i >= 2 && (text[i] == ' ' || text[i] == '\t')) {
        out.WriteText("\r\n");
        column = 0;
      }
      continue;
    }
    const std::size_t runStart = i;
    bool brokeEarly = false;
    column += kEncodedWordFrame;
    while (i < text.size() && quor::isSjisLeadByte(byteAt(i))) {
      i += (i + 1 < text.size()) ? 2 : 1;
      column += kEncodedCharacterWidth;
      if (column > kBreakColumn && i < text.size() && text.size() - i >= 2) {
        brokeEarly = true;
        break;
      }
    }
    writeEncodedWord(text.substr(runStart, i - runStart), out);
    if (brokeEarly) {
      writeFoldedLineBreak(out);
      column = 0;
    }
  }
}

}  // namespace pim
