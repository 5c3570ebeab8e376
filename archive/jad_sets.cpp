// Attribute sets: contexts, opening descriptors and manifests (and why one cannot be
// opened), merging, lookups.
#include <cstring>
#include <vector>

#include "archive/jad_attributes.h"

namespace quor {

namespace {

bool isValidSet(const AttributeSet* set) { return set != nullptr && set->tag == kAttributeSetTag; }

// Pairs the null result with its status so that an error path is a single return; callers name T
// because the arguments do not reveal it.
template <typename T>
T* fail(std::int32_t* status, std::int32_t code) {
  omArchive_setStatus(status, code);
  return nullptr;
}

// Parses a text block that the new set then owns; the block is freed on failure.
AttributeSet* makeParsedSet(ArchiveContext* context, std::uint8_t* text, std::int32_t length, std::int32_t mode,
                            std::int32_t* status) {
  std::int32_t parseStatus = kJadOk;
  AttributeNode* nodes = omArchive_parseAttributes(context, text, length, mode, &parseStatus);
  if (parseStatus != kJadOk) {
    omArchive_free(context, text);
    return fail<AttributeSet>(status, parseStatus);
  }
  auto* set = static_cast<AttributeSet*>(omArchive_alloc(context, sizeof(AttributeSet)));
  if (set == nullptr) {
    // Neither the node list nor the text has a set to own it yet, so both must go back to the
    // context here.
    omArchive_freeAttributeList(context, nodes);
    omArchive_free(context, text);
    return fail<AttributeSet>(status, kJadNoMemory);
  }
  *set = AttributeSet{kAttributeSetTag, text, nodes};
  omArchive_setStatus(status, kJadOk);
  return set;
}

// Appends a copy of a node, or overwrites the node of the same name.
bool mergeNode(ArchiveContext* context, AttributeNode*& head, AttributeNode*& tail, const AttributeNode* source) {
  // Overwriting keeps existing->next, so the node holds its place and nothing after it is lost.
  // Merging B=3, C=4 into A=1, B=2 gives A=1, B=3, C=4.
  if (AttributeNode* existing = omArchive_findAttribute(head, source->name, source->nameLength)) {
    *existing = AttributeNode{source->name, source->value, existing->next, source->nameLength, source->valueLength,
                              source->id};
    return true;
  }
  // Only the node is new: name and value are copied as pointers and go on referring to the
  // source's characters.
  auto* node = static_cast<AttributeNode*>(omArchive_alloc(context, sizeof(AttributeNode)));
  if (node == nullptr) return false;
  *node = AttributeNode{source->name, source->value, nullptr, source->nameLength, source->valueLength, source->id};
  (tail != nullptr ? tail->next : head) = node;
  // The tail is null just while the list is empty, and then the new node becomes the head.
  tail = node;
  return true;
}

// Turns a lookup result into pointer, length and status. Length -1 keeps an absent attribute apart
// from one with an empty value, whose length is 0.
const char* valueOf(const AttributeNode* node, std::int32_t* valueLength, std::int32_t* status) {
  if (node == nullptr) {
    omArchive_setStatus(valueLength, -1);
    return fail<const char>(status, kJadAttributeAbsent);
  }
  omArchive_setStatus(valueLength, node->valueLength);
  omArchive_setStatus(status, kJadOk);
  return node->value;
}

}  // namespace

ArchiveContext* omJad_createContext(std::int32_t blockSize, void* block, std::int32_t* status) {
  return omArchive_createOnHeap(blockSize, block, status);
}

std::int32_t omJad_destroyContext(ArchiveContext* context) {
  if (context == nullptr) return kJadBadArgument;
  omArchive_destroyContext(context);
  return kJadOk;
}

AttributeSet* omJad_openDescriptor(ArchiveContext* context, std::int32_t length, const void* text,
                                   ArchiveReadCallback read, std::int32_t* status) {
  // Either a text or a callback will do; the text wins when both are given.
  if (context == nullptr || length < 1 || (text == nullptr && read == nullptr)) {
    return fail<AttributeSet>(status, kJadBadArgument);
  }
  // The set needs its own copy because closing it frees the text, and the caller's buffer need not
  // outlive this call.
  auto* copy = static_cast<std::uint8_t*>(omArchive_alloc(context, length));
  if (copy == nullptr) return fail<AttributeSet>(status, kJadNoMemory);
  if (text != nullptr) {
    std::memcpy(copy, text, static_cast<std::size_t>(length));
  } else if (!omArchive_readFully(read, copy, 0, length)) {
    omArchive_free(context, copy);
    return fail<AttributeSet>(status, kJadReadFailure);
  }
  return makeParsedSet(context, copy, length, kParseDescriptor, status);
}

namespace {

// The status of opening the first length bytes of a descriptor text.
std::int32_t openStatus(ArchiveContext* context, const char* text, std::int32_t length) {
  std::int32_t status = kJadOk;
  // The set is wanted only for its status and is closed at once, so repeated probes do not pile up
  // in the context.
  if (AttributeSet* set = omJad_openDescriptor(context, length, text, nullptr, &status)) omJad_closeAttributes(context, set);
  return status;
}

}  // namespace

std::string omJad_describeUnreadableDescriptor(ArchiveContext* context, const char* text, std::int32_t length) {
  if (text == nullptr || length < 1) return "The descriptor is empty.";
  std::int32_t whole = openStatus(context, text, length);
  if (whole == kJadNoMemory)
    return "The descriptor has " + std::to_string(length) + " bytes, more than the installer's work area holds.";
  // An empty result covers both a descriptor that opens and a failure that cannot be pinned to a
  // line.
  if (whole != kJadSyntaxError) return std::string();
  // Lines are parsed one after another, so a first part of the text fails exactly when one
  // of its lines does: halving finds the first line that fails.
  std::vector<std::int32_t> lineEnds;
  for (std::int32_t i = 0; i < length; ++i)
    if (text[i] == '\n') lineEnds.push_back(i + 1);
  // A last line without a newline still counts: "a\nb" gives the ends 2 and 3. A text that ends in
  // a newline gets no extra empty line.
  if (lineEnds.empty() || lineEnds.back() != length) lineEnds.push_back(length);
  // The whole text is known to fail, so bad starts at the full line count. Zero lines count as
  // good without being tried.
  std::size_t good = 0, bad = lineEnds.size();  // the first `good` lines open; the first `bad` do not
  while (bad - good > 1) {
    std::size_t middle = good + (bad - good) / 2;
    (openStatus(context, text, lineEnds[middle - 1]) == kJadOk ? good : bad) = middle;
  }
  // The end of the last good line is where the failing line starts. Its line break is then cut so
  // that it does not show up as an escape in the quoted text.
  std::int32_t start = good == 0 ? 0 : lineEnds[good - 1], end = lineEnds[bad - 1];
  while (end > start && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  return "Line " + std::to_string(bad) + " is no \"Name: value\" line of UTF-8 text: " +
         omJad_quoted(text + start, end - start) + ".";
}

AttributeSet* omJad_openManifest(ArchiveContext* context, ArchiveHandle* archive, std::int32_t* status) {
  if (context == nullptr || archive == nullptr) return fail<AttributeSet>(status, kJadBadArgument);
  std::int32_t length = -1;
  std::uint8_t* text = omArchive_readManifest(context, archive, &length);
  if (text == nullptr) return fail<AttributeSet>(status, kJadReadFailure);
  // makeParsedSet takes over the manifest text, so it must not be freed here, even on failure.
  return makeParsedSet(context, text, length, kParseManifest, status);
}

std::int32_t omJad_closeAttributes(ArchiveContext* context, AttributeSet* set) {
  if (context == nullptr || !isValidSet(set)) return kJadBadArgument;
  // The nodes and the text are reached through the set, so they go before it.
  omArchive_freeAttributeList(context, set->nodes);
  omArchive_free(context, set->text);
  set->tag = 0;  // a stale handle is refused from now on
  omArchive_free(context, set);
  return kJadOk;
}

// The merged set owns its nodes but no text, so both source sets must stay open as long as its
// names and values are used.
AttributeSet* omJad_mergeAttributes(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest,
                                    std::int32_t* status) {
  if (context == nullptr || !isValidSet(descriptor) || !isValidSet(manifest)) {
    return fail<AttributeSet>(status, kJadBadArgument);
  }
  AttributeNode* head = nullptr;
  AttributeNode* tail = nullptr;
  bool complete = true;
  // The manifest goes in first so that the descriptor, merged after it, replaces values of the
  // same name.
  for (const AttributeNode* node = manifest->nodes; complete && node != nullptr; node = node->next) {
    complete = mergeNode(context, head, tail, node);
  }
  for (const AttributeNode* node = descriptor->nodes; complete && node != nullptr; node = node->next) {
    complete = mergeNode(context, head, tail, node);
  }
  // A failed node copy and a failed allocation both leave set null, so one branch cleans up for
  // both.
  auto* set = complete ? static_cast<AttributeSet*>(omArchive_alloc(context, sizeof(AttributeSet))) : nullptr;
  if (set == nullptr) {
    omArchive_freeAttributeList(context, head);
    return fail<AttributeSet>(status, kJadNoMemory);
  }
  *set = AttributeSet{kAttributeSetTag, nullptr, head};
  omArchive_setStatus(status, kJadOk);
  return set;
}

const char* omJad_getAttributeById(ArchiveContext* context, AttributeSet* set, std::int32_t id,
                                   std::int32_t* valueLength, std::int32_t* status) {
  // Set before the checks so that the early returns report -1 too.
  omArchive_setStatus(valueLength, -1);
  if (context == nullptr || !isValidSet(set)) return fail<const char>(status, kJadBadArgument);
  if (id < 0 || id >= kAttributeTableSize) return fail<const char>(status, kJadOutOfRange);
  return valueOf(omArchive_findAttributeById(set->nodes, id), valueLength, status);
}

const char* omJad_getAttribute(ArchiveContext* context, AttributeSet* set, const char* name, std::int32_t nameLength,
                               std::int32_t* valueLength, std::int32_t* status) {
  omArchive_setStatus(valueLength, -1);
  if (context == nullptr || !isValidSet(set) || name == nullptr || nameLength < 1) {
    return fail<const char>(status, kJadBadArgument);
  }
  return valueOf(omArchive_findAttribute(set->nodes, name, nameLength), valueLength, status);
}

std::int32_t omJad_getVersion(ArchiveContext* context, AttributeSet* set, std::int32_t* major, std::int32_t* minor,
                              std::int32_t* micro) {
  std::int32_t status = kJadOk;
  std::int32_t length = 0;
  const char* version = omJad_getAttributeById(context, set, kAttrVersion, &length, &status);
  // When the lookup fails, its status is the result and the three outputs stay unwritten.
  if (version == nullptr) return status;
  return omJad_parseVersion(version, length, major, minor, micro);
}

}  // namespace quor
