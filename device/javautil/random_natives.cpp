// Natives of java/util/Random: the platform's 48-bit linear congruential generator
// (multiplier 0x5DEECE66D, addend 11) over the receiver's long field seed.
#include "graphics/lcdui/lcdui_native_support.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/support/java_int.h"

using namespace quor;

namespace {

constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr std::uint64_t kMask = (std::uint64_t{1} << 48) - 1;

void storeSeed(JavaObject* random, std::uint64_t seed) {
  setLongFieldByName("seed", random, static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32));
}

std::int32_t next(JavaObject* random, int bits) {
  std::uint64_t seed = static_cast<std::uint64_t>(getLongFieldByName("seed", random));
  seed = (seed * kMultiplier + 11) & kMask;
  storeSeed(random, seed);
  // Java's shift takes the count's low six bits: a subclass may ask for any number of bits.
  return static_cast<std::int32_t>(seed >> (quor::javaIntSub(48, bits) & 63));
}

std::int32_t nextBelow(JavaObject* random, std::int32_t n) {
  if ((n & -n) == n) return static_cast<std::int32_t>((std::int64_t{n} * next(random, 31)) >> 31);
  std::int32_t bits, value;
  do {
    bits = next(random, 31);
    value = bits % n;
    // bits − value + n − 1 wraps below 0 in 32 bits for the biased top range.
  } while (static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) - static_cast<std::uint32_t>(value) +
                                      static_cast<std::uint32_t>(n - 1)) < 0);
  return value;
}

}  // namespace

extern "C" {

void Java_java_util_Random_nativeInit() {}

void Java_java_util_Random_setSeed() {
  storeSeed(lcdui::objectParameter(0), (static_cast<std::uint64_t>(nativeLongParameter(1)) ^ kMultiplier) & kMask);
}

void Java_java_util_Random_next() { pushIntResult(next(lcdui::objectParameter(0), nativeIntParameter(1))); }
void Java_java_util_Random_nextInt__() { pushIntResult(next(lcdui::objectParameter(0), 32)); }

void Java_java_util_Random_nextInt__I() {
  std::int32_t n = nativeIntParameter(1);
  // The desktop platform's message, so that programs see the same text.
  if (n < 1) return setPendingNativeException("java/lang/IllegalArgumentException", "bound must be positive");
  pushIntResult(nextBelow(lcdui::objectParameter(0), n));
}

void Java_java_util_Random_nextLong() {
  JavaObject* random = lcdui::objectParameter(0);
  std::int64_t high = next(random, 32);
  std::int64_t low = next(random, 32);
  pushLongResult(static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32) + low);
}

}  // extern "C"
