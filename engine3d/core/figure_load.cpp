// The Mbac figure loader. Every count, width and index of the file is checked
// before it is used: model files come from applications.
#include <cstring>

#include "backend.h"
#include "bit_reader.h"
#include "figure_internal.h"
#include "fixed_math.h"
#include "lumi3d/lumi3d_api.h"
#include "stream_reader.h"

using namespace l3d;

namespace {

// Turns an Mbac stream into a figure whose arrays share one allocated block. The header alone
// fixes all the array sizes, so the block is planned, allocated and zeroed before the body is
// read. The body then fills it in stream order: pattern groups, vertices, normals, polygons,
// bones. The order matters to the checks too, since polygon indices are tested against the
// header's vertex count and parent chains once all the bones are in. A failure in the body
// releases the whole figure, so no half-filled one remains.
const uint32_t kMaxVertices = 21845;
const uint32_t kMaxTextures = 16;
const uint32_t kMaxPatterns = 33;
const uint32_t kMaxColors = 256;
// Widths of bit-packed fields wider than a 32-bit word are malformed.
const uint32_t kMaxFieldWidth = 32;

struct Header {
  int32_t version;
  int32_t vertexFormat, normalFormat, polygonFormat, boneFormat;
  uint32_t numVertices, numBones;
  uint32_t count[4];  // indexed by FIGURE_* list
  uint32_t numTextures, numPatterns, numColors;
};

// The stream's failure state is tested after a run of reads, not after each one. The limits on the
// counts apply here, before planBlock turns them into sizes.
bool readHeader(StreamReader& in, Header& h) {
  if (in.u16() != 0x424D) return false;
  h.version = in.s16();
  if (in.failed() || h.version < 2 || h.version > 5) return false;
  if (h.version >= 4) {
    h.vertexFormat = in.s8();
    h.normalFormat = in.s8();
    h.polygonFormat = in.s8();
    h.boneFormat = in.s8();
  } else {
    // Versions 2 and 3 carry no format bytes: they mean plain 16-bit vertices, no normals, and the
    // first polygon and bone formats.
    h.vertexFormat = 1, h.normalFormat = 0, h.polygonFormat = 1, h.boneFormat = 1;
  }
  h.numVertices = in.u16();
  h.count[FIGURE_TEXTURED_TRIANGLES] = in.u16();
  h.count[FIGURE_TEXTURED_QUADS] = in.u16();
  h.numBones = in.u16();
  if (h.polygonFormat >= 3) {
    h.count[FIGURE_COLORED_TRIANGLES] = in.u16();
    h.count[FIGURE_COLORED_QUADS] = in.u16();
    h.numTextures = in.u16();
    h.numPatterns = in.u16();
    h.numColors = in.u16();
  } else {
    h.count[FIGURE_COLORED_TRIANGLES] = h.count[FIGURE_COLORED_QUADS] = 0;
    // Polygon formats below 3 have no coloured lists, and their textured polygons belong to one
    // texture and one pattern.
    h.numTextures = 1, h.numPatterns = 1, h.numColors = 0;
  }
  return !in.failed() && h.numVertices <= kMaxVertices && h.numTextures <= kMaxTextures &&
         h.numPatterns <= kMaxPatterns && h.numColors <= kMaxColors;
}

// A table holds the running end of each group after a leading 0. Lists 0 and 1 are grouped by
// pattern, the textured lists by pattern and texture: 3 patterns and 2 textures give 4 and 7
// entries.
uint32_t tableEntries(const Header& h, int list) {
  uint32_t n = list < 2 ? h.numPatterns + 1 : h.numPatterns * h.numTextures + 1;
  // Versions below 5 write entry 1 whatever the group count.
  return n < 2 ? 2 : n;
}

// Carves the one block of a figure into its arrays.
struct Layout {
  uint64_t size = 0;
  // Returns the offset of the piece and pads the running size, so that the next array starts
  // aligned. Sizes are 64-bit, so the products of file counts cannot wrap.
  uint64_t take(uint64_t bytes) {
    uint64_t at = size;
    size = align4(size + bytes);
    return at;
  }
};

// Byte offsets into the block. An absent normals or ramps array has offset 0, which is also where
// the vertices start, so presence must be decided from the header and the build traits.
struct Placement {
  uint64_t vertices, normals, colors, records[4], tables[4], bones, scratch, world, posture, ramps;
};

// A vertex takes three 16-bit coordinates (6 bytes), a normal three signed bytes, and a colour
// ramp 32 entries of 16 bits.
Placement planBlock(const Header& h, Layout& l) {
  Placement p{};
  p.vertices = l.take(uint64_t(h.numVertices) * 6);
  p.normals = h.normalFormat != 0 ? l.take(uint64_t(h.numVertices) * 3) : 0;
  p.colors = l.take(uint64_t(h.numColors) * 4);
  for (int i = 0; i < 4; ++i) p.records[i] = l.take(uint64_t(h.count[i]) * sizeof(FigurePolygon));
  for (int i = 0; i < 4; ++i) p.tables[i] = l.take(uint64_t(tableEntries(h, i)) * 4);
  p.bones = l.take(uint64_t(h.numBones) * sizeof(FigureBone));
  p.scratch = l.take(uint64_t(h.numBones) * 4);
  p.world = l.take(uint64_t(h.numBones) * sizeof(Atrans3i));
  p.posture = l.take(uint64_t(h.numBones) * sizeof(Atrans3i));
  if (backend::traits().figureColourRamps) p.ramps = l.take(uint64_t(h.numColors) * 32 * 2);
  return p;
}

// The back end is reset while the figure's fields are still intact, and the block pointer is saved
// before they are cleared. The allocator survives, so the figure can be loaded again.
void releaseFigure(Figure* f) {
  backend::figureReset(f);
  void* block = f->buffer;
  Lumi3DAllocator* a = f->allocator;
  std::memset(f, 0, sizeof *f);
  f->allocator = a;
  freeBlock(a, block);
}

// Group sizes become running totals, so group g covers records table[g] up to table[g + 1]. Sizes
// 2, 0, 3 give 0, 2, 2, 5; the first 0 comes from the zeroed block.
bool readPatternBlock(StreamReader& in, const Header& h, Figure* f) {
  uint32_t totals[4] = {};
  for (uint32_t g = 0; g < h.numPatterns; ++g) {
    for (int list = 0; list < 2; ++list) {
      totals[list] += in.u16();
      f->lists[list].patternTable[g + 1] = static_cast<int32_t>(totals[list]);
    }
    for (uint32_t t = 0; t < h.numTextures; ++t) {
      for (int list = 2; list < 4; ++list) {
        totals[list] += in.u16();
        // Textures vary fastest: with 2 textures, pattern 1 and texture 0 end at entry 3.
        f->lists[list].patternTable[g * h.numTextures + t + 1] = static_cast<int32_t>(totals[list]);
      }
    }
  }
  // Equal totals ensure that no group reaches past its list and that no record is left outside the
  // groups.
  for (int list = 0; list < 4; ++list)
    if (totals[list] != h.count[list]) return false;
  return true;
}

// Without a pattern block, the first group of a textured list spans all its records, while that of
// a coloured list is empty.
void defaultPatternTables(const Header& h, Figure* f) {
  for (int list = 0; list < 4; ++list)
    f->lists[list].patternTable[1] = list < 2 ? 0 : static_cast<int32_t>(h.count[list]);
}

bool readVertices(StreamReader& in, const Header& h, int16_t* v) {
  const uint32_t total = h.numVertices * 3;
  if (h.vertexFormat == 1) {
    for (uint32_t i = 0; i < total; ++i) v[i] = static_cast<int16_t>(in.s16());
    return !in.failed();
  }
  if (h.vertexFormat != 2) return false;
  // The reader fetches a byte only when it needs one, so the next section starts at the first byte
  // not yet touched; unused bits of the last byte are dropped.
  BitReader bits(in);
  static const uint32_t kWidths[4] = {8, 10, 13, 16};
  for (uint32_t done = 0; done < h.numVertices;) {
    // A run starts with a byte holding its length less one in the low six bits and a width
    // selector in the top two. 0x45 means 6 vertices with 10-bit coordinates.
    const uint32_t head = bits.bits(8);
    const uint32_t n = (head & 0x3F) + 1, width = kWidths[head >> 6];
    // Without the length test a run could write past the vertex array. A run has at least one
    // vertex, so the loop always advances.
    if (in.failed() || n > h.numVertices - done) return false;
    for (uint32_t i = 0; i < n * 3; ++i) v[done * 3 + i] = static_cast<int16_t>(bits.signedBits(width));
    done += n;
  }
  return !in.failed();
}

bool readNormals(StreamReader& in, const Header& h, int8_t* n) {
  if (h.normalFormat == 1) {
    // Rounds to the scale where 64 is a full axis: 4096 becomes (4096 + 32) >> 6 = 64.
    for (uint32_t i = 0; i < h.numVertices * 3; ++i) n[i] = static_cast<int8_t>(wadd(in.s16(), 32) >> 6);
    return !in.failed();
  }
  if (h.normalFormat != 2) return false;
  static const int8_t kAxes[6][3] = {{64, 0, 0}, {0, 64, 0}, {0, 0, 64}, {-64, 0, 0}, {0, -64, 0}, {0, 0, -64}};
  BitReader bits(in);
  for (uint32_t i = 0; i < h.numVertices; ++i) {
    int8_t* out = n + i * 3;
    const uint32_t a = bits.bits(7);
    // The 7-bit pattern 64 is an escape, not an x value. Three bits follow to pick an axis, with
    // no y or sign; codes 6 and 7 lie outside kAxes.
    if (a == 64) {
      const uint32_t axis = bits.bits(3);
      if (axis > 5) return false;
      std::memcpy(out, kAxes[axis], 3);
      continue;
    }
    const int32_t x = static_cast<int32_t>((a ^ 64u) - 64u);  // a sign-extended from 7 bits
    const int32_t y = bits.signedBits(7);
    const bool negative = bits.bits(1) != 0;
    // Only the sign of z is stored. Its size follows from a length of 64, whose square is 4096: x
    // = 0 and y = 0 give z = 64.
    int32_t z = static_cast<int32_t>(Util3D_iSqrt(static_cast<uint32_t>(4096 - x * x - y * y)));
    if (negative) z = -z;
    out[0] = static_cast<int8_t>(x), out[1] = static_cast<int8_t>(y), out[2] = static_cast<int8_t>(z);
  }
  return !in.failed();
}

// File attribute bits to PolygonFlags (bits 0..11), for formats 2 and 3.
uint32_t convertPackedAttribute(uint32_t a) {
  uint32_t w = a & 0x17;  // bits 0, 1, 2, 4
  // The remaining bits move: 0x61 becomes 0x0821, from 0x01 kept, 0x20 to 0x0800 and 0x40 to
  // 0x0020.
  if (a & 0x20) w |= 0x0800;
  if (a & 0x40) w |= 0x0020;
  if (a & 0x80) w |= 0x0040;
  // Bits 8 and 9 count only as a pair; either one alone passes the mask check and leaves no flag.
  if ((a & 0x300) == 0x300) w |= 0x0200;
  return w;
}

// Fills the record arrays that the figure's lists already point to. Plain and bit-packed formats
// consume the same stream, and the records have one layout whichever format they came from.
struct PolygonReader {
  StreamReader& in;
  const Header& h;
  Figure* f;

