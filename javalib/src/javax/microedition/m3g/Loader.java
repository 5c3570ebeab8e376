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

import com.ombrel.graphics.m3g.Adler32;
import com.ombrel.graphics.m3g.ChunkBytes;
import com.ombrel.graphics.m3g.HeapArrays;
import com.ombrel.graphics.m3g.LoaderSource;
import com.ombrel.graphics.m3g.PngHeader;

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
 * name opened is closed on every path. The reading of streams, checksums, chunk fields
 * and PNG headers is in com.ombrel.graphics.m3g; this class drives the engine loader.
 */
public class Loader {
    private static final byte[] IDENTIFIER = {
        (byte) 0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, (byte) 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    private static final int FT_M3G = 0;
    private static final int FT_PNG = 2;
    private static final int SECTION_HEADER = 9;
    private static final int SECTION_OVERHEAD = 13;
    private static final int OBJECT_HEADER = ChunkBytes.OBJECT_HEADER;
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
        if (PngHeader.isPng(data, offset, data.length)) {
            return run(null, data, offset);
        }
        int length = data.length - offset;
        return run(new LoaderSource(new ByteArrayInputStream(data, offset, length), length, false), null, 0);
    }

    /** A resource of the application, or what a connection of that name reads. */
    private static Object3D[] loadNamed(String name) throws IOException {
        if (name.startsWith("/")) {
            InputStream in = Loader.class.getResourceAsStream(name);
            if (in == null) {
                throw new IOException("no resource " + name);
            }
            try {
                return run(new LoaderSource(in, in.available(), true), null, 0);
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
                return run(new LoaderSource(in, known, false), null, 0);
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
    private static Object3D[] run(LoaderSource source, byte[] data, int at) throws IOException {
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

    /** A PNG image as an Image2D of the format its colour type names. */
    private Object3D[] parsePng(byte[] data, int at) throws IOException {
        int format = PngHeader.format(data, at);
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

    private Object3D[] parse(LoaderSource source) throws IOException {
        byte[] head = new byte[IDENTIFIER.length];
        int headLength = source.readUpTo(head, 0, head.length);
        if (PngHeader.isPng(head, 0, headLength)) {
            return parsePng(source.readAll(head, headLength), 0);
        }
        if (!ChunkBytes.startsWith(head, 0, headLength, IDENTIFIER)) {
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
    private int parseSection(LoaderSource source, byte[] header, int objects) throws IOException {
        int compression = header[0] & 0xFF;
        int total = ChunkBytes.u32(header, 1);
        int uncompressed = ChunkBytes.u32(header, 5);
        int left = source.left();
        if (total < SECTION_OVERHEAD || uncompressed < 0 || left >= 0 && total - SECTION_HEADER > left) {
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
            byte[] data = HeapArrays.allocate(stored, "compressed section");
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
        if (checksum.value() != ChunkBytes.u32(trailer, 0)) {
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
        return HeapArrays.allocate(uncompressed, "inflated section");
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
            int size = ChunkBytes.u32(data, at + 1);
            if (size < 0 || size > data.length - at - OBJECT_HEADER) {
                throw new IOException("bad object length");
            }
            if (type == EXTERNAL_REFERENCE) {
                LoaderSource section = new LoaderSource(new ByteArrayInputStream(data), data.length, false);
                return parseObjects(section, data.length, null, objects);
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

    /**
     * The length bytes of object chunks that the source holds next, each fed to the engine
     * loader as it is read; checksum (when given) takes every byte read.
     */
    private int parseObjects(LoaderSource source, int length, Adler32 checksum, int objects) throws IOException {
        byte[] header = new byte[OBJECT_HEADER];
        while (length > 0) {
            if (length < OBJECT_HEADER) {
                throw new IOException("object cut short");
            }
            source.readFully(header, 0, OBJECT_HEADER, "object cut short");
            int type = header[0] & 0xFF;
            int size = ChunkBytes.u32(header, 1);
            if (size < 0 || size > length - OBJECT_HEADER) {
                throw new IOException("bad object length");
            }
            byte[] chunk = HeapArrays.allocate(OBJECT_HEADER + size, "object");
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
        String message = "object " + index + " (" + ChunkBytes.name(type) + ") refused";
        String problem = type == TEXTURE2D ? textureProblem(chunk, 0, chunk.length) : null;
        return problem != null ? message + ": " + problem : message;
    }

    /** What keeps the image that a Texture2D chunk names from being a texture, or null. */
    private String textureProblem(byte[] data, int start, int length) {
        int[] size = (int[]) imageSizes.get(new Integer(ChunkBytes.textureImage(data, start, length)));
        return size != null ? Texture2D.imageProblem(size[0], size[1]) : null;
    }

    /** An Image2D chunk: its size, for the messages of textures over it. */
    private void noteImageChunk(int index, byte[] data, int start, int length) {
        int[] size = ChunkBytes.imageSize(data, start, length);
        if (size != null) {
            imageSizes.put(new Integer(index), size);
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
