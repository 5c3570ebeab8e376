// Texture images from direct buffers, and pixels read back into one. The buffer must
// hold the whole image as OpenGL ES lays it out under the unpack (or pack) alignment
// before OpenGL ES reads (or writes) a byte of it.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include "gl3d/opengles/opgl_binding.h"
#include "gl3d/opengles/opgl_porting.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using namespace quor;
using namespace opgl;

namespace {

// Bytes per pixel of the pairs the binding knows, 0 for any other.
std::int32_t pixelBytes(GLenum format, GLenum type) {
  if (type == GL_UNSIGNED_BYTE) {
    switch (format) {
      case GL_ALPHA:
      case GL_LUMINANCE:
        return 1;
      case GL_LUMINANCE_ALPHA:
        return 2;
      case GL_RGB:
        return 3;
      case GL_RGBA:
      // The library takes BGRA too (GL_EXT_texture_format_BGRA8888): four bytes it reads.
      case GL_BGRA_EXT:
        return 4;
    }
  }
  if ((type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1) && format == GL_RGBA) return 2;
  if (type == GL_UNSIGNED_SHORT_5_6_5 && format == GL_RGB) return 2;
  return 0;
}

std::int64_t imageBytes(std::int32_t perPixel, std::int32_t width, std::int32_t height, GLenum alignmentName) {
  GLint alignment = 4;
  glGetIntegerv(alignmentName, &alignment);
  if (alignment <= 0) alignment = 1;
  std::int64_t w = width > 0 ? width : 0, h = height > 0 ? height : 0;
  std::int64_t row = (std::int64_t{perPixel} * w + alignment - 1) & ~std::int64_t{alignment - 1};
  return row * h;
}

// A pair the library refuses reads nothing: one byte is asked of the buffer.
std::int64_t opglImageByteSize(GLenum format, GLenum type, std::int32_t width, std::int32_t height) {
  std::int32_t perPixel = pixelBytes(format, type);
  return perPixel == 0 ? 1 : imageBytes(perPixel, width, height, GL_UNPACK_ALIGNMENT);
}

// The pixels of a ByteBuffer or ShortBuffer holding at least needed bytes; null with the
// exception pending.
const std::uint8_t* imagePixels(std::uint32_t parameter, std::int64_t needed) {
  JavaObject* buffer = nativeObjectParameter(parameter);
  if (!buffer) {
    nativeThrow(kNullPointer);
    return nullptr;
  }
  ClassRecord* clazz = buffer->clazz.get();
  DirectBuffer view;
  if (clazz != binding().byteBuffer && clazz != binding().shortBuffer) {
    nativeThrow(kIllegalArgument);
    return nullptr;
  }
  if (!readDirectBuffer(buffer, &view)) return nullptr;
  if (view.bytes() < needed) {
    nativeThrowWithMessage(kIllegalArgument, "short length");
    return nullptr;
  }
  return view.pointer;
}

// The bytes of a ByteBuffer for a compressed image; null with the exception pending.
bool compressedData(std::uint32_t parameter, DirectBuffer* view) {
  JavaObject* buffer = nativeObjectParameter(parameter);
  if (!buffer) {
    nativeThrow(kNullPointer);
    return false;
  }
  if (buffer->clazz.get() != binding().byteBuffer) {
    nativeThrowWithMessage(kIllegalArgument, "wrong buffer type");
    return false;
  }
  return readDirectBuffer(buffer, view);
}

std::int32_t arg(std::uint32_t index) { return nativeIntParameter(index); }

}  // namespace

extern "C" {

void Java_com_quor_opgl_OpglGraphics_nativeGlTexImage2D() {
  if (!targetBound()) return;
  GLenum format = arg(7), type = arg(8);
  const std::uint8_t* pixels = imagePixels(9, opglImageByteSize(format, type, arg(4), arg(5)));
  if (pixels) glTexImage2D(arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), format, type, pixels);
}

void Java_com_quor_opgl_OpglGraphics_nativeGlTexSubImage2D() {
  if (!targetBound()) return;
  GLenum format = arg(7), type = arg(8);
  const std::uint8_t* pixels = imagePixels(9, opglImageByteSize(format, type, arg(5), arg(6)));
  if (pixels) glTexSubImage2D(arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), format, type, pixels);
}

void Java_com_quor_opgl_OpglGraphics_nativeGlCompressedTexImage2D() {
  if (!targetBound()) return;
  DirectBuffer data;
  if (compressedData(7, &data))
    glCompressedTexImage2D(arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), data.elementCount, data.pointer);
}

void Java_com_quor_opgl_OpglGraphics_nativeGlCompressedTexSubImage2D() {
  if (!targetBound()) return;
  DirectBuffer data;
  if (compressedData(8, &data))
    glCompressedTexSubImage2D(arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7), data.elementCount, data.pointer);
}

// glReadPixels writes: only the pairs whose size is known are let through.
void Java_com_quor_opgl_OpglGraphics_nativeGlReadPixels() {
  if (!targetBound()) return;
  std::int32_t width = arg(3), height = arg(4);
  GLenum format = arg(5), type = arg(6);
  std::int32_t perPixel = pixelBytes(format, type);
  if (perPixel == 0) return nativeThrow(kIllegalArgument);
  const std::uint8_t* pixels = imagePixels(7, imageBytes(perPixel, width, height, GL_PACK_ALIGNMENT));
  if (!pixels) return;
  RkOpglColourBufferUsed();
  glReadPixels(arg(1), arg(2), width, height, format, type, const_cast<std::uint8_t*>(pixels));
}

}  // extern "C"