  FigurePolygon& slot(int list, uint32_t i) { return static_cast<FigurePolygon*>(f->lists[list].records)[i]; }
  bool indexOk(uint32_t index) const { return index < h.numVertices; }
  // The kind sits from bit 12 upwards, clear of the attribute bits that the callers combine with
  // it.
  uint16_t kindBits(int list) const {
    const bool quad = list == FIGURE_COLORED_QUADS || list == FIGURE_TEXTURED_QUADS;
    const uint32_t kind = list < 2 ? kKindFigureColoured : kKindTextured;
    return static_cast<uint16_t>((quad ? static_cast<uint32_t>(kFlagQuad) : 0u) | (kind << 12));
  }

  bool formatOne() {
    for (int list = FIGURE_TEXTURED_TRIANGLES; list <= FIGURE_TEXTURED_QUADS; ++list) {
      const bool quad = list == FIGURE_TEXTURED_QUADS;
      const int corners = quad ? 4 : 3;
      for (uint32_t i = 0; i < h.count[list]; ++i) {
        FigurePolygon& p = slot(list, i);
        const uint32_t a = in.u16();
        // Bit 0 must be set for a quad and clear for a triangle, so 7 is valid only for quads and
        // 6 only for triangles.
        if (quad ? ((a & ~7u) != 0 || (a & 1u) == 0) : (a & ~6u) != 0) return false;
        p.flags = static_cast<uint16_t>(kindBits(list) | ((a & 2) ? 1 : 0) | ((a & 4) ? 0x10 : 0));
        for (int c = 0; c < corners; ++c) {
          p.index[c] = static_cast<uint16_t>(in.u16());
          if (!indexOk(p.index[c])) return false;
        }
        for (int c = 0; c < corners * 2; ++c) p.bytes[c] = static_cast<uint8_t>(in.u8());
        if (in.failed()) return false;
      }
    }
    return true;
  }

