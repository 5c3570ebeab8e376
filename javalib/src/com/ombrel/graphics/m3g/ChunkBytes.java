package com.ombrel.graphics.m3g;

/**
 * Fields of M3G object chunks as the loader reads them before the engine does: the
 * Object3D part, an Image2D's size and the image a Texture2D names, each checked against
 * the chunk's end.
 */
public final class ChunkBytes {
    /** Type and length. */
    public static final int OBJECT_HEADER = 5;
    /** The object chunk types by number, for messages. */
    private static final String[] NAMES = {
        "header", "AnimationController", "AnimationTrack", "Appearance", "Background", "Camera",
        "CompositingMode", "Fog", "PolygonMode", "Group", "Image2D", "TriangleStripArray", "Light", "Material",
        "Mesh", "MorphingMesh", "SkinnedMesh", "Texture2D", "Sprite3D", "KeyframeSequence", "VertexArray",
        "VertexBuffer", "World"};

    private ChunkBytes() {
    }

    public static int u32(byte[] b, int at) {
        return (b[at] & 0xFF) | (b[at + 1] & 0xFF) << 8 | (b[at + 2] & 0xFF) << 16 | (b[at + 3] & 0xFF) << 24;
    }

    public static boolean startsWith(byte[] data, int at, int end, byte[] signature) {
        if (end - at < signature.length) {
            return false;
        }
        for (int i = 0; i < signature.length; i++) {
            if (data[at + i] != signature[i]) {
                return false;
            }
        }
        return true;
    }

    public static String name(int type) {
        return type < NAMES.length ? NAMES[type] : "chunk type " + type;
    }

    /** An Image2D chunk's {width, height} (after its format and mutability), or null. */
    public static int[] imageSize(byte[] data, int start, int length) {
        int at = object3dEnd(data, start, start + length);
        return at >= 0 && at + 10 <= start + length ? new int[] {u32(data, at + 2), u32(data, at + 6)} : null;
    }

    /** The index of the image a Texture2D chunk names, or 0 when the chunk does not hold it. */
    public static int textureImage(byte[] data, int start, int length) {
        // The Object3D, then Transformable (a flag and 10 floats, a flag and 16 floats),
        // then the image's index.
        int end = start + length;
        int at = object3dEnd(data, start, end);
        for (int part = 0; part < 2 && at >= 0 && at < end; part++) {
            at += 1 + (data[at] != 0 ? (part == 0 ? 40 : 64) : 0);
        }
        return at >= 0 && at + 4 <= end ? u32(data, at) : 0;
    }

    /**
     * The offset past the Object3D part (user ID, animation tracks, user parameters) of
     * the chunk from start to end, or -1.
     */
    private static int object3dEnd(byte[] data, int start, int end) {
        int at = start + OBJECT_HEADER + 4;
        if (at + 4 > end) {
            return -1;
        }
        int tracks = u32(data, at);
        if (tracks < 0 || tracks > (end - at - 4) / 4) {
            return -1;
        }
        at += 4 + 4 * tracks;
        if (at + 4 > end) {
            return -1;
        }
        int parameters = u32(data, at);
        at += 4;
        for (int i = 0; i < parameters; i++) {
            if (at + 8 > end) {
                return -1;
            }
            int length = u32(data, at + 4);
            if (length < 0 || length > end - at - 8) {
                return -1;
            }
            at += 8 + length;
        }
        return at;
    }
}
