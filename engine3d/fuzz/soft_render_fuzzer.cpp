// Fuzzes the software build end to end: a figure from the input, drawn
// lit, blended and sphere-mapped in orthographic and perspective modes
// into a small frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lumi3d/lumi3d_api.h"
#include "test_allocator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    l3dtest::TestAllocator alloc;
    l3dtest::MemoryStream stream(std::vector<uint8_t>(data + 2, data + size));
    Figure f;
    Figure_initialize(&f, &alloc);
    if (Figure_loadMbacData(&f, &stream)) {
        static uint16_t frame[48 * 40];
        Render r;
        Render_initialize(&r, &alloc);
        Render_setVram(&r, 48, 40, 48, frame);
        Render_setAttribute(&r, data[0] & 15);
        Render_setScreenCenter(&r, 24, 20);
        if (data[1] & 1) Render_setPerspectiveFov(&r, 1 + (data[1] >> 4), 2000, 512);
        Figure_setPattern(&f, 0xFFFFFFFFu);
        Render_drawFigure(&r, &f);
        Render_flush(&r);
        Render_finalize(&r);
    }
    Figure_finalize(&f);
    return 0;
}