  // The caller must have limited the widths to 32. A width of 0 consumes nothing and yields 0.
  bool packedTextured(BitReader& bits, uint32_t allowed, uint32_t uvWidth, uint32_t attrWidth, uint32_t indexWidth) {
    for (int list = FIGURE_TEXTURED_TRIANGLES; list <= FIGURE_TEXTURED_QUADS; ++list) {
      const int corners = list == FIGURE_TEXTURED_QUADS ? 4 : 3;
      for (uint32_t i = 0; i < h.count[list]; ++i) {
        FigurePolygon& p = slot(list, i);
        const uint32_t a = bits.bits(attrWidth);
        if ((a & ~allowed) != 0) return false;
        p.flags = static_cast<uint16_t>(kindBits(list) | convertPackedAttribute(a));
        for (int c = 0; c < corners; ++c) {
          const uint32_t index = bits.bits(indexWidth);
          // The index is checked at full width before it is narrowed; otherwise 65536 would turn
          // into 0 and pass.
          if (!indexOk(index)) return false;
          p.index[c] = static_cast<uint16_t>(index);
        }
        for (int c = 0; c < corners * 2; ++c) p.bytes[c] = static_cast<uint8_t>(bits.bits(uvWidth));
        if (in.failed()) return false;
      }
    }
    return true;
  }

