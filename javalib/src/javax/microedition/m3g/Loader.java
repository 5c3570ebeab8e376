package javax.microedition.m3g;

import java.io.IOException;
import java.io.InputStream;
import java.util.Hashtable;
import java.util.Vector;

import javax.microedition.io.Connector;
import javax.microedition.io.InputConnection;

/**
 * Reads M3G files: the file identifier, then sections (compression, lengths, object
 * data, Adler-32 checksum), each holding object chunks that the engine loader turns
 * into objects. External references are loaded first and handed to the engine loader
 * in order. Files are untrusted: every length is checked, and any fault ends the load
 * with an IOException.
 */
public class Loader {
    private static final byte[] IDENTIFIER = {
        (byte) 0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, (byte) 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    private static final byte[] PNG_SIGNATURE = {(byte) 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    private static final int FT_M3G = 0;
    private static final int FT_PNG = 2;
    private static final int SECTION_OVERHEAD = 13;
    private static final int EXTERNAL_REFERENCE = 255;
    /** Deflate's largest ratio of output to input: a longer claim cannot be true. */
    private static final int MAX_INFLATE_RATIO = 1032;
    /** The object chunk types by number, for messages. */
    private static final String[] CHUNK_NAMES = {
        "header", "AnimationController", "AnimationTrack", "Appearance", "Background", "Camera",
        "CompositingMode", "Fog", "PolygonMode", "Group", "Image2D", "TriangleStripArray", "Light", "Material",
        "Mesh", "MorphingMesh", "SkinnedMesh", "Texture2D", "Sprite3D", "KeyframeSequence", "VertexArray",
        "VertexBuffer", "World"};
    /** Names being loaded on this thread's chain of external references. */
    private static final Vector loading = new Vector();

    int p;

    private Loader() {
    }

    public static Object3D[] load(String name) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        if (loading.contains(name)) {
            throw new IOException("file refers to itself");
        }
        loading.addElement(name);
        try {
            return load(read(name), 0);
        } finally {
            loading.removeElement(name);
        }
    }

    public static Object3D[] load(byte[] data, int offset) throws IOException {
        if (data == null) {
            throw new NullPointerException();
        }
        if (offset < 0 || offset >= data.length) {
            throw new IndexOutOfBoundsException();
        }
        Loader loader = new Loader();
        try {
            return loader.parse(data, offset);
        } catch (RuntimeException e) {
            throw new IOException("bad M3G data (" + e.getClass().getName() + ")");
        } finally {
            loader.finalize();
        }
    }

    private static byte[] read(String name) throws IOException {
        InputStream in;
        if (name.startsWith("/")) {
            in = Loader.class.getResourceAsStream(name);
            if (in == null) {
                throw new IOException("no resource " + name);
            }
        } else {
            in = ((InputConnection) Connector.open(name, Connector.READ)).openInputStream();
        }
        try {
            byte[] buffer = new byte[1024];
            int length = 0;
            for (int n; (n = in.read(buffer, length, buffer.length - length)) > 0;) {
                length += n;
                if (length == buffer.length) {
                    byte[] grown = new byte[buffer.length * 2];
                    System.arraycopy(buffer, 0, grown, 0, length);
                    buffer = grown;
                }
            }
            byte[] data = new byte[length];
            System.arraycopy(buffer, 0, data, 0, length);
            return data;
        } finally {
            in.close();
        }
    }

    private static int u32(byte[] b, int at) {
        return (b[at] & 0xFF) | (b[at + 1] & 0xFF) << 8 | (b[at + 2] & 0xFF) << 16 | (b[at + 3] & 0xFF) << 24;
    }

    private static boolean startsWith(byte[] data, int at, byte[] signature) {
        if (data.length - at < signature.length) {
            return false;
        }
        for (int i = 0; i < signature.length; i++) {
            if (data[at + i] != signature[i]) {
                return false;
            }
        }
        return true;
    }

    /**
     * A PNG image as an Image2D of the format its colour type names: grey LUMINANCE,
     * grey with alpha LUMINANCE_ALPHA, colour RGB, colour with alpha (or a palette with
     * transparency) RGBA.
     */
    private Object3D[] parsePng(byte[] data, int at) throws IOException {
        // The signature, then IHDR: length, type, width, height, depth, colour type.
        if (data.length - at < 33) {
            throw new IOException("PNG cut short");
        }
        int format;
        switch (data[at + 25]) {
        case 0:
            format = Image2D.LUMINANCE;
            break;
        case 4:
            format = Image2D.LUMINANCE_ALPHA;
            break;
        case 2:
            format = Image2D.RGB;
            break;
        case 3:
            format = hasChunk(data, at, "tRNS") ? Image2D.RGBA : Image2D.RGB;
            break;
        case 6:
            format = Image2D.RGBA;
            break;
        default:
            throw new IOException("bad PNG colour type");
        }
        javax.microedition.lcdui.Image image;
        try {
            image = javax.microedition.lcdui.Image.createImage(data, at, data.length - at);
        } catch (IllegalArgumentException e) {
            throw new IOException("bad PNG image");
        }
        p = makeI();
        if (p == 0) {
            throw new OutOfMemoryError();
        }
        NTVsetFileType(FT_PNG);
        Image2D result = new Image2D(format, image);
        NTVsetExtRefObj(result.p);
        int[] roots = new int[1];
        if (NTVgetRootObjs(roots) != 1 || roots[0] != result.p) {
            throw new IOException("bad PNG image");
        }
        return new Object3D[] {result};
    }

    /** Whether a PNG holds a chunk of the type before its image data. */
    private static boolean hasChunk(byte[] data, int at, String type) {
        byte[] name = type.getBytes();
        for (int c = at + 8; c <= data.length - 8;) {
            int length = (data[c] & 0xFF) << 24 | (data[c + 1] & 0xFF) << 16 | (data[c + 2] & 0xFF) << 8
                    | (data[c + 3] & 0xFF);
            boolean match = true;
            for (int i = 0; i < 4; i++) {
                match &= data[c + 4 + i] == name[i];
            }
            if (match) {
                return true;
            }
            if (length < 0 || length > data.length - c - 12 || data[c + 4] == 'I' && data[c + 5] == 'D') {
                return false;
            }
            c += 12 + length;
        }
        return false;
    }

    private Object3D[] parse(byte[] data, int at) throws IOException {
        if (startsWith(data, at, PNG_SIGNATURE)) {
            return parsePng(data, at);
        }
        if (data.length - at < IDENTIFIER.length) {
            throw new IOException("not an M3G file");
        }
        for (int i = 0; i < IDENTIFIER.length; i++) {
            if (data[at + i] != IDENTIFIER[i]) {
                throw new IOException("not an M3G file");
            }
        }
        at += IDENTIFIER.length;
        p = makeI();
        if (p == 0) {
            throw new OutOfMemoryError();
        }
        NTVsetFileType(FT_M3G);
        int objects = 0;
        while (at < data.length) {
            if (data.length - at < SECTION_OVERHEAD) {
                throw new IOException("section cut short");
            }
            int compression = data[at] & 0xFF;
            int total = u32(data, at + 1);
            int uncompressed = u32(data, at + 5);
            if (total < SECTION_OVERHEAD || total > data.length - at || uncompressed < 0) {
                throw new IOException("bad section length");
            }
            byte[] stored = new byte[total - SECTION_OVERHEAD];
            System.arraycopy(data, at + 9, stored, 0, stored.length);
            if (NTVgetChecksum(compression, stored, total, uncompressed) != u32(data, at + total - 4)) {
                throw new IOException("bad section checksum");
            }
            byte[] objectData;
            if (compression == 0) {
                if (uncompressed != stored.length) {
                    throw new IOException("bad section length");
                }
                objectData = stored;
            } else if (compression == 1) {
                objectData = inflateBuffer(stored.length, uncompressed);
                if (NTVdecomp(stored, objectData) != 0) {
                    throw new IOException("bad compressed section");
                }
            } else {
                throw new IOException("unknown compression");
            }
            objects = parseObjects(objectData, objects);
            at += total;
        }
        if (objects == 0) {
            throw new IOException("no objects");
        }
        int[] roots = new int[objects];
        int count = NTVgetRootObjs(roots);
        if (count < 0) {
            throw new IOException("bad object graph");
        }
        Vector found = new Vector();
        for (int i = 0; i < count; i++) {
            Object3D o = Object3D.wrap(roots[i]);
            if (o != null) {
                found.addElement(o);
            }
        }
        Object3D[] result = new Object3D[found.size()];
        found.copyInto(result);
        attachUserParameters(result);
        return result;
    }

    /**
     * The buffer a compressed section inflates into, once its claimed length is one that
     * the stored bytes and the heap can hold.
     */
    private static byte[] inflateBuffer(int stored, int uncompressed) throws IOException {
        if (uncompressed > (long) stored * MAX_INFLATE_RATIO) {
            throw new IOException("compressed section claims " + uncompressed + " bytes from " + stored);
        }
        long heap = Runtime.getRuntime().totalMemory();
        if (uncompressed > heap) {
            throw new IOException("compressed section of " + uncompressed + " bytes is larger than the heap ("
                                  + heap + " bytes)");
        }
        try {
            return new byte[uncompressed];
        } catch (OutOfMemoryError e) {
            throw new IOException("no room for a compressed section of " + uncompressed + " bytes");
        }
    }

    private static String chunkName(int type) {
        return type < CHUNK_NAMES.length ? CHUNK_NAMES[type] : "chunk type " + type;
    }

    private int parseObjects(byte[] data, int objects) throws IOException {
        int at = 0;
        while (at < data.length) {
            if (data.length - at < 5) {
                throw new IOException("object cut short");
            }
            int type = data[at] & 0xFF;
            int length = u32(data, at + 1);
            if (length < 0 || length > data.length - at - 5) {
                throw new IOException("bad object length");
            }
            if (type == EXTERNAL_REFERENCE) {
                NTVsetExtRefObj(external(data, at + 5, length));
                objects++;
            } else {
                byte[] chunk = new byte[length + 5];
                System.arraycopy(data, at, chunk, 0, chunk.length);
                int held;
                try {
                    held = NTVparseObjChunk(chunk, 0);
                } catch (RuntimeException e) {
                    held = -1;
                }
                if (held < 0) {
                    throw new IOException("object " + (objects + 1) + " (" + chunkName(type) + ") refused");
                }
                objects = held;
            }
            at += 5 + length;
        }
        return objects;
    }

    /** The first root of the file an external reference names. */
    private static int external(byte[] data, int at, int length) throws IOException {
        int end = at;
        while (end < at + length && data[end] != 0) {
            end++;
        }
        if (end != at + length - 1) {
            throw new IOException("bad external reference");
        }
        String uri = new String(data, at, end - at, "UTF-8");
        Object3D[] loaded = load(uri);
        if (loaded.length == 0) {
            throw new IOException("empty external reference");
        }
        return loaded[0].p;
    }

    /** Gives every loaded object with user parameters a Hashtable of them. */
    private static void attachUserParameters(Object3D[] roots) {
        Vector pending = new Vector();
        Hashtable seen = new Hashtable();
        for (int i = 0; i < roots.length; i++) {
            pending.addElement(roots[i]);
        }
        while (!pending.isEmpty()) {
            Object3D o = (Object3D) pending.lastElement();
            pending.removeElementAt(pending.size() - 1);
            if (o == null || seen.put(o, o) != null) {
                continue;
            }
            Hashtable parameters = o.userParameters();
            if (parameters != null) {
                o.setUserObject(parameters);
            }
            Object3D[] references = new Object3D[o.getReferences(null)];
            o.getReferences(references);
            for (int i = 0; i < references.length; i++) {
                pending.addElement(references[i]);
            }
        }
    }

    static native int makeI();

    private native void closeI();

    native void finalize();

    native void NTVsetFileType(int type);

    native int NTVparseObjChunk(byte[] chunk, int trailer);

    native void NTVsetExtRefObj(int object);

    native int NTVgetRootObjs(int[] roots);

    native int NTVgetRoots(int[] objects, int[] roots, boolean unused);

    native int NTVparseSection(byte[] data, int[] externals, int[] created, int trailer);

    static native int NTVgetChecksum(int compression, byte[] data, int totalLength, int uncompressedLength);

    native int NTVdecomp(byte[] source, byte[] destination);
}
