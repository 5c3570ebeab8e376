// DEFLATE decoders (see inflate.h), written from RFC 1951.
//
// Decoding tables are arrays of 16-bit words: [0] q first-level bits, [1] m longest
// code length, then 2^q entries indexed by the next q input bits. An entry is
// (symbol << 4) | length, or 0x8000 | byte offset of a second-level table of
// 2^(m - q) entries indexed by (next m bits) >> q. 0 means no code.
#include "vm/classfile/inflate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "vm/rom/vm_data_sections.h"

namespace quor {

namespace {

// Decodes DEFLATE data into a buffer whose final size the caller knows beforehand. The entry
// points build an InflateCore and call run(), which reads blocks until one carries the final flag;
// stored, fixed and dynamic blocks draw on one bit buffer and append at position_, and matches
// copy from what is already written. A dynamic block first reads code lengths, has buildTable turn
// them into lookup tables, then decodes through those. The subclasses differ in input, table
// memory and strictness about incomplete codes. JarInflater keeps its input buffer and tables in
// static storage, so one such decode must end before another begins.
constexpr int kMaxCodeBits = 15;
constexpr int kLengthArraySize = 318;
// tableSymbol asks for as many bits as the longest code has, even when the last code is shorter,
// so reading may run past the data. These extra bytes may be fetched but not consumed; run()
// checks that.
constexpr std::uint32_t kInputSlack = 4;
constexpr int kJarInputBufferBytes = 256;

// Indexed by symbol - 257. Symbol 266 gives index 9: base 13 plus one extra bit, so a length of 13
// or 14.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol: 10 has base 33 and 4 extra bits, so it covers 33 to 48, and 11
// starts at 49.
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                             33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the lengths of its code-length codes; those it leaves
// off the end stay 0.
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// Reverses five bits: fixed distance codes arrive most significant bit first, while bits() fills
// its value from the least significant end.
constexpr std::uint8_t kReverse5[32] = {0,  16, 8,  24, 4,  20, 12, 28, 2,  18, 10, 26, 6,  22, 14, 30,
                                        1,  17, 9,  25, 5,  21, 13, 29, 3,  19, 11, 27, 7,  23, 15, 31};

// Largest table: 2 + 2^q first-level words and one second-level table per code
// longer than q; anything that needs more is refused.
constexpr std::size_t tableWordsFor(int symbols, int q) {
  // For 19 symbols and q = 6 this is 2 + 64 + 19 * 512 = 9794 words.
  return 2 + (std::size_t{1} << q) + static_cast<std::size_t>(symbols) * (std::size_t{1} << (kMaxCodeBits - q));
}

// The first bit read sits lowest in the bit buffer, but is the top bit of a canonical code, so
// table indexes need the code reversed: 110 becomes 011.
std::uint32_t reverseBits(std::uint32_t code, int length) {
  std::uint32_t r = 0;
  for (int i = 0; i < length; ++i) r = (r << 1) | ((code >> i) & 1);
  return r;
}

enum class Completeness { Required, NotChecked };

// Builds a canonical decoding table into table (capacity words). False when the
// lengths give no code, are over-subscribed, are incomplete where completeness is
// required (one missing code of the longest length is accepted) or need more room.
bool buildTable(const std::uint8_t* lengths, int symbols, int requestedBits, Completeness completeness,
                std::uint16_t* table, std::size_t capacity) {
  int count[kMaxCodeBits + 1] = {};
  int m = 0;
  for (int s = 0; s < symbols; ++s) {
    if (lengths[s] > kMaxCodeBits) return false;
    ++count[lengths[s]];
    m = std::max<int>(m, lengths[s]);
  }
  if (m == 0) return false;
  std::uint32_t used = 0;  // code space used, in units of 2^-m
  // Lengths 1, 2, 3, 3 use 4 + 2 + 1 + 1 = 8 units with m = 3, which is exactly full. A single
  // code of length 1 uses 1 of 2, the one-short case that Required still accepts.
  for (int len = 1; len <= m; ++len) used += static_cast<std::uint32_t>(count[len]) << (m - len);
  std::uint32_t full = 1u << m;
  if (used > full) return false;
  if (completeness == Completeness::Required && used != full && used != full - 1) return false;

  int q = std::min(requestedBits, m);
  std::size_t next = 2 + (std::size_t{1} << q);
  if (next > capacity) return false;
  // The memory may still hold an earlier block's entries, and a stale one would pass for a code.
  std::fill(table, table + next, 0);
  table[0] = static_cast<std::uint16_t>(q);
  table[1] = static_cast<std::uint16_t>(m);

  std::uint32_t nextCode[kMaxCodeBits + 2] = {};
  std::uint32_t code = 0;  // the RFC's recurrence, unused symbols (length 0) excluded
  // For lengths 1, 2, 3, 3 the first codes come out as 0, 10 and 110 in binary; the last symbol
  // gets 111 through the increment below.
  for (int len = 1; len <= m; ++len) {
    code = (code + static_cast<std::uint32_t>(len > 1 ? count[len - 1] : 0)) << 1;
    nextCode[len] = code;
  }
  std::uint16_t* first = table + 2;
  for (int s = 0; s < symbols; ++s) {
    int len = lengths[s];
    if (!len) continue;
    std::uint32_t rev = reverseBits(nextCode[len]++, len);
    // The largest symbol is 285, and 285 << 4 stays below 0x8000, so the top bit is free to mark a
    // link.
    auto value = static_cast<std::uint16_t>((s << 4) | len);
    if (len <= q) {
      // The bits above a short code belong to whatever follows it, so the entry is repeated for
      // all their values: the reversed 2-bit code 01 with q = 6 fills 1, 5, 9 and so on up to 61.
      for (std::uint32_t i = rev; i < (1u << q); i += 1u << len) first[i] = value;
      continue;
    }
    // Long codes with the same first q bits share one second-level table, made when the first of
    // them turns up.
    std::uint32_t low = rev & ((1u << q) - 1);
    if (first[low] == 0) {
      std::size_t subWords = std::size_t{1} << (m - q);
      std::size_t byteOffset = next * 2;
      // A link has 15 bits for its byte offset, so a table that would start beyond that range is
      // refused.
      if (next + subWords > capacity || byteOffset > 0x7FFF) return false;
      std::fill(table + next, table + next + subWords, 0);
      first[low] = static_cast<std::uint16_t>(0x8000 | byteOffset);
      next += subWords;
    } else if (!(first[low] & 0x8000)) {
      return false;
    }
    std::uint16_t* sub = table + (first[low] & 0x7FFF) / 2;
    for (std::uint32_t i = rev >> q; i < (1u << (m - q)); i += 1u << (len - q)) sub[i] = value;
  }
  return true;
}

// The bit reader and block decoder shared by both entry points; Source supplies
// nextByte() and table memory.
class InflateCore {
 public:
  InflateCore(std::uint32_t compressedLength, std::uint8_t* output, std::uint32_t expected)
      : remaining_(static_cast<std::int64_t>(compressedLength) + kInputSlack), out_(output), expected_(expected) {}
  virtual ~InflateCore() = default;

