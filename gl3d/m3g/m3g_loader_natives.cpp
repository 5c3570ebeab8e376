// Natives of Loader: the engine loader fed one object chunk at a time, the roots it
// hands out, the Adler-32 of a section and the inflation of a compressed section.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gl3d/m3g/m3g_host_allocator.h"
#include "gl3d/m3g/m3g_natives.h"
#include "interp/charset/work_buffer.h"

using quor::M3gErrors;
using quor::M3gNativeCall;
using quor::OmHandle;
using namespace quor;

namespace quor {

// destinationLength goes both ways: the room in destination on entry, and the bytes produced on
// success. inflateAll leaves it unchanged on failure.
struct M3gInflater {
  std::int32_t (*inflate)(std::uint8_t* destination, std::int32_t* destinationLength, const std::uint8_t* source,
                          std::int32_t sourceLength);
};

namespace {

constexpr std::int32_t kZStreamTag = 317;

// 0, or 1 for a memory error, 2 when the output did not fit or the input ended early,
// 3 for corrupt data.
std::int32_t inflateAll(std::uint8_t* destination, std::int32_t* destinationLength, const std::uint8_t* source,
                        std::int32_t sourceLength) {
  // The block comes zero-filled, which inflateInit relies on: null zalloc and zfree make zlib use
  // its default allocator. While it lives, the stream record counts in m3gHostBytesInUse.
  auto* stream = static_cast<z_stream*>(m3gHostAlloc(kZStreamTag, sizeof(z_stream)));
  if (!stream) return 1;
  stream->next_in = const_cast<Bytef*>(source);
  stream->avail_in = static_cast<uInt>(sourceLength);
  stream->next_out = destination;
  stream->avail_out = static_cast<uInt>(*destinationLength);
  std::int32_t result = 0;
  if (inflateInit(stream) != Z_OK) {
    result = 1;
  } else {
    // Input and output are complete, so one Z_FINISH call has to reach the end of the stream.
    // Codes other than the three tested here, such as Z_BUF_ERROR, become 2.
    const int z = ::inflate(stream, Z_FINISH);
    if (z == Z_STREAM_END) *destinationLength = static_cast<std::int32_t>(stream->total_out);
    else result = z == Z_DATA_ERROR ? 3 : z == Z_MEM_ERROR ? 1 : 2;
    inflateEnd(stream);
  }
  m3gHostFree(stream);
  return result;
}

const M3gInflater kInflater{inflateAll};

}  // namespace

// The inflated length of a section: the expected length when it inflates to exactly
// that, else 0.
std::int32_t m3gInflateSection(std::uint8_t* destination, std::int32_t expected, const std::uint8_t* source,
                               std::int32_t sourceLength) {
  auto* holder = static_cast<const M3gInflater**>(allocWorkBuffer(sizeof(M3gInflater*)));
  if (!holder) return 0;
  *holder = &kInflater;
  std::int32_t produced = expected;
  const std::int32_t error = (*holder)->inflate(destination, &produced, source, sourceLength);
  freeWorkBuffer(holder);
  // An early end of the stream is no error to inflateAll, so the length is compared too: 900 bytes
  // where 1000 were expected give 0.
  return error == 0 && produced == expected ? produced : 0;
}

// Reducing at each step keeps both sums below 65521, so the two halves fit 32 bits. The bytes 1, 2
// take a to 2 then 4 and b to 2 then 6, giving 6 * 65536 + 4 = 393220; empty input gives 1.
std::uint32_t m3gAdler32(const std::uint8_t* data, std::int32_t length) {
  std::uint32_t a = 1, b = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b * 65536 + a;
}

}  // namespace quor

