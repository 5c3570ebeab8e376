// The descriptor and manifest grammar: line ends, continuations, UTF-8, names.
#include <cstring>

#include "archive/attribute_list.h"
#include "archive/jad_text.h"

namespace quor {

namespace {

// Turns descriptor or manifest text into a linked list of attributes. The normaliser compacts the
// text into logical lines in its own buffer and passes each one to the builder, which splits it at
// the colon, checks the name and adds or updates a node. Nodes point into that rewritten text, so
// the text must outlive the list and stay unchanged. The first error stops the run, and the list
// built so far is freed.
constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';

struct TableEntry {
  const char* name;
  std::int32_t length;
  std::int32_t id;
};

// Each length must equal that of its name, since lengths are compared first and a wrong one would
// make the name unmatchable.
constexpr TableEntry kAttributeTable[kAttributeTableSize] = {
    {"MIDlet-Jar-URL", 14, kAttrJarUrl},
    {"MIDlet-Jar-Size", 15, kAttrJarSize},
    {"MIDlet-Name", 11, kAttrName},
    {"MIDlet-Version", 14, kAttrVersion},
    {"MIDlet-Vendor", 13, kAttrVendor},
    {"MicroEdition-Profile", 20, kAttrProfile},
    {"MicroEdition-Configuration", 26, kAttrConfiguration},
    {"MIDlet-Description", 18, kAttrDescription},
    {"MIDlet-Icon", 11, kAttrIcon},
    {"MIDlet-Info-URL", 15, kAttrInfoUrl},
    {"MIDlet-Data-Size", 16, kAttrDataSize},
    {"MIDlet-Permissions", 18, kAttrPermissions},
    {"MIDlet-Permissions-Opt", 22, kAttrPermissionsOpt},
    {"MIDlet-Install-Notify", 21, kAttrInstallNotify},
    {"MIDlet-Delete-Notify", 20, kAttrDeleteNotify},
    {"MIDlet-Delete-Confirm", 21, kAttrDeleteConfirm},
    {"MIDlet-Jar-RSA-SHA1", 19, kAttrJarRsaSha1},
};

constexpr char kMidletPrefix[] = "MIDlet-";
constexpr std::int32_t kMidletPrefixLength = 7;
constexpr char kPushPrefix[] = "MIDlet-Push-";
constexpr std::int32_t kPushPrefixLength = 12;

bool startsWith(const char* name, std::int32_t length, const char* prefix, std::int32_t prefixLength) {
  return length >= prefixLength && std::memcmp(name, prefix, static_cast<std::size_t>(prefixLength)) == 0;
}

// True when text is a decimal number (sign allowed) greater than 0.
bool isPositiveNumber(const char* text, std::int32_t length) {
  std::int32_t status = kJadOk;
  std::int32_t number = omJad_parseInt(text, length, &status);
  return status == kJadOk && number > 0;
}

bool isForbiddenNameByte(std::uint8_t b) {
  // Zero is caught here, before strchr, which would otherwise find it as the string's terminator.
  // Bytes from 0x80 up are allowed in names.
  if (b <= 0x20 || b == 0x7F) return true;
  return std::strchr("\"'(),/;<=>?@[]{}", b) != nullptr;
}

bool isLineEnd(std::uint8_t b) { return b == kCr || b == kLf; }

// Owns the nodes until release hands them over. No destructor frees them, so a run must end in
// release or discard.
class AttributeListBuilder {
 public:
  explicit AttributeListBuilder(ArchiveContext* context) : context_(context) {}

  // Splits at the first colon, so later ones belong to the value. "MIDlet-Name: A:B" has 16 bytes:
  // the name takes 11, the value part 16 - 11 - 1 = 4, and trimming leaves "A:B". A blank before
  // the colon is a syntax error, as names cannot contain one.
  std::int32_t addLine(char* line, std::int32_t length) {
    char* colon = static_cast<char*>(std::memchr(line, ':', static_cast<std::size_t>(length)));
    if (colon == nullptr || colon == line) return kJadSyntaxError;
    std::int32_t nameLength = static_cast<std::int32_t>(colon - line);
    for (std::int32_t i = 0; i < nameLength; ++i) {
      if (isForbiddenNameByte(static_cast<std::uint8_t>(line[i]))) return kJadSyntaxError;
    }
    std::int32_t valueLength = 0;
    const char* value = omJad_trim(colon + 1, length - nameLength - 1, &valueLength, nullptr);
    return addAttribute(line, nameLength, value, valueLength);
  }