  bool run() {
    bool final = false;
    while (!final) {
      std::uint32_t header;
      if (!bits(3, header)) return false;
      // The low header bit marks the last block, the two above it give the type; type 3 is
      // refused.
      final = header & 1;
      bool ok = false;
      switch (header >> 1) {
        case 0: ok = storedBlock(); break;
        case 1: ok = fixedBlock(); break;
        case 2: ok = dynamicBlock(); break;
        default: ok = false;
      }
      if (!ok) return false;
    }
    // Whole bytes left in the bit buffer were fetched but not used, so with remaining_ they must
    // add up to the slack. For 10 compressed bytes, fetching 11 leaves remaining_ at 3 and one
    // unused byte: 1 + 3 = 4. A partly used last byte counts as used.
    return bitCount_ / 8 + remaining_ == kInputSlack && position_ == expected_;
  }

  std::uint32_t written() const { return position_; }

 protected:
  // Called up to kInputSlack times more than there are compressed bytes, so an implementation must
  // cope with calls past the end. need() keeps the low 8 bits.
  virtual int nextByte() = 0;
  // Room for one decoding table of at least the given words, or null.
  virtual std::uint16_t* tableMemory(int which, std::size_t words) = 0;
  virtual void releaseTables() {}

 private:
  // Adds new bytes above the old ones. Callers ask for 16 bits at most, so no more than 15 + 8 =
  // 23 bits are ever held and the 32-bit buffer cannot overflow.
  bool need(int n) {
    while (bitCount_ < n) {
      if (--remaining_ < 0) return false;
      bitBuffer_ |= static_cast<std::uint32_t>(nextByte() & 0xFF) << bitCount_;
      bitCount_ += 8;
    }
    return true;
  }