  bool formatTwo() {
    BitReader bits(in);
    const uint32_t attrWidth = bits.bits(8), indexWidth = bits.bits(8);
    if (attrWidth > kMaxFieldWidth || indexWidth > kMaxFieldWidth) return false;
    // Format 2 has fixed 7-bit texture coordinates, 0 to 127, and refuses attribute bits 7 to 9,
    // which format 3 accepts.
    return packedTextured(bits, 0x77, 7, attrWidth, indexWidth);
  }

  bool colours(BitReader& bits, uint32_t depth) {
    // Needs a depth of 1 to 32: 0 would make this divisor zero, and 32 needs the 64-bit shift.
    const uint64_t maxValue = (uint64_t(1) << depth) - 1;
    for (uint32_t i = 0; i < h.numColors; ++i) {
      uint32_t raw[3], rgb = 0;
      for (auto& c : raw) {
        c = bits.bits(depth);
        // Scales a component to 0..255, first component in the highest byte. At depth 5, 31 gives
        // 255 and 16 gives 131.
        rgb = (rgb << 8) | static_cast<uint32_t>(uint64_t(c) * 255 / maxValue);
      }
      f->colors[i] = rgb;
      // A ramp runs from black at entry 0 to the full colour at entry 31, with five bits per
      // component. At depth 5 a component of 16 is again 16 at entry 31.
      if (f->rampPixels) {
        for (uint32_t j = 0; j < 32; ++j) {
          uint32_t e = 0;
          for (auto c : raw) e = (e << 5) | static_cast<uint32_t>(j * uint64_t(c) / maxValue);
          f->rampPixels[i * 32 + j] = static_cast<uint16_t>(e);
        }
      }
    }
    return !in.failed();
  }