  AttributeNode* release() {
    AttributeNode* list = head_;
    head_ = tail_ = nullptr;
    return list;
  }

  void discard() { omArchive_freeAttributeList(context_, release()); }

 private:
  // A repeated name changes only the value; the id depends on the name and stays right. A node is
  // linked only after its allocation succeeded, so the list can still be freed after a failure.
  std::int32_t addAttribute(const char* name, std::int32_t nameLength, const char* value, std::int32_t valueLength) {
    if (AttributeNode* existing = omArchive_findAttribute(head_, name, nameLength)) {
      existing->value = value;
      existing->valueLength = valueLength;
      return kJadOk;
    }
    auto* node = static_cast<AttributeNode*>(omArchive_alloc(context_, sizeof(AttributeNode)));
    if (node == nullptr) return kJadNoMemory;
    *node = AttributeNode{name, value, nullptr, nameLength, valueLength, omArchive_attributeIdOf(name, nameLength)};
    (tail_ != nullptr ? tail_->next : head_) = node;
    tail_ = node;
    return kJadOk;
  }

  ArchiveContext* context_;
  // Both are null for an empty list, otherwise the first and last node.
  AttributeNode* head_ = nullptr;
  AttributeNode* tail_ = nullptr;
};

// Rewrites the text in place into logical lines (continuations joined, line ends
// removed) and hands each finished line to the builder. The write position never
// passes the read position, so finished lines stay intact.
class LineNormaliser {
 public:
  LineNormaliser(std::uint8_t* text, std::int32_t start, std::int32_t end, bool manifest)
      : text_(text), read_(start), write_(start), lineStart_(start), end_(end), manifest_(manifest) {}

  std::int32_t run(AttributeListBuilder& builder) {
    while (read_ < end_) {
      std::uint8_t b = text_[read_];
      std::int32_t status = isLineEnd(b) ? lineEnd(builder) : character();
      if (status != kJadOk) return status;
    }
    // The last line may lack a line end and is handed over here. For empty text this does nothing
    // and the status is 0.
    return finishLine(builder);
  }

 private:
  // CR LF counts as one break of 2 bytes; a lone CR or LF is 1.
  std::int32_t lineBreakLength(std::int32_t at) const {
    return (text_[at] == kCr && at + 1 < end_ && text_[at + 1] == kLf) ? 2 : 1;
  }

  std::int32_t lineEnd(AttributeListBuilder& builder) {
    if (!manifest_ && text_[read_] == kCr && read_ + 1 < end_) {
      std::uint8_t following = text_[read_ + 1];
      if (following < 0x80 && !isLineEnd(following)) return kJadSyntaxError;  // bare CR
    }
    std::int32_t after = read_ + lineBreakLength(read_);
    // Only a line that already has content can be continued, and only the one leading space is
    // dropped: "Ga", a break and " me" give "Game". Descriptors have no continuations, so a line
    // starting with a space fails there in addLine.
    if (manifest_ && write_ > lineStart_ && after < end_ && text_[after] == ' ') {
      read_ = after + 1;  // continuation: the line goes on
      return kJadOk;
    }
    read_ = after;
    return finishLine(builder);
  }

  std::int32_t finishLine(AttributeListBuilder& builder) {
    std::int32_t status = kJadOk;
    // Blank lines have nothing written and are skipped.
    if (write_ > lineStart_) {
      status = builder.addLine(reinterpret_cast<char*>(text_ + lineStart_), write_ - lineStart_);
    }
    // The next line starts right behind this one, because nodes point into the finished bytes. "A:
    // 1", a break and "B: 2" end up as "A: 1B: 2", told apart only by the stored lengths.
    lineStart_ = write_;
    return status;
  }

