/* Shared type definitions of the lumi3d engine library.
 *
 * The library keeps every object in memory that the caller provides, so the
 * caller must know each object's size and the layout of the few members it
 * reads (Figure.numTextures).  Both builds of the library (software RGB555 and
 * OpenGL/OSMesa) use these same layouts, so one definition serves the main
 * program whatever build it loads.
 */
#ifndef LUMI3D_TYPES_H
#define LUMI3D_TYPES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Vec3i {
  int32_t x, y, z;
} Vec3i;

/* Row order m00 m01 m02 m03 m10 ... m23; linear part 12 fraction bits. */
typedef struct Atrans3i {
  int32_t m[12];
} Atrans3i;

typedef struct Atrans3iArray {
  int32_t lockCount;
  int32_t count;
  Atrans3i* transforms;
} Atrans3iArray;

/* 16-bit signed mantissa (low half), 16-bit signed exponent (high half). */
typedef uint32_t SoftFloat16;

typedef struct Lumi3DAllocator Lumi3DAllocator;
typedef struct Lumi3DAllocatorOps {
  void* (*alloc)(Lumi3DAllocator* self, uint32_t size);
  int32_t (*unused)(Lumi3DAllocator* self); /* never called by the library */
  void (*free)(Lumi3DAllocator* self, void* block);
} Lumi3DAllocatorOps;
struct Lumi3DAllocator {
  const Lumi3DAllocatorOps* ops;
};

/* Reads past the end read nothing, answer 0 and set a sticky error flag. */
typedef struct Lumi3DInputStream Lumi3DInputStream;
typedef struct Lumi3DInputStreamOps {
  uint8_t (*readByte)(Lumi3DInputStream* self);
  uint16_t (*readU16)(Lumi3DInputStream* self);
  uint32_t (*readU32)(Lumi3DInputStream* self);
  uint32_t (*readBytes)(Lumi3DInputStream* self, void* buffer, uint32_t count);
  uint32_t (*skip)(Lumi3DInputStream* self, uint32_t count);
  bool (*hasError)(Lumi3DInputStream* self);
} Lumi3DInputStreamOps;
struct Lumi3DInputStream {
  const Lumi3DInputStreamOps* ops;
};

/* Common head of every lockable object. */
typedef struct Lumi3DLockable {
  int32_t lockCount;
  Lumi3DAllocator* allocator;
} Lumi3DLockable;

/* A described pixel buffer that the record does not own.
 * format: 0 empty, 1 8-bit texels, 2 16-bit RGB555. */
typedef struct Lumi3DSurface {
  void* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;
  int32_t format;
} Lumi3DSurface;

typedef struct Texture {
  int32_t lockCount;
  Lumi3DAllocator* allocator;
  uint8_t sphere;
  uint8_t toon;
  uint8_t kind; /* software build: shape and shade-table bits */
  uint8_t reserved0;
  int32_t toonThreshold;
  int32_t toonHigh;
  int32_t toonLow;
  int32_t width;
  int32_t height;
  void* backendData;    /* OpenGL build: the uploaded image record */
  void* imageBuffer;    /* software build: block owned by the texture */
  Lumi3DSurface texels; /* software build */
  Lumi3DSurface shades; /* software build: 32 rows x 256 RGB555 */
} Texture;

typedef struct ActTable {
  int32_t lockCount;
  Lumi3DAllocator* allocator;
  void* buffer;
  int32_t numActions;
  int32_t numBones;
  uint32_t** keyTable;
  int32_t* frameCounts;
  struct Figure* figure;
} ActTable;

typedef struct FigureBone {
  uint16_t vertexCount;
  uint16_t firstVertex;
  int16_t parent;
  uint16_t dirty;
  Atrans3i base;
} FigureBone;

/* One polygon list of a figure: records of recordSize bytes (see the
 * FigurePolygon record of the core) and a table of cumulative counts. */
typedef struct FigurePolygonList {
  int32_t* patternTable;
  int32_t count;
  int32_t recordSize;
  void* records;
} FigurePolygonList;

enum {
  FIGURE_COLORED_TRIANGLES = 0,
  FIGURE_COLORED_QUADS = 1,
  FIGURE_TEXTURED_TRIANGLES = 2,
  FIGURE_TEXTURED_QUADS = 3
};

