// The geometry objects that picking and vertex transforms read: vertex arrays,
// position buffers, triangle strips and meshes.
#include <cstring>

#include "objects.h"

namespace m3g {

void VertexBuffer::visitOwnReferences(const RefVisitor& visit) const {
    if (positions) visit(positions.get());
    if (normals) visit(normals.get());
    if (colors) visit(colors.get());
    for (const auto& t : texCoords)
        if (t.array) visit(t.array.get());
}

void Mesh::visitOwnReferences(const RefVisitor& visit) const {
    if (vertexBuffer) visit(vertexBuffer.get());
    for (const auto& s : submeshes)
        if (s) visit(s.get());
}

}  // namespace m3g

using namespace m3g;

M3gHandle m3gCreateVertexArray(std::int32_t vertices, std::int32_t components, std::int32_t size, std::int32_t* error) {
    setError(error, M3G_NO_ERROR);
    if (vertices < 1 || vertices > 65535 || components < 2 || components > 4 || size < 1 || size > 2) {
        setError(error, M3G_ILLEGAL_ARGUMENT);
        return 0;
    }
    try {
        auto hold = Ref<VertexArray>::adopt(allocObject<VertexArray>());
        hold->vertexCount = vertices;
        hold->components = components;
        hold->componentSize = size;
        hold->values.resize(std::size_t(vertices) * components);
        retainObject(hold.get());
        return hold->handle;
    } catch (const std::bad_alloc&) {
        setError(error, M3G_OUT_OF_MEMORY);
        return 0;
    }
}

std::int32_t m3gVertexArraySet(M3gHandle array, std::int32_t first, std::int32_t count, const void* values,
                               std::int32_t byteCount) {
    auto* va = as<VertexArray>(array);
    if (!va) return M3G_NO_ERROR;
    if (!values) return M3G_NULL_ARGUMENT;
    if (first < 0 || count < 0 || std::int64_t(first) + count > va->vertexCount) return M3G_INDEX_OUT_OF_RANGE;
    const std::int64_t n = std::int64_t(count) * va->components;
    if (byteCount < n * va->componentSize) return M3G_ILLEGAL_ARGUMENT;
    std::int16_t* out = &va->values[std::size_t(first) * va->components];
    if (va->componentSize == 1) {
        const auto* in = static_cast<const std::int8_t*>(values);
        for (std::int64_t i = 0; i < n; ++i) out[i] = in[i];
    } else {
        std::memcpy(out, values, std::size_t(n) * 2);
    }
    return M3G_NO_ERROR;
}

M3gHandle m3gCreateVertexBuffer() {
    try {
        return allocObject<VertexBuffer>()->handle;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::int32_t m3gSetPositions(M3gHandle buffer, M3gHandle array, float scale, const float* bias3) {
    auto* vb = as<VertexBuffer>(buffer);
    if (!vb) return M3G_NO_ERROR;
    auto* va = as<VertexArray>(array);
    if (va && va->components != 3) return M3G_ILLEGAL_ARGUMENT;
    vb->positions.reset(va);
    vb->positionScale = scale;
    for (int i = 0; i < 3; ++i) vb->positionBias[i] = bias3 ? bias3[i] : 0.0f;
    return M3G_NO_ERROR;
}

M3gHandle m3gCreateTriangleStrips(const std::int32_t* indices, std::int32_t indexCount, std::int32_t firstIndex,
                                  const std::int32_t* lengths, std::int32_t stripCount, std::int32_t* error) {
    setError(error, M3G_NO_ERROR);
    if (!lengths) {
        setError(error, M3G_NULL_ARGUMENT);
        return 0;
    }
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < stripCount; ++i) {
        if (lengths[i] < 3) {
            setError(error, M3G_ILLEGAL_ARGUMENT);
            return 0;
        }
        total += lengths[i];
    }
    const bool bad = stripCount < 1 || (indices ? indexCount < total : firstIndex < 0 || firstIndex + total > 65536);
    if (bad) {
        setError(error, M3G_ILLEGAL_ARGUMENT);
        return 0;
    }
    if (indices)
        for (std::int64_t i = 0; i < total; ++i)
            if (indices[i] < 0 || indices[i] > 65535) {
                setError(error, M3G_ILLEGAL_ARGUMENT);
                return 0;
            }
    try {
        auto hold = Ref<TriangleStripArray>::adopt(allocObject<TriangleStripArray>());
        hold->indices.resize(std::size_t(total));
        for (std::int64_t i = 0; i < total; ++i) hold->indices[i] = indices ? indices[i] : std::int32_t(firstIndex + i);
        hold->stripLengths.assign(lengths, lengths + stripCount);
        retainObject(hold.get());
        return hold->handle;
    } catch (const std::bad_alloc&) {
        setError(error, M3G_OUT_OF_MEMORY);
        return 0;
    }
}

M3gHandle m3gCreateMesh(M3gHandle vertexBuffer, const M3gHandle* indexBuffers, std::int32_t submeshes,
                        std::int32_t* error) {
    setError(error, M3G_NO_ERROR);
    auto* vb = as<VertexBuffer>(vertexBuffer);
    if (!vb || !indexBuffers) {
        setError(error, M3G_NULL_ARGUMENT);
        return 0;
    }
    if (submeshes < 1) {
        setError(error, M3G_ILLEGAL_ARGUMENT);
        return 0;
    }
    for (std::int32_t i = 0; i < submeshes; ++i)
        if (!as<TriangleStripArray>(indexBuffers[i])) {
            setError(error, M3G_NULL_ARGUMENT);
            return 0;
        }
    try {
        auto hold = Ref<Mesh>::adopt(allocObject<Mesh>());
        hold->vertexBuffer.reset(vb);
        for (std::int32_t i = 0; i < submeshes; ++i) hold->submeshes.emplace_back(as<TriangleStripArray>(indexBuffers[i]));
        retainObject(hold.get());
        return hold->handle;
    } catch (const std::bad_alloc&) {
        setError(error, M3G_OUT_OF_MEMORY);
        return 0;
    }
}