  bool packedColoured(BitReader& bits) {
    const uint32_t attrWidth = bits.bits(8), indexWidth = bits.bits(8), depth = bits.bits(8),
                   colourWidth = bits.bits(8);
    // This byte is read only to keep the position; the colour table follows it.
    bits.bits(8);
    if (in.failed() || attrWidth < 1 || indexWidth < 1 || depth < 1 || colourWidth < 1) return false;
    if (attrWidth > kMaxFieldWidth || indexWidth > kMaxFieldWidth || depth > kMaxFieldWidth ||
        colourWidth > kMaxFieldWidth)
      return false;
    if (!colours(bits, depth)) return false;
    for (int list = FIGURE_COLORED_TRIANGLES; list <= FIGURE_COLORED_QUADS; ++list) {
      const int corners = list == FIGURE_COLORED_QUADS ? 4 : 3;
      for (uint32_t i = 0; i < h.count[list]; ++i) {
        FigurePolygon& p = slot(list, i);
        const uint32_t a = bits.bits(attrWidth);
        if ((a & ~0x1FBu) != 0) return false;
        // Coloured attributes lack the lowest bit of the textured layout, so a shift by one lines
        // them up: 0x10 becomes 0x20 and then flag 0x0800.
        p.flags = static_cast<uint16_t>(kindBits(list) | (convertPackedAttribute(a << 1) & ~1u));
        for (int c = 0; c < corners; ++c) {
          const uint32_t index = bits.bits(indexWidth);
          if (!indexOk(index)) return false;
          p.index[c] = static_cast<uint16_t>(index);
        }
        // The record keeps the index in one byte, which is enough for the limit of 256 colours.
        const uint32_t colour = bits.bits(colourWidth) & 0xFF;
        if (colour >= h.numColors) return false;
        p.bytes[0] = static_cast<uint8_t>(colour);
        if (in.failed()) return false;
      }
    }
    return true;
  }

  // A section without polygons is absent altogether, widths included. The colour table belongs to
  // the coloured section, so without coloured polygons the colours stay zero. Both sections share
  // one reader, so the textured one begins at the next bit, not the next byte.
  bool formatThree() {
    BitReader bits(in);
    if (h.count[FIGURE_COLORED_TRIANGLES] + h.count[FIGURE_COLORED_QUADS] > 0 && !packedColoured(bits)) return false;
    if (h.count[FIGURE_TEXTURED_TRIANGLES] + h.count[FIGURE_TEXTURED_QUADS] > 0) {
      const uint32_t attrWidth = bits.bits(8), indexWidth = bits.bits(8), uvWidth = bits.bits(8);
      bits.bits(8);
      if (attrWidth > kMaxFieldWidth || indexWidth > kMaxFieldWidth || uvWidth > kMaxFieldWidth) return false;
      if (!packedTextured(bits, 0x3F7, uvWidth, attrWidth, indexWidth)) return false;
    }
    return true;
  }

