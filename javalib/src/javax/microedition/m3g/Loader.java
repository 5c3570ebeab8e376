package javax.microedition.m3g;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Hashtable;
import java.util.Vector;

import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.ContentConnection;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.InputConnection;

/**
 * Reads M3G files: the file identifier, then sections (compression, lengths, object
 * data, Adler-32 checksum), each holding object chunks that the engine loader turns
 * into objects. External references are loaded first and handed to the engine loader
 * in order. Files are untrusted: every length is checked, and any fault ends the load
 * with an IOException.
 *
 * A file is read as a stream, one object at a time, so that it never lies in the heap
 * whole. A compressed section is inflated whole: its stored bytes and the inflated ones
 * are held together while it inflates, and the inflated ones while its objects are read.
 * A resource's stream is the VM's copy of the archive entry, also in the heap: at a
 * compressed section the rest of the entry is taken out and the stream closed before the
 * section inflates, so that no third copy of the section is held. A connection that a
 * name opened is closed on every path.
 */
public class Loader {
    private static final byte[] IDENTIFIER = {
        (byte) 0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, (byte) 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    private static final byte[] PNG_SIGNATURE = {(byte) 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    private static final int FT_M3G = 0;
    private static final int FT_PNG = 2;
    private static final int SECTION_HEADER = 9;
    private static final int SECTION_OVERHEAD = 13;
    private static final int OBJECT_HEADER = 5;
    private static final int IMAGE2D = 10;
    private static final int TEXTURE2D = 17;
    private static final int EXTERNAL_REFERENCE = 255;
    /**
     * The most bytes the objects of one load (with its external references) may take outside
     * the Java heap, where the engine keeps them: a stream that goes on making objects ends
     * at this bound, not when the machine's memory runs out.
     */
    static final int MAX_OBJECT_BYTES = 16 * 1024 * 1024;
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
    /** The engine's bytes in use when this load began. */
    private int bytesAtStart;
    /** The sizes of the images loaded so far, {width, height} by object index, for messages. */
    private final Hashtable imageSizes = new Hashtable();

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
            return loadNamed(name);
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
        if (startsWith(data, offset, data.length, PNG_SIGNATURE)) {
            return run(null, data, offset);
        }
        return run(new Source(new ByteArrayInputStream(data, offset, data.length - offset), data.length - offset,
                              false), null, 0);
    }

    /** A resource of the application, or what a connection of that name reads. */
    private static Object3D[] loadNamed(String name) throws IOException {
        if (name.startsWith("/")) {
            InputStream in = Loader.class.getResourceAsStream(name);
            if (in == null) {
                throw new IOException("no resource " + name);
            }
            try {
                return run(new Source(in, in.available(), true), null, 0);
            } finally {
                in.close();
            }
        }
        Connection connection = Connector.open(name, Connector.READ);
        try {
            if (!(connection instanceof InputConnection)) {
                throw new IOException("not a stream: " + name);
            }
            long length = -1;
            if (connection instanceof HttpConnection) {
                HttpConnection http = (HttpConnection) connection;
                int status = http.getResponseCode();
                if (status != HttpConnection.HTTP_OK) {
                    String message = http.getResponseMessage();
                    throw new IOException("HTTP " + status + (message != null ? " " + message : "") + ": " + name);
                }
            }
            if (connection instanceof ContentConnection) {
                length = ((ContentConnection) connection).getLength();
            }
            InputStream in = ((InputConnection) connection).openInputStream();
            try {
                int known = length >= 0 && length <= Integer.MAX_VALUE ? (int) length : -1;
                return run(new Source(in, known, false), null, 0);
            } finally {
                in.close();
            }
        } finally {
            connection.close();
        }
    }

    /**
     * One load on an engine loader of its own: a PNG image held whole (data from at on),
     * or the M3G file or PNG image of a source.
     */
    private static Object3D[] run(Source source, byte[] data, int at) throws IOException {
        Loader loader = new Loader();
        loader.bytesAtStart = NTVbytesInUse();
        try {
            return data != null ? loader.parsePng(data, at) : loader.parse(source);
        } catch (RuntimeException e) {
            throw new IOException("bad M3G data (" + e.getClass().getName() + ")");
        } finally {
            loader.finalize();
        }
    }

    /** The bytes of a stream, read as asked, with the count left when it is known. */
    private static final class Source {
        InputStream in;
        /** Bytes left; -1 when the stream's length is not known. */
        int left;
        /** Whether the stream's bytes lie in the heap already (a resource). */
        private boolean inHeap;

        Source(InputStream in, int length, boolean inHeap) {
            this.in = in;
            left = length;
            this.inHeap = inHeap;
        }

        /**
         * Lets a stream whose bytes lie in the heap go: the bytes left are read into an array
         * of their own and the stream is closed, so that the heap holds them once.
         */
        void letGoOfTheHeldStream() throws IOException {
            if (!inHeap) {
                return;
            }
            byte[] rest = allocate(left, "rest of the file");
            readFully(rest, 0, rest.length, "file cut short");
            in.close();
            in = new ByteArrayInputStream(rest);
            left = rest.length;
            inHeap = false;
        }

        /** Up to length bytes; fewer only at the end of the stream. */
        int readUpTo(byte[] b, int off, int length) throws IOException {
            int done = 0;
            for (int n; done < length && (n = in.read(b, off + done, length - done)) > 0;) {
                done += n;
            }
            if (left >= 0) {
                left = Math.max(left - done, 0);
            }
            return done;
        }

        void readFully(byte[] b, int off, int length, String shortMessage) throws IOException {
            if (readUpTo(b, off, length) != length) {
                throw new IOException(shortMessage);
            }
        }
    }

    private static int u32(byte[] b, int at) {
        return (b[at] & 0xFF) | (b[at + 1] & 0xFF) << 8 | (b[at + 2] & 0xFF) << 16 | (b[at + 3] & 0xFF) << 24;
    }

    private static boolean startsWith(byte[] data, int at, int end, byte[] signature) {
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

    /**
     * A new array of the size a section claims, once the heap can hold it; what the
     * message names is the array's use.
     */
    private static byte[] allocate(int size, String what) throws IOException {
        long heap = Runtime.getRuntime().totalMemory();
        if (size > heap) {
            throw new IOException(what + " of " + size + " bytes is larger than the heap (" + heap + " bytes)");
        }
        try {
            return new byte[size];
        } catch (OutOfMemoryError e) {
            throw new IOException("no room in the heap for the " + what + " of " + size + " bytes");
        }
    }

    /** The whole of a stream whose first bytes were read: a PNG image. */
    private static byte[] readAll(byte[] head, int headLength, Source source) throws IOException {
        byte[] buffer = allocate(headLength + (source.left >= 0 ? source.left : 1024), "PNG image");
        System.arraycopy(head, 0, buffer, 0, headLength);
        int length = headLength;
        for (int n; (n = source.readUpTo(buffer, length, buffer.length - length)) > 0;) {
            length += n;
            if (length == buffer.length) {
                byte[] grown = allocate(buffer.length * 2, "PNG image");
                System.arraycopy(buffer, 0, grown, 0, length);
                buffer = grown;
            }
        }
        if (length == buffer.length) {
            return buffer;
        }
        byte[] data = new byte[length];
        System.arraycopy(buffer, 0, data, 0, length);
        return data;
    }

    /** Adler-32 of the bytes given so far, as the section trailer holds it. */
    private static final class Adler32 {
        private static final int MODULUS = 65521;
        /** The most bytes whose sums cannot pass the largest int before they are reduced. */
        private static final int RUN = 3800;
        private int a = 1, b;

        void update(byte[] data, int at, int length) {
            while (length > 0) {
                int n = Math.min(length, RUN);
                length -= n;
                for (; n > 0; n--) {
                    a += data[at++] & 0xFF;
                    b += a;
                }
                a %= MODULUS;
                b %= MODULUS;
            }
        }

        int value() {
            return b << 16 | a;
        }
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

    private Object3D[] parse(Source source) throws IOException {
        byte[] head = new byte[IDENTIFIER.length];
        int headLength = source.readUpTo(head, 0, head.length);
        if (startsWith(head, 0, headLength, PNG_SIGNATURE)) {
            return parsePng(readAll(head, headLength, source), 0);
        }
        if (!startsWith(head, 0, headLength, IDENTIFIER)) {
            throw new IOException("not an M3G file");
        }
        p = makeI();
        if (p == 0) {
            throw new OutOfMemoryError();
        }
        NTVsetFileType(FT_M3G);
        int objects = 0;
        byte[] header = new byte[SECTION_HEADER];
        for (int n; (n = source.readUpTo(header, 0, SECTION_HEADER)) > 0;) {
            if (n < SECTION_HEADER) {
                throw new IOException("section cut short");
            }
            objects = parseSection(source, header, objects);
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
     * The section whose header was read: its objects, then its checksum. Objects of an
     * uncompressed section come straight from the stream; a compressed one is read whole
     * and inflated first.
     */
    private int parseSection(Source source, byte[] header, int objects) throws IOException {
        int compression = header[0] & 0xFF;
        int total = u32(header, 1);
        int uncompressed = u32(header, 5);
        if (total < SECTION_OVERHEAD || uncompressed < 0 || source.left >= 0 && total - SECTION_HEADER > source.left) {
            throw new IOException("bad section length");
        }
        int stored = total - SECTION_OVERHEAD;
        Adler32 checksum = new Adler32();
        checksum.update(header, 0, SECTION_HEADER);
        if (compression == 0) {
            if (uncompressed != stored) {
                throw new IOException("bad section length");
            }
            objects = parseObjects(source, stored, checksum, objects);
        } else if (compression == 1) {
            byte[] data = allocate(stored, "compressed section");
            source.readFully(data, 0, stored, "section cut short");
            checksum.update(data, 0, stored);
            source.letGoOfTheHeldStream();
            byte[] objectData = inflateBuffer(stored, uncompressed);
            if (NTVdecomp(data, objectData) != 0) {
                throw new IOException("bad compressed section");
            }
            data = null;
            objects = parseInflated(objectData, objects);
        } else {
            throw new IOException("unknown compression");
        }
        byte[] trailer = new byte[4];
        source.readFully(trailer, 0, 4, "section cut short");
        if (checksum.value() != u32(trailer, 0)) {
            throw new IOException("bad section checksum");
        }
        return objects;
    }

    /**
     * The buffer a compressed section inflates into, once its claimed length is one that
     * the stored bytes and the heap can hold.
     */
    private static byte[] inflateBuffer(int stored, int uncompressed) throws IOException {
        if (uncompressed > (long) stored * MAX_INFLATE_RATIO) {
            throw new IOException("compressed section claims " + uncompressed + " bytes from " + stored);
        }
        return allocate(uncompressed, "inflated section");
    }

    /**
     * The objects of an inflated section. Without external references they go to the
     * engine loader in one call, so that the heap holds their bytes once; the loader
     * checks first what it can tell by index (a texture's image), as the engine gives
     * no index for a refusal inside a section.
     */
    private int parseInflated(byte[] data, int objects) throws IOException {
        int count = 0;
        for (int at = 0; at < data.length; count++) {
            if (data.length - at < OBJECT_HEADER) {
                throw new IOException("object cut short");
            }
            int type = data[at] & 0xFF;
            int size = u32(data, at + 1);
            if (size < 0 || size > data.length - at - OBJECT_HEADER) {
                throw new IOException("bad object length");
            }
            if (type == EXTERNAL_REFERENCE) {
                return parseObjects(new Source(new ByteArrayInputStream(data), data.length, false), data.length, null,
                                    objects);
            }
            int index = objects + count + 1;
            if (type == IMAGE2D) {
                noteImageChunk(index, data, at, OBJECT_HEADER + size);
            } else if (type == TEXTURE2D) {
                String problem = textureProblem(data, at, OBJECT_HEADER + size);
                if (problem != null) {
                    throw new IOException("object " + index + " (Texture2D) refused: " + problem);
                }
            }
            at += OBJECT_HEADER + size;
        }
        int held;
        try {
            held = NTVparseSection(data, null, null, 0);
        } catch (RuntimeException e) {
            held = -1;
        }
        if (held < 0) {
            throw new IOException("an object of the compressed section of objects " + (objects + 1) + " to "
                                  + (objects + count) + " refused");
        }
        checkObjectBytes();
        return objects + count;
    }

    /** Ends the load once its objects take more outside the heap than one load may. */
    private void checkObjectBytes() throws IOException {
        if (NTVbytesInUse() - bytesAtStart > MAX_OBJECT_BYTES) {
            throw new IOException("the objects of one load may take at most " + MAX_OBJECT_BYTES
                                  + " bytes outside the heap");
        }
    }

    private static String chunkName(int type) {
        return type < CHUNK_NAMES.length ? CHUNK_NAMES[type] : "chunk type " + type;
    }

    /**
     * The length bytes of object chunks that the source holds next, each fed to the engine
     * loader as it is read; checksum (when given) takes every byte read.
     */
    private int parseObjects(Source source, int length, Adler32 checksum, int objects) throws IOException {
        byte[] header = new byte[OBJECT_HEADER];
        while (length > 0) {
            if (length < OBJECT_HEADER) {
                throw new IOException("object cut short");
            }
            source.readFully(header, 0, OBJECT_HEADER, "object cut short");
            int type = header[0] & 0xFF;
            int size = u32(header, 1);
            if (size < 0 || size > length - OBJECT_HEADER) {
                throw new IOException("bad object length");
            }
            byte[] chunk = allocate(OBJECT_HEADER + size, "object");
            System.arraycopy(header, 0, chunk, 0, OBJECT_HEADER);
            source.readFully(chunk, OBJECT_HEADER, size, "object cut short");
            if (checksum != null) {
                checksum.update(chunk, 0, chunk.length);
            }
            length -= chunk.length;
            if (type == EXTERNAL_REFERENCE) {
                Object3D referenced = external(chunk, OBJECT_HEADER, size);
                objects++;
                noteImage(objects, referenced);
                NTVsetExtRefObj(referenced.p);
                checkObjectBytes();
                continue;
            }
            int held;
            try {
                held = NTVparseObjChunk(chunk, 0);
            } catch (RuntimeException e) {
                held = -1;
            }
            if (held < 0) {
                throw new IOException(refusal(objects + 1, type, chunk));
            }
            checkObjectBytes();
            objects = held;
            if (type == IMAGE2D) {
                noteImageChunk(objects, chunk, 0, chunk.length);
            }
        }
        return objects;
    }

    /** Why the object of this index was refused, as far as the loader can tell. */
    private String refusal(int index, int type, byte[] chunk) {
        String message = "object " + index + " (" + chunkName(type) + ") refused";
        String problem = type == TEXTURE2D ? textureProblem(chunk, 0, chunk.length) : null;
        return problem != null ? message + ": " + problem : message;
    }

    /** What keeps the image that a Texture2D chunk names from being a texture, or null. */
    private String textureProblem(byte[] data, int start, int length) {
        // The Object3D, then Transformable (a flag and 10 floats, a flag and 16 floats),
        // then the image's index.
        int end = start + length;
        int at = object3dEnd(data, start, end);
        for (int part = 0; part < 2 && at >= 0 && at < end; part++) {
            at += 1 + (data[at] != 0 ? (part == 0 ? 40 : 64) : 0);
        }
        int[] size = at >= 0 && at + 4 <= end ? (int[]) imageSizes.get(new Integer(u32(data, at))) : null;
        return size != null ? Texture2D.imageProblem(size[0], size[1]) : null;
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

    /** An Image2D chunk: its format, its mutability, then its width and height. */
    private void noteImageChunk(int index, byte[] data, int start, int length) {
        int at = object3dEnd(data, start, start + length);
        if (at >= 0 && at + 10 <= start + length) {
            imageSizes.put(new Integer(index), new int[] {u32(data, at + 2), u32(data, at + 6)});
        }
    }

    private void noteImage(int index, Object3D object) {
        if (object instanceof Image2D) {
            Image2D image = (Image2D) object;
            imageSizes.put(new Integer(index), new int[] {image.getWidth(), image.getHeight()});
        }
    }

    /** The first root of the file an external reference names. */
    private static Object3D external(byte[] data, int at, int length) throws IOException {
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
        return loaded[0];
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

    private static native int NTVbytesInUse();
}