  bool bits(int n, std::uint32_t& value) {
    if (n == 0) {
      value = 0;
      return true;
    }
    if (!need(n)) return false;
    value = bitBuffer_ & ((1u << n) - 1);
    drop(n);
    return true;
  }

  void drop(int n) {
    bitBuffer_ = n >= 32 ? 0 : bitBuffer_ >> n;
    bitCount_ -= n;
  }

  bool put(std::uint8_t byte) {
    if (position_ >= expected_) return false;
    out_[position_++] = byte;
    return true;
  }

  bool storedBlock() {
    // Stored data starts on a byte boundary. Only the rest of the current byte is dropped; whole
    // bytes read ahead stay and are delivered first.
    drop(bitCount_ % 8);
    std::uint32_t len, nlen;
    if (!bits(16, len) || !bits(16, nlen)) return false;
    // nlen is the ones' complement of len, so a matching pair adds up to 0xFFFF, such as 5 and
    // 0xFFFA.
    if (len + nlen != 0xFFFF) return false;
    if (static_cast<std::int64_t>(len) > remaining_ + bitCount_ / 8) return false;
    // Checked once for the whole block, which lets the loop write without put().
    if (len > expected_ - position_) return false;
    for (std::uint32_t i = 0; i < len; ++i) {
      std::uint32_t byte;
      if (!bits(8, byte)) return false;
      out_[position_++] = static_cast<std::uint8_t>(byte);
    }
    return true;
  }

  // Huffman codes are packed most significant bit first, so reading them one bit at
  // a time yields the code value itself.
  bool fixedSymbol(int& symbol) {
    // The 7, 8 and 9-bit codes lie in separate ranges, so the value read so far tells whether
    // another bit is needed. In 8 bits 0x30 is symbol 0 and 0xC0 is 280; in 9 bits 0x190 is 144.
    std::uint32_t code = 0, bit;
    for (int i = 0; i < 7; ++i) {
      if (!bits(1, bit)) return false;
      code = (code << 1) | bit;
    }
    if (code <= 0x17) {
      symbol = 256 + static_cast<int>(code);
      return true;
    }
    if (!bits(1, bit)) return false;
    code = (code << 1) | bit;
    if (code >= 0x30 && code <= 0xBF) {
      symbol = static_cast<int>(code - 0x30);
      return true;
    }
    if (code >= 0xC0 && code <= 0xC7) {
      symbol = static_cast<int>(code - 0xC0 + 280);
      return true;
    }
    if (!bits(1, bit)) return false;
    code = (code << 1) | bit;
    symbol = static_cast<int>(code - 0x190 + 144);
    return code >= 0x190 && code <= 0x1FF;
  }

  bool fixedDistance(int& symbol) {
    std::uint32_t raw;
    if (!bits(5, raw)) return false;
    symbol = kReverse5[raw];
    return true;
  }

  // Looks at the next m bits without consuming them, then drops only the length held in the entry.
  // With q = 9 and m = 12, a link leads to a table of 8 entries picked by bits 9 to 11.
  bool tableSymbol(const std::uint16_t* table, int& symbol) {
    int q = table[0], m = table[1];
    if (!need(m)) return false;
    std::uint16_t entry = table[2 + (bitBuffer_ & ((1u << q) - 1))];
    if (entry & 0x8000) entry = table[(entry & 0x7FFF) / 2 + ((bitBuffer_ & ((1u << m) - 1)) >> q)];
    if (entry == 0) return false;
    drop(entry & 0xF);
    symbol = entry >> 4;
    return true;
  }

  template <typename Literal, typename Distance>
  bool codes(Literal literal, Distance distance) {
    for (;;) {
      int symbol;
      if (!literal(symbol)) return false;
      if (symbol < 256) {
        if (!put(static_cast<std::uint8_t>(symbol))) return false;
        continue;
      }
      if (symbol == 256) return true;
      // The fixed code can yield 286 and 287, which have no place in the length arrays; distance
      // symbols 30 and 31 are refused below for the same reason.
      if (symbol > 285) return false;
      std::uint32_t extra;
      if (!bits(kLengthExtra[symbol - 257], extra)) return false;
      std::uint32_t length = kLengthBase[symbol - 257] + extra;
      int dsym;
      if (!distance(dsym) || dsym > 29) return false;
      if (!bits(kDistanceExtra[dsym], extra)) return false;
      std::uint32_t dist = kDistanceBase[dsym] + extra;
      // A match may neither start before the output's first byte nor run past its end.
      if (dist > position_ || length > expected_ - position_) return false;
      // Copies forward one byte at a time because the ranges may overlap: distance 1 with length 5
      // repeats the last byte five times.
      for (std::uint32_t i = 0; i < length; ++i, ++position_) out_[position_] = out_[position_ - dist];
    }
  }

