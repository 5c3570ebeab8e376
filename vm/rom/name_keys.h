// The key scheme of the VM's names: hashing, key assignment, field type keys and the
// compressed method signature. Pure functions over bytes, used alike by the VM's
// run-time tables and by the romizer that builds the ROM image, so that ROM and
// run-time entries follow exactly the same rules.
#pragma once

#include <cstdint>
#include <string_view>

namespace quor {

// h = h * 37 + (signed) byte, 32-bit wrap-around.
std::int32_t nameHash(const char* bytes, std::uint32_t length);

// Hash of a class: hash(base) + 3 * hash(package) + 37, or hash(base) + 37 without a package.
std::int32_t classHash(const char* package, std::uint32_t packageLength, bool hasPackage, const char* base,
                       std::uint32_t baseLength);

inline std::uint32_t bucketOf(std::int32_t hash, std::uint32_t bucketCount) {
  return static_cast<std::uint32_t>(hash) % bucketCount;
}

// Name keys: first key of a bucket is bucket + bucketCount, each later one the head's key
// + bucketCount. A result above 0xFFFF means the bucket is full.
inline std::uint32_t nextNameKey(bool bucketEmpty, std::uint32_t headKey, std::uint32_t bucket,
                                 std::uint32_t bucketCount) {
  return bucketEmpty ? bucket + bucketCount : headKey + bucketCount;
}
constexpr std::uint32_t kMaxNameKey = 0xFFFF;

// Class keys: bucket + 256 first, then (newest non-array key, bits 0-12) + bucketCount.
// A result with bit 0x1000 set means the bucket is full.
inline std::uint32_t nextClassKey(bool haveNonArray, std::uint32_t newestNonArrayKey, std::uint32_t bucket,
                                  std::uint32_t bucketCount) {
  return haveNonArray ? (newestNonArrayKey & 0x1FFF) + bucketCount : bucket + 256;
}
constexpr std::uint32_t kClassKeyForbiddenBit = 0x1000;
constexpr std::uint32_t kMaxClassKey = 0x0FFF;

inline std::uint32_t classKeyBucket(std::uint32_t key, std::uint32_t bucketCount) {
  std::int32_t index = (static_cast<std::int32_t>(key & 0x1FFF) - 256) % static_cast<std::int32_t>(bucketCount);
  return static_cast<std::uint32_t>(index);
}

// Field type keys: below 256 a primitive letter; otherwise depth in bits 13-15 and a
// base in bits 0-12; depth 7 names a deeper array by its own class key.
constexpr std::uint32_t kArrayDepthShift = 13;
constexpr std::uint32_t kKeyBaseMask = 0x1FFF;
constexpr std::uint32_t kDeepArrayKey = 0xE000;
constexpr std::uint32_t kMaxShallowArrayDepth = 6;

// A key the class table holds directly (a class, or an array deeper than six).
inline bool isClassTableKey(std::uint32_t key) { return key < 0x2000 || key > 0xDFFF; }
inline std::uint32_t arrayDepthOfKey(std::uint32_t key) { return key >> kArrayDepthShift; }
inline std::uint32_t arrayTypeKey(std::uint32_t depth, std::uint32_t baseKey) {
  return (depth << kArrayDepthShift) | (baseKey & kKeyBaseMask);
}
bool isPrimitiveLetter(char c, bool allowVoid);

// Supplies class keys while descriptors are turned into keys.
class TypeKeyResolver {
 public:
  virtual ~TypeKeyResolver() = default;
  // Key of the class so named ("java/lang/String"), created if new.
  virtual std::uint32_t classKey(std::string_view className) = 0;
  // Key (0xE000 or above) of the array class with more than six dimensions so named.
  virtual std::uint32_t deepArrayKey(std::string_view arrayName) = 0;
};

// Parses one field type at the start of bytes. Returns the key, or -1 when malformed;
// consumed gets the bytes of the type.
std::int32_t parseFieldTypeKey(const char* bytes, std::uint32_t length, std::uint32_t* consumed,
                               TypeKeyResolver& resolver, bool allowVoid);

// Builds the compressed signature of a method descriptor into out. False when the
// descriptor is malformed or has bytes after the result type ("Bad method signature").
constexpr std::uint32_t kMaxCompressedSignature = 1 + 3 * 256;
bool compressMethodSignature(const char* descriptor, std::uint32_t length, TypeKeyResolver& resolver,
                             std::uint8_t* out, std::uint32_t capacity, std::uint32_t* outLength);

// Reads a compressed signature: keys gets the argument keys then the result key.
// Returns the number of keys (arguments + 1), or -1 when malformed or too many.
std::int32_t expandMethodSignature(const std::uint8_t* bytes, std::uint32_t length, std::uint16_t* keys,
                                   std::uint32_t maxKeys);

// Words a value of this field type key takes (0 for void).
std::uint32_t typeKeyWords(std::uint32_t key);
bool typeKeyIsReference(std::uint32_t key);

// Class-file name checks; kind 0 method name, 1 field name, 2 class name.
enum NameKind { NAME_METHOD = 0, NAME_FIELD = 1, NAME_CLASS = 2 };
bool isValidClassFileName(const char* name, int kind);

}  // namespace quor