namespace {

// Shifting makes the byte order the same on every host: 0x01020304 is stored as 04 03 02 01.
void putLittleEndian(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

namespace {

// Copies an engine list of peers into a Java int array: a 0 peer ends the copy; -2 when
// the list is longer than the array, else the number copied. The list is freed.
std::int32_t copyPeers(OmHandle array, std::int32_t length, M3gHandle* list, std::int32_t count) {
  // The list 5, 0, 7 copied into an array of four writes one element and returns 1. A list of
  // three with an array of two still writes two elements before the result becomes -2.
  std::int32_t copied = 0;
  while (copied < count && copied < length && list[copied] != 0) {
    omHandleIF_setIntArrayElement(array, copied, static_cast<std::int32_t>(list[copied]));
    ++copied;
  }
  // The list is freed whatever the outcome, so a caller must not touch it after this call.
  m3gHostFree(list);
  return count > length ? -2 : copied;
}

// An int array of peers lent to the engine; a 0 element makes the list unusable (-1).
const M3gHandle* lendPeers(M3gNativeCall& c, OmHandle array, std::int32_t length, std::int32_t* result) {
  *result = 0;
  // No array gives null with result 0, while an unusable list gives null with -1. Callers
  // therefore have to test the result and not just the pointer.
  if (length < 0) return nullptr;
  auto* b = static_cast<M3gHandle*>(c.lend(array, length * 4));
  if (!b) {
    c.raiseOutOfMemory();
    *result = -1;
    return nullptr;
  }
  // A 0 element gives -1 without raising; only a failed lend raises out of memory.
  for (std::int32_t i = 0; i < length; ++i)
    if (b[i] == 0) *result = -1;
  return *result == 0 ? b : nullptr;
}

}  // namespace

M3G_NATIVE(Loader, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateLoader());
}

M3G_DISPOSERS(Loader, m3gDestroy)

M3G_VOID_ON_SELF(Loader, NTVsetFileType, m3gLoaderSetFileType(s, c.intParam(1)))
M3G_VOID_ON_SELF(Loader, NTVsetExtRefObj, m3gLoaderAddExternal(s, static_cast<M3gHandle>(c.intParam(1))))

M3G_NATIVE(Loader, NTVparseObjChunk) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  if (!s) return c.returnInt(0);
  std::int32_t length = 0;
  OmHandle chunk = c.arrayParam(1, &length);
  const std::int32_t trailer = c.intParam(2);
  // A missing chunk is treated as empty, so the engine is still fed the four trailer bytes.
  if (length < 0) length = 0;
  // The int parameter follows the chunk as four little-endian bytes in one buffer: a chunk of 100
  // bytes is fed as 104.
  auto* b = static_cast<std::uint8_t*>(c.buffer(length + 4));
  if (!b) {
    c.raiseOutOfMemory();
    return c.returnInt(-1);
  }
  omHandleIF_getRawArrayRegion(chunk, 0, length, b);
  putLittleEndian(b + length, static_cast<std::uint32_t>(trailer));
  // Success returns the loader's object count. A refused chunk returns -1 after the loader's own
  // error is handed to raise.
  if (m3gLoaderFeed(s, b, length + 4)) return c.returnInt(m3gLoaderObjectCount(s));
  c.raise(m3gLoaderError(s), M3gErrors::kMapped);
  c.returnInt(-1);
}

M3G_NATIVE(Loader, NTVgetRootObjs) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  if (!s) return c.returnInt(0);
  std::int32_t length = 0;
  OmHandle roots = c.arrayParam(1, &length);
  std::int32_t count = 0;
  M3gHandle* list = m3gLoaderRoots(s, &count);
  // The engine has already handed over a list by now, so it must be freed even when there is no
  // Java array to fill. On the normal path copyPeers does that.
  if (length < 0) {
    m3gHostFree(list);
    return c.returnInt(0);
  }
  if (!list) {
    c.raise(m3gLoaderError(s), M3gErrors::kMapped);
    return c.returnInt(0);
  }
  c.returnInt(copyPeers(roots, length, list, count));
}

M3G_NATIVE(Loader, NTVgetRoots) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  if (!s) return c.returnInt(0);
  std::int32_t objectCount = 0, rootsLength = 0, result = 0;
  OmHandle objects = c.arrayParam(1, &objectCount);
  OmHandle roots = c.arrayParam(2, &rootsLength);
  const M3gHandle* list = lendPeers(c, objects, objectCount, &result);
  // Ends with -1 for an unusable list and 0 for no array, before the engine has made a list that
  // would need freeing.
  if (result != 0 || !list) return c.returnInt(result);
  std::int32_t count = 0;
  M3gHandle* found = m3gRootsAmong(s, list, objectCount, &count);
  if (rootsLength < 0) {
    m3gHostFree(found);
    return c.returnInt(0);
  }
  if (!found) {
    c.raise(m3gLoaderError(s), M3gErrors::kMapped);
    return c.returnInt(0);
  }
  c.returnInt(copyPeers(roots, rootsLength, found, count));
}