typedef struct Figure {
  int32_t lockCount;
  Lumi3DAllocator* allocator;
  void* buffer;
  int32_t numVertices;
  int16_t* vertices; /* x, y, z per vertex */
  int8_t* normals;   /* x, y, z per vertex, or null */
  int32_t numColors;
  uint32_t* colors;
  int32_t numTextures;
  int32_t numPatterns;
  int32_t numPolygons;
  FigurePolygonList lists[4];
  int32_t numBones;
  FigureBone* bones;
  uint32_t patternMask;
  int32_t* boneScratch;
  Atrans3i* world;
  Atrans3i* posture;
  /* Back-end member: the software build draws coloured polygons through
   * this texture of colour ramps; the OpenGL build leaves it cleared. */
  uint16_t* rampPixels;
  Texture rampTexture;
} Figure;

typedef struct RenderMaterial {
  Texture* texture;
  Texture* sphere;
  Figure* figure;
  uint32_t andMask;
  uint32_t orBits;
} RenderMaterial;

/* A vertex after transformation.  OpenGL build: x, y in 1/4096 units and
 * z plain; software build: 16-bit screen x, y and depth held in the words. */
typedef struct ScreenVertex {
  int32_t x, y, z;
  uint8_t intensity, sphereU, sphereV, reserved;
} ScreenVertex;

/* Camera-space position and clip code of a pending vertex (software build,
 * perspective mode). */
typedef struct CameraVertex {
  int32_t x, y, z;
  uint8_t code, reserved[3];
} CameraVertex;

typedef struct RenderPolygonRef {
  uint32_t materialKey;
  void* record;
} RenderPolygonRef;

typedef struct Render {
  Lumi3DAllocator* allocator;
  /* frame */
  int32_t frameWidth, frameHeight, framePitch;
  uint16_t* framePixels;
  /* clip and projection state */
  int32_t clipLeft, clipTop, clipRight, clipBottom;
  int32_t centerX, centerY;
  Atrans3i view;
  Atrans3iArray* viewArray;
  int32_t perspective;
  int32_t nearZ, farZ;
  SoftFloat16 scaleX, scaleY;
  int32_t orthoScaleX, orthoScaleY;
  Atrans3i projection;
  int32_t projectionShift;
  int32_t depthA, depthB;
  Atrans3i combined;
  int32_t combinedValid;
  /* lights and attributes */
  int32_t attribute;
  int32_t ambient;
  Vec3i lightVector;
  Vec3i lightDirection64;
  /* textures */
  Texture* textures[16];
  int32_t textureIndex;
  Texture* sphereTexture;
  Texture* targetTexture;
  void* suspend;
  /* immediate primitive */
  int32_t immType, immFlags, immCount, immTextured;
  int32_t immVertices[4][3];
  int32_t immNormals[4][3];
  int32_t immTexCoords[4][2];
  int32_t immNormal[3];
  int32_t immTexCoord[2];
  int32_t immColor;
  int32_t immSpriteParams[8];
  /* lists */
  RenderMaterial* materials;
  int32_t materialCount, materialCapacity;
  void* arenaFirst;
  void* arenaCurrent;
  int32_t arenaOffset;
  RenderPolygonRef* polygons;
  int32_t* sortKeys;
  int32_t polygonCount, polygonCapacity;
  ScreenVertex* vertices;
  int32_t vertexCount, pendingCount, vertexCapacity;
  CameraVertex* cameraVertices;
  int32_t cameraCapacity;
  uint16_t* sortIndex;
  uint32_t sortIndexBytes;
  int32_t cachedTexturedMaterial, cachedPlainMaterial;
  int32_t flushState;
  /* back end */
  void* backend;
} Render;

#define LUMI3D_RENDER_SIZE sizeof(Render)
#define LUMI3D_FIGURE_SIZE sizeof(Figure)
#define LUMI3D_TEXTURE_SIZE sizeof(Texture)
#define LUMI3D_ACTTABLE_SIZE sizeof(ActTable)

#ifdef __cplusplus
}
#endif

#endif