  bool read() {
    bool ok = h.polygonFormat == 1   ? formatOne()
              : h.polygonFormat == 2 ? formatTwo()
              : h.polygonFormat == 3 ? formatThree()
                                     : false;
    return ok && !in.failed();
  }
};

bool readBones(StreamReader& in, const Header& h, Figure* f) {
  if (h.boneFormat != 1) return false;
  uint32_t total = 0;
  for (uint32_t b = 0; b < h.numBones; ++b) {
    FigureBone& bone = f->bones[b];
    bone.vertexCount = static_cast<uint16_t>(in.u16());
    bone.parent = static_cast<int16_t>(in.s16());
    if (in.failed()) return false;
    // A parent may come later in the file than its child, so only the range is checked here; loops
    // are left to parentChainsEnd.
    if (bone.parent < -1 || bone.parent >= static_cast<int32_t>(h.numBones)) return false;
    // Bones own consecutive vertex runs: counts 10, 5, 7 start at 0, 10, 15. The total is capped
    // by the vertex count, so the start fits 16 bits.
    bone.firstVertex = static_cast<uint16_t>(total);
    total += bone.vertexCount;
    if (total > h.numVertices) return false;
    for (auto& v : bone.base.m) v = in.s16();
    f->posture[b] = bone.base;
    // Dirty from the start, so the first request for a world transform computes it from the base
    // posture.
    bone.dirty = 1;
  }
  return !in.failed();
}

// A chain without a loop visits each bone at most once. With 3 bones, a fourth step proves a loop.
bool parentChainsEnd(const Figure* f) {
  for (int32_t b = 0; b < f->numBones; ++b) {
    int32_t x = b, steps = 0;
    while (x != -1) {
      if (steps++ >= f->numBones) return false;
      x = f->bones[x].parent;
    }
  }
  return true;
}

bool loadBody(StreamReader& in, const Header& h, Figure* f) {
  if (h.version == 5) {
    if (!readPatternBlock(in, h, f)) return false;
  } else {
    defaultPatternTables(h, f);
  }
  if (!readVertices(in, h, f->vertices)) return false;
  if (h.normalFormat != 0 && !readNormals(in, h, f->normals)) return false;
  PolygonReader polygons{in, h, f};
  if (!polygons.read() || !readBones(in, h, f) || !parentChainsEnd(f)) return false;
  f->numPolygons = static_cast<int32_t>(h.count[0] + h.count[1] + h.count[2] + h.count[3]);
  f->patternMask = 0;
  // The ramps are bound only now because reading the polygons is what fills them.
  if (f->rampPixels && !backend::figureBindRamps(f)) return false;
  if (backend::traits().figureAsksReady && !backend::ready(nullptr)) return false;
  if (h.version >= 3 && backend::traits().readsTrailers) {
    in.skip(20);
    if (in.failed()) return false;
  }
  return true;
}

template <class T>
T* inBlock(uint8_t* block, uint64_t offset) {
  return reinterpret_cast<T*>(block + offset);
}

}  // namespace

// A locked figure is refused and keeps its contents; any other failure leaves it empty but with
// its allocator.
extern "C" bool Figure_loadMbacData(Figure* figure, Lumi3DInputStream* stream) {
  if (figure->lockCount != 0) return false;
  if (!stream || !figure->allocator) {
    releaseFigure(figure);
    return false;
  }
  StreamReader in{stream};
  Header h{};
  if (!readHeader(in, h)) {
    releaseFigure(figure);
    return false;
  }
  // The old block goes before the new one is requested, so the two are not held together, and a
  // failed allocation leaves no old figure behind.
  releaseFigure(figure);
  Layout layout;
  const Placement p = planBlock(h, layout);
  auto* block = static_cast<uint8_t*>(allocBlock(figure->allocator, layout.size == 0 ? 4 : layout.size));
  if (!block) return false;
  // The zeroes are relied on: the first entry of each pattern table is not written by the readers.
  std::memset(block, 0, layout.size);
  Figure* f = figure;
  f->buffer = block;
  f->numVertices = static_cast<int32_t>(h.numVertices);
  f->vertices = inBlock<int16_t>(block, p.vertices);
  f->normals = h.normalFormat != 0 ? inBlock<int8_t>(block, p.normals) : nullptr;
  f->numColors = static_cast<int32_t>(h.numColors);
  f->colors = inBlock<uint32_t>(block, p.colors);
  f->numTextures = static_cast<int32_t>(h.numTextures);
  f->numPatterns = static_cast<int32_t>(h.numPatterns);
  for (int i = 0; i < 4; ++i) {
    f->lists[i].count = static_cast<int32_t>(h.count[i]);
    f->lists[i].recordSize = sizeof(FigurePolygon);
    f->lists[i].records = block + p.records[i];
    f->lists[i].patternTable = inBlock<int32_t>(block, p.tables[i]);
  }
  f->numBones = static_cast<int32_t>(h.numBones);
  f->bones = inBlock<FigureBone>(block, p.bones);
  f->boneScratch = inBlock<int32_t>(block, p.scratch);
  f->world = inBlock<Atrans3i>(block, p.world);
  f->posture = inBlock<Atrans3i>(block, p.posture);
  // A null pointer tells colours() and loadBody to leave out the ramp steps.
  f->rampPixels = backend::traits().figureColourRamps && h.numColors > 0 ? inBlock<uint16_t>(block, p.ramps) : nullptr;
  if (!loadBody(in, h, f)) {
    releaseFigure(f);
    return false;
  }
  return true;
}