// Adds the trailer as NTVparseObjChunk does, but also lends external peers to the engine and
// copies the peers it returns into the third parameter. The result is the number copied, -2 when
// that array is too short, or -1 on failure.
M3G_NATIVE(Loader, NTVparseSection) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  if (!s) return c.returnInt(0);
  std::int32_t length = 0, externalCount = 0, createdLength = 0, result = 0;
  OmHandle data = c.arrayParam(1, &length);
  OmHandle externals = c.arrayParam(2, &externalCount);
  OmHandle created = c.arrayParam(3, &createdLength);
  const std::int32_t trailer = c.intParam(4);
  if (length < 0) length = 0;
  auto* b = static_cast<std::uint8_t*>(c.buffer(length + 4));
  if (!b) {
    c.raiseOutOfMemory();
    return c.returnInt(-1);
  }
  omHandleIF_getRawArrayRegion(data, 0, length, b);
  putLittleEndian(b + length, static_cast<std::uint32_t>(trailer));
  const M3gHandle* list = lendPeers(c, externals, externalCount, &result);
  // Only a nonzero result stops here: without an externals array the list is null and the result
  // 0, and the parse goes on with a count of 0 instead of the negative length.
  if (result != 0) return c.returnInt(result);
  std::int32_t count = 0;
  M3gHandle* all = m3gLoaderParseSection(s, b, length + 4, list, list ? externalCount : 0, &count);
  // Unlike in NTVparseObjChunk, nothing is raised for a failed parse; Java sees only the -1.
  if (!all) return c.returnInt(-1);
  if (createdLength < 0) {
    m3gHostFree(all);
    return c.returnInt(0);
  }
  c.returnInt(copyPeers(created, createdLength, all, count));
}

M3G_NATIVE(Loader, NTVgetChecksum) {
  M3gNativeCall c;
  const std::int32_t compression = c.intParam(1);
  std::int32_t length = 0;
  OmHandle data = c.arrayParam(2, &length);
  const std::int32_t total = c.intParam(3), uncompressed = c.intParam(4);
  if (length < 0) return c.returnInt(0);
  // The sum covers nine header bytes before the data, so they are rebuilt in front of it: the
  // compression flag at 0, the total at 1 to 4, the uncompressed length at 5 to 8, the data from
  // 9. A flag of 1 and a total of 20 start the buffer with 01 14 00 00 00.
  auto* b = static_cast<std::uint8_t*>(c.buffer(length + 9));
  if (!b) {
    c.raiseOutOfMemory();
    return c.returnInt(0);
  }
  b[0] = compression != 0 ? 1 : 0;
  putLittleEndian(b + 1, static_cast<std::uint32_t>(total));
  putLittleEndian(b + 5, static_cast<std::uint32_t>(uncompressed));
  omHandleIF_getRawArrayRegion(data, 0, length, b + 9);
  // Java receives the same 32 bits as a signed int, so a sum of 0x80000000 or more shows as
  // negative.
  c.returnInt(static_cast<std::int32_t>(quor::m3gAdler32(b, length + 9)));
}

// NTVbytesInUse() -> the bytes the engine and the natives hold outside the Java heap,
// at most the largest int.
M3G_NATIVE(Loader, NTVbytesInUse) {
  M3gNativeCall c;
  // The limit is applied before the cast, as a total of 2147483648 would otherwise turn negative.
  c.returnInt(static_cast<std::int32_t>(std::min<std::int64_t>(quor::m3gHostBytesInUse(), INT32_MAX)));
}

M3G_NATIVE(Loader, NTVdecomp) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  if (!s) return c.returnInt(0);
  std::int32_t sourceLength = 0, destinationLength = 0;
  OmHandle source = c.arrayParam(1, &sourceLength);
  OmHandle destination = c.arrayParam(2, &destinationLength);
  if (sourceLength < 0 || destinationLength < 0) return c.returnInt(-1);
  auto* in = static_cast<std::uint8_t*>(c.lend(source, sourceLength));
  // Inflation goes into a separate buffer, and only a complete result is copied back, so a corrupt
  // or short section leaves the Java array as it was.
  auto* out = in ? static_cast<std::uint8_t*>(c.buffer(destinationLength)) : nullptr;
  if (!in || !out) {
    c.raiseOutOfMemory();
    return c.returnInt(-1);
  }
  const std::int32_t produced = quor::m3gInflateSection(out, destinationLength, in, sourceLength);
  // The destination's length is the expected size: a section that inflates to fewer or more bytes
  // gives -1, without an exception.
  if (produced != destinationLength) return c.returnInt(-1);
  c.copyBack(destination, out, destinationLength);
  c.returnInt(0);
}