  std::int32_t character() {
    std::uint8_t b = text_[read_];
    if ((b < 0x20 && b != '\t') || b == 0x7F) return kJadSyntaxError;
    if (b < 0x80) {
      text_[write_++] = text_[read_++];
      return kJadOk;
    }
    // Lead bytes 0xC0 to 0xDF take one trailing byte and 0xE0 to 0xEF two. A stray trailing byte
    // or the lead of a four-byte character is a syntax error.
    std::int32_t trailing = (b >= 0xC0 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : -1;
    if (trailing < 0) return kJadSyntaxError;
    text_[write_++] = text_[read_++];
    for (std::int32_t i = 0; i < trailing; ++i) {
      if (manifest_) skipBreakInsideCharacter();
      if (read_ >= end_) return kJadSyntaxError;
      std::uint8_t c = text_[read_];
      if (c < 0x80 || c > 0xBF) return kJadSyntaxError;
      text_[write_++] = text_[read_++];
    }
    return kJadOk;
  }

  // Manifest writers wrap at 72 bytes even inside a character.
  void skipBreakInsideCharacter() {
    if (read_ >= end_ || !isLineEnd(text_[read_])) return;
    read_ += lineBreakLength(read_);
    // The bytes E2 82, CR LF, a space and AC become E2 82 AC: six read, three written.
    if (read_ < end_ && text_[read_] == ' ') ++read_;
  }

  std::uint8_t* text_;
  // These keep lineStart_ <= write_ <= read_ <= end_, with end_ exclusive.
  std::int32_t read_;
  std::int32_t write_;
  std::int32_t lineStart_;
  std::int32_t end_;
  bool manifest_;
};

}  // namespace

std::int32_t omArchive_attributeIdOf(const char* name, std::int32_t length) {
  if (name == nullptr || length <= 0) return kAttrUnknown;
  for (const TableEntry& entry : kAttributeTable) {
    if (omArchive_equalsCounted(name, length, entry.name, entry.length)) return entry.id;
  }
  // Tested before the shorter prefix, which "MIDlet-Push-1" also starts with; there the rest,
  // "Push-1", is no number and the id would be unknown. "MIDlet-3" passes on to the test below.
  if (length > kPushPrefixLength && startsWith(name, length, kPushPrefix, kPushPrefixLength)) {
    return isPositiveNumber(name + kPushPrefixLength, length - kPushPrefixLength) ? kAttrPushEntry : kAttrUnknown;
  }
  if (startsWith(name, length, kMidletPrefix, kMidletPrefixLength) &&
      isPositiveNumber(name + kMidletPrefixLength, length - kMidletPrefixLength)) {
    return kAttrMidletEntry;
  }
  return kAttrUnknown;
}

AttributeNode* omArchive_parseAttributes(ArchiveContext* context, std::uint8_t* text, std::int32_t length,
                                         std::int32_t mode, std::int32_t* status) {
  if (context == nullptr || text == nullptr || length < 0) {
    omArchive_setStatus(status, kJadBadArgument);
    return nullptr;
  }
  // Skips a UTF-8 byte order mark. It would pass as a valid character and become part of the first
  // name, which would then match no table entry.
  std::int32_t start = (length >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) ? 3 : 0;
  AttributeListBuilder builder(context);
  LineNormaliser normaliser(text, start, length, mode == kParseManifest);
  std::int32_t result = normaliser.run(builder);
  omArchive_setStatus(status, result);
  if (result != kJadOk) {
    builder.discard();
    return nullptr;
  }
  return builder.release();
}

void omArchive_freeAttributeList(ArchiveContext* context, AttributeNode* list) {
  while (list != nullptr) {
    // Read before the free, since the node is gone afterwards. The text that the nodes point into
    // is not freed here.
    AttributeNode* next = list->next;
    omArchive_free(context, list);
    list = next;
  }
}

AttributeNode* omArchive_findAttribute(AttributeNode* list, const char* name, std::int32_t nameLength) {
  for (; list != nullptr; list = list->next) {
    if (omArchive_equalsCounted(list->name, list->nameLength, name, nameLength)) return list;
  }
  return nullptr;
}

// Numbered entries share one id, as do unknown names, so this gives only the first of them in list
// order.
AttributeNode* omArchive_findAttributeById(AttributeNode* list, std::int32_t id) {
  for (; list != nullptr; list = list->next) {
    if (list->id == id) return list;
  }
  return nullptr;
}

bool omArchive_equalsCounted(const char* a, std::int32_t aLength, const char* b, std::int32_t bLength) {
  // Two empty strings are equal even when a pointer is null; a negative length equals nothing.
  if (aLength != bLength || aLength < 0) return false;
  return aLength == 0 || (a != nullptr && b != nullptr && std::memcmp(a, b, static_cast<std::size_t>(aLength)) == 0);
}

}  // namespace quor
