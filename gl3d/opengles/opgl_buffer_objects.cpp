// Buffer objects: binding, filling and deleting them, and a copy of every data store the
// binding filled. OpenGL ES cannot be asked for a store's contents, so the copy is what
// a draw from buffer objects is checked against: the store's size behind each array's
// offset and the largest index of an index store.
#include <GLES/gl.h>

#include <map>
#include <vector>

#include "gl3d/opengles/opgl_binding.h"
#include "gl3d/opengles/opgl_porting.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using namespace quor;

namespace opgl {
namespace {

// VM-run state: a new VM run has a new context, whose names start empty.
std::map<GLuint, std::vector<std::uint8_t>> stores;

GLuint boundName(GLenum target) {
  GLint name = 0;
  if (target == GL_ARRAY_BUFFER)
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &name);
  else if (target == GL_ELEMENT_ARRAY_BUFFER)
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &name);
  return static_cast<GLuint>(name);
}

// OpenGL ES unbinds a deleted buffer object from every binding point: the flags follow,
// so that an offset-form pointer is never taken for a buffer object's offset while it
// has become a client address.
void readBoundFlags() {
  binding().arrayBufferBound = boundName(GL_ARRAY_BUFFER) != 0;
  binding().elementArrayBufferBound = boundName(GL_ELEMENT_ARRAY_BUFFER) != 0;
}

}  // namespace

void resetBufferObjects() { stores.clear(); }

std::int64_t bufferObjectSize(std::uint32_t name) {
  auto found = stores.find(name);
  return found == stores.end() ? 0 : static_cast<std::int64_t>(found->second.size());
}

const std::uint8_t* bufferObjectData(std::uint32_t name) {
  auto found = stores.find(name);
  return found == stores.end() ? nullptr : found->second.data();
}

void deleteBufferObjects(std::int32_t count, std::uint32_t* names) {
  glDeleteBuffers(count, names);
  for (std::int32_t i = 0; i < count; ++i)
    if (!glIsBuffer(names[i])) stores.erase(names[i]);
  readBoundFlags();
}

}  // namespace opgl

using namespace opgl;

extern "C" {

void Java_com_quor_opgl_OpglGraphics_nativeGlBindBuffer() {
  if (!targetBound()) return;
  GLenum target = nativeIntParameter(1);
  GLuint name = nativeIntParameter(2);
  if (RkOpglBindBuffer(target, name) != 0)
    return nativeThrowWithMessage("java/lang/RuntimeException", "OpenGL ES engine error");
  if (target == GL_ARRAY_BUFFER) binding().arrayBufferBound = name != 0;
  if (target == GL_ELEMENT_ARRAY_BUFFER) binding().elementArrayBufferBound = name != 0;
}

void Java_com_quor_opgl_OpglGraphics_nativeGlBufferData() {
  if (!targetBound()) return;
  GLenum target = nativeIntParameter(1), usage = nativeIntParameter(3);
  DirectBuffer data;
  if (!readDirectBuffer(nativeObjectParameter(2), &data, "wrong buffer type")) return;
  GLuint name = boundName(target);
  bool stored = RkOpglSucceeds([&] { glBufferData(target, data.bytes(), data.pointer, usage); });
  if (stored && name != 0) stores[name].assign(data.pointer, data.pointer + data.bytes());
}

void Java_com_quor_opgl_OpglGraphics_nativeGlBufferSubData() {
  if (!targetBound()) return;
  GLenum target = nativeIntParameter(1);
  GLintptr offset = nativeIntParameter(2);
  DirectBuffer data;
  if (!readDirectBuffer(nativeObjectParameter(3), &data, "wrong buffer type")) return;
  GLuint name = boundName(target);
  bool stored = RkOpglSucceeds([&] { glBufferSubData(target, offset, data.bytes(), data.pointer); });
  auto store = stores.find(name);
  // OpenGL ES took the range, so it lies inside the store.
  if (stored && name != 0 && store != stores.end() && offset >= 0 &&
      offset + data.bytes() <= static_cast<std::int64_t>(store->second.size()))
    std::copy(data.pointer, data.pointer + data.bytes(), store->second.begin() + offset);
}

}  // extern "C"