  bool fixedBlock() {
    return codes([this](int& s) { return fixedSymbol(s); }, [this](int& s) { return fixedDistance(s); });
  }

  bool readLengths(std::uint8_t* lengths, int& hlit, int& hdist) {
    std::uint32_t v;
    if (!bits(5, v)) return false;
    hlit = static_cast<int>(v) + 257;
    if (!bits(5, v)) return false;
    hdist = static_cast<int>(v) + 1;
    if (!bits(4, v)) return false;
    int hclen = static_cast<int>(v) + 4;
    // The length array holds 286 + 32 entries; more than 286 literal/length codes
    // would run past it and cannot occur in a valid stream.
    if (hlit > 286) return false;
    std::uint8_t codeLengthLengths[19] = {};
    for (int i = 0; i < hclen; ++i) {
      if (!bits(3, v)) return false;
      codeLengthLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(v);
    }
    std::size_t words = tableWordsFor(19, 6);
    std::uint16_t* clTable = tableMemory(0, words);
    if (!clTable || !buildTable(codeLengthLengths, 19, 6, completeness(), clTable, words)) return false;
    int total = hlit + hdist;
    std::memset(lengths, 0, kLengthArraySize);
    // Literal/length and distance lengths form one sequence, so a repeat may cross from the first
    // set into the second; dynamicBlock splits them at hlit.
    for (int i = 0; i < total;) {
      int symbol;
      if (!tableSymbol(clTable, symbol)) return false;
      if (symbol < 16) {
        lengths[i++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t repeated = 0;
      int times;
      // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to
      // 138.
      if (symbol == 16) {
        if (i == 0 || !bits(2, v)) return false;
        repeated = lengths[i - 1];
        times = 3 + static_cast<int>(v);
      } else if (symbol == 17) {
        if (!bits(3, v)) return false;
        times = 3 + static_cast<int>(v);
      } else {
        if (!bits(7, v)) return false;
        times = 11 + static_cast<int>(v);
      }
      if (i + times > total) return false;
      while (times--) lengths[i++] = repeated;
    }
    return true;
  }

  bool dynamicBlock() {
    std::uint8_t lengths[kLengthArraySize];
    int hlit, hdist;
    bool ok = readLengths(lengths, hlit, hdist);
    std::uint16_t* literalTable = nullptr;
    std::uint16_t* distanceTable = nullptr;
    if (ok) {
      std::size_t lw = tableWordsFor(hlit, 9), dw = tableWordsFor(hdist, 6);
      literalTable = tableMemory(1, lw);
      distanceTable = tableMemory(2, dw);
      ok = literalTable && distanceTable && buildTable(lengths, hlit, 9, completeness(), literalTable, lw) &&
           buildTable(lengths + hlit, hdist, 6, completeness(), distanceTable, dw);
    }
    if (ok) {
      ok = codes([&](int& s) { return tableSymbol(literalTable, s); },
                 [&](int& s) { return tableSymbol(distanceTable, s); });
    }
    // Reached on failure too, so tables obtained for this block are given back whichever step
    // stopped it.
    releaseTables();
    return ok;
  }

 protected:
  virtual Completeness completeness() const = 0;

 private:
  std::int64_t remaining_;
  std::uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  std::uint8_t* out_;
  std::uint32_t position_ = 0;
  std::uint32_t expected_;
};

// The class path's decoder: input through one VM-wide 256-byte buffer, tables in
// scratch memory of the program's data (decoding never allocates, so the heap block
// being filled cannot move under it).
struct JarInputBuffer {
  std::uint8_t bytes[kJarInputBufferBytes];
  int fill;
  int position;
};
VM_BSS JarInputBuffer jarInput;
VM_BSS std::uint16_t jarCodeLengthTable[tableWordsFor(19, 6)];
VM_BSS std::uint16_t jarLiteralTable[tableWordsFor(286, 9)];
VM_BSS std::uint16_t jarDistanceTable[tableWordsFor(32, 6)];

class JarInflater final : public InflateCore {
 public:
  JarInflater(void* stream, InflateReadFunction read, std::uint32_t compressedLength, std::uint8_t* out,
              std::uint32_t expected)
      : InflateCore(compressedLength, out, expected), stream_(stream), read_(read), left_(compressedLength) {
    // The buffer outlives each decoder, so what an earlier stream left in it is discarded here.
    jarInput.fill = 0;
    jarInput.position = 0;
  }

 protected:
  int nextByte() override {
    if (jarInput.position >= jarInput.fill) {
      jarInput.position = 0;
      jarInput.fill = 0;
      // Asks for no more than the entry's own remaining bytes, so the stream is not read into
      // whatever follows the entry.
      int want = static_cast<int>(std::min<std::uint32_t>(left_, kJarInputBufferBytes));
      int got = want > 0 ? read_(stream_, jarInput.bytes, want) : 0;
      if (got <= 0) return 0xFF;  // past the data: the length check refuses the stream
      jarInput.fill = std::min(got, want);
      left_ -= static_cast<std::uint32_t>(jarInput.fill);
    }
    return jarInput.bytes[jarInput.position++];
  }

  std::uint16_t* tableMemory(int which, std::size_t words) override {
    static constexpr std::size_t sizes[3] = {std::size(jarCodeLengthTable), std::size(jarLiteralTable),
                                             std::size(jarDistanceTable)};
    std::uint16_t* tables[3] = {jarCodeLengthTable, jarLiteralTable, jarDistanceTable};
    return words <= sizes[which] ? tables[which] : nullptr;
  }

  Completeness completeness() const override { return Completeness::Required; }

 private:
  void* stream_;
  InflateReadFunction read_;
  std::uint32_t left_;
};

class RawInflater final : public InflateCore {
 public:
  RawInflater(InflateMemoryContext* memory, const void* source, InflateFetchFunction fetch,
              std::uint32_t compressedLength, std::uint8_t* out, std::uint32_t expected, void* state)
      : InflateCore(compressedLength, out, expected), memory_(memory), source_(source), fetch_(fetch), state_(state) {}
  // Done here because a virtual call from the base destructor would no longer reach this class's
  // override.
  ~RawInflater() override { releaseTables(); }

 protected:
  int nextByte() override { return fetch_(source_, state_); }

  std::uint16_t* tableMemory(int which, std::size_t words) override {
    // A slot that still holds a block returns it before taking a new one, so each slot owns at
    // most one.
    if (tables_[which]) memory_->release(memory_->context, tables_[which]);
    tables_[which] = static_cast<std::uint16_t*>(memory_->allocate(memory_->context, words * sizeof(std::uint16_t)));
    return tables_[which];
  }

  void releaseTables() override {
    for (auto*& table : tables_) {
      if (table) memory_->release(memory_->context, table);
      table = nullptr;
    }
  }

  Completeness completeness() const override { return Completeness::NotChecked; }

 private:
  InflateMemoryContext* memory_;
  const void* source_;
  InflateFetchFunction fetch_;
  void* state_;
  std::uint16_t* tables_[3] = {};
};

}  // namespace

int inflateJarData(void* stream, InflateReadFunction read, std::uint32_t compressedLength, std::uint8_t** output,
                   std::uint32_t expectedLength) {
  // A null output buffer is accepted only when no bytes are expected.
  if (!read || !output || (!*output && expectedLength)) return 0;
  JarInflater inflater(stream, read, compressedLength, *output, expectedLength);
  // *output moves past the bytes written even when decoding fails, so a caller that needs the
  // start must keep its own copy.
  bool ok = inflater.run();
  *output += inflater.written();
  return ok ? 1 : 0;
}

int inflateRaw(InflateMemoryContext* memory, const void* source, InflateFetchFunction fetch,
               std::uint32_t compressedLength, std::uint8_t** output, std::uint32_t expectedLength,
               void* fetchState) {
  if (!memory || !memory->allocate || !memory->release || !fetch || !output || (!*output && expectedLength)) return 0;
  RawInflater inflater(memory, source, fetch, compressedLength, *output, expectedLength, fetchState);
  bool ok = inflater.run();
  *output += inflater.written();
  return ok ? 1 : 0;
}

}  // namespace quor
