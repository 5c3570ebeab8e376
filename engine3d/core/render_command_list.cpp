// Render_drawCommandList: a word stream of state changes and primitives.
#include "lumi3d/lumi3d_api.h"
#include "render_primitive.h"

using namespace l3d;

namespace {

// Runs a list of 32-bit words against a renderer. After the header, a word carries a command in
// its top byte and a 24-bit value below; payload words may follow. Primitives are drawn from the
// list's own memory, and state commands go to the matching Render function. Commands before a
// failing one have already taken effect.
const uint32_t kListHeader = 0xFE000001u;

// Payload words of a state command; -1 for an unknown command.
int32_t statePayload(uint32_t command) {
  switch (command) {
    case 0x80:
    case 0x82:
    case 0x83:
    case 0x86:
    case 0x87:
    case 0xFE: return 0;
    case 0xA0: return 1;
    case 0x85:
    case 0x90:
    case 0x91: return 2;
    case 0x92:
    case 0xAF: return 3;
    case 0x84:
    case 0x93:
    case 0xA1: return 4;
    default: return -1;
  }
}

// The caller has checked that the payload lies within the list. Commands without a case, such as
// 0xFE, change nothing.
void runState(Render* r, uint32_t command, int32_t value, const int32_t* p) {
  switch (command) {
    case 0x82: Render_flush(r); break;
    case 0x83: Render_setAttribute(r, value); break;
    case 0x84: Render_setClipRect(r, p[0], p[1], p[2], p[3]); break;
    case 0x85: Render_setScreenCenter(r, p[0], p[1]); break;
    case 0x86: Render_setTextureIndex(r, value); break;
    case 0x87: Render_setViewTransIndex(r, value); break;
    case 0x90: Render_setOrthographicScale(r, p[0], p[1]); break;
    case 0x91: Render_setOrthographicWH(r, p[0], p[1]); break;
    case 0x92: Render_setPerspectiveFov(r, p[0], p[1], p[2]); break;
    case 0x93: Render_setPerspectiveWH(r, p[0], p[1], p[2], p[3]); break;
    case 0xA0: Render_setAmbientLight(r, p[0]); break;
    case 0xA1: {
      const Vec3i d{p[0], p[1], p[2]};
      Render_setDirectionLight(r, &d, p[3]);
      break;
    }
    case 0xAF: Render_setToonParam(r, p[0], p[1], p[2]); break;
    default: break;
  }
}

}  // namespace

extern "C" int32_t Render_drawCommandList(Render* render, const RenderIntArray* list) {
  if (!list || !list->values || list->count < 1 || static_cast<uint32_t>(list->values[0]) != kListHeader) return 1;
  const int32_t* w = list->values;
  const int64_t end = list->count;
  int64_t pos = 1;
  while (pos < end) {
    const uint32_t word = static_cast<uint32_t>(w[pos++]);
    const uint32_t command = word >> 24;
    const int32_t value = static_cast<int32_t>(word & 0xFFFFFF);
    // The position is already past the command word, so a bad command at index 1 returns 2,
    // distinct from the 1 of a bad header.
    const int32_t failure = static_cast<int32_t>(pos);
    if (command >= 1 && command <= 5) {
      const PrimitiveShape s = primitiveShape(word);
      const int64_t total = int64_t(s.vertexLength) + s.normalLength + s.texLength + s.colourLength;
      if (pos + total > end) return failure;
      const int32_t* v = w + pos;
      // The payload holds vertices, normals, texture coordinates and colours, in that order.
      PrimitiveArrays a{v,
                        s.vertexLength,
                        v + s.vertexLength,
                        v + s.vertexLength + s.normalLength,
                        s.texLength,
                        v + s.vertexLength + s.normalLength + s.texLength};
      pos += total;
      if (s.vertexLength > 0) drawPrimitives(render, s, a);
      continue;
    }
    if (command == 0x80) return 0;
    if (command == 0x81) {
      // Skips as many words as the value says: 0x81000003 passes over three.
      if (pos + value > end) return failure;
      pos += value;
      continue;
    }
    const int32_t payload = statePayload(command);
    // 0xFE with value 1 is the header word again, accepted as a no-op inside a list.
    if (payload < 0 || (command == 0xFE && value != 1) || pos + payload > end) return failure;
    runState(render, command, value, w + pos);
    pos += payload;
  }
  // The end command is optional; running out of words also succeeds.
  return 0;
}
