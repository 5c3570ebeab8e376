// The OpenGL ES benchmarks' textured mesh, the one their MIDlets draw through the binding
// (BenchMesh.java): columns x rows quads of two triangles over a rectangle, positions and
// texture coordinates interleaved (four floats a vertex), with its 64 x 64 texture.
#pragma once

#include <GLES/gl.h>

#include <cstdint>
#include <vector>

struct BenchMesh {
  std::vector<GLfloat> vertices;
  std::vector<GLushort> indices;

  BenchMesh(int columns, int rows, int x, int y, int w, int h) {
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= columns; ++c)
        vertices.insert(vertices.end(), {x + c * w / static_cast<GLfloat>(columns),
                                         y + r * h / static_cast<GLfloat>(rows), c / static_cast<GLfloat>(columns),
                                         r / static_cast<GLfloat>(rows)});
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        GLushort a = r * (columns + 1) + c, d = a + columns + 1;
        indices.insert(indices.end(), {a, GLushort(a + 1), d, GLushort(a + 1), GLushort(d + 1), d});
      }
  }

  // The state the MIDlets set once in the current context: the texture (byte t is t x 7,
  // linear), the viewport and projection of a width x height target with y down, and the
  // arrays. Returns the texture's name.
  GLuint Use(int width, int height) const {
    std::vector<std::uint8_t> texels(64 * 64 * 4);
    for (std::size_t t = 0; t < texels.size(); ++t) texels[t] = static_cast<std::uint8_t>(t * 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glVertexPointer(2, GL_FLOAT, 16, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 16, vertices.data() + 2);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    return texture;
  }
};
