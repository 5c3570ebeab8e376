package com.ombrel.media;

import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;
import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.InputConnection;
import javax.microedition.media.MediaException;
import javax.microedition.media.protocol.SourceStream;

/**
 * Reads a player's content whole: from a stream, from a data source's stream, or from the
 * place a locator names ("http:" and "https:" through the platform's HTTP connection, with
 * the permission check an HTTP open has; "resource:" from the application's JAR). A
 * stream is read by the length it announces, else in blocks, so that the content is held
 * at most twice while it is read: never in a buffer grown by doubling. Content beyond what
 * a player holds (MAX_CONTENT, and no more than the heap) is refused with a MediaException
 * that names the limit: an announced length at once, a stream once it passes the limit.
 */
public final class ContentReader {
    private static final int BLOCK = 4096;
    /** The most bytes of content a player holds (the application's heap may hold fewer). */
    private static final int MAX_CONTENT = 16 * 1024 * 1024;

    /** The bytes a locator names and their MIME type (null when the source names none). */
    public static final class Content {
        public final byte[] bytes;
        public final String type;

        Content(byte[] bytes, String type) {
            this.bytes = bytes;
            this.type = type;
        }
    }

    private interface Source {
        int read(byte[] b, int off, int len) throws IOException;
    }

    private ContentReader() {
    }

    /** Whether a locator names content this reader fetches. */
    public static boolean fetches(String locator) {
        return locator.startsWith("http://") || locator.startsWith("https://") || locator.startsWith("resource:");
    }

    public static byte[] read(final InputStream in) throws IOException, MediaException {
        return read(new Source() {
            public int read(byte[] b, int off, int len) throws IOException {
                return in.read(b, off, len);
            }
        }, in.available());
    }

    public static byte[] read(final SourceStream in) throws IOException, MediaException {
        return read(new Source() {
            public int read(byte[] b, int off, int len) throws IOException {
                return in.read(b, off, len);
            }
        }, in.getContentLength());
    }

    /** The content at an "http:", "https:" or "resource:" locator. */
    public static Content fetch(String locator) throws IOException, MediaException {
        Connection connection = Connector.open(locator, Connector.READ);
        try {
            String type = null;
            long length = -1;
            if (connection instanceof HttpConnection) {
                HttpConnection http = (HttpConnection) connection;
                int status = http.getResponseCode();
                if (status != HttpConnection.HTTP_OK) {
                    throw new MediaException("no content at " + locator + ": HTTP status " + status);
                }
                type = http.getType();
                length = http.getLength();
            }
            InputStream in = ((InputConnection) connection).openInputStream();
            try {
                return new Content(length >= 0 ? read(in, length) : read(in), type);
            } finally {
                in.close();
            }
        } finally {
            connection.close();
        }
    }

    private static byte[] read(final InputStream in, long length) throws IOException, MediaException {
        return read(new Source() {
            public int read(byte[] b, int off, int len) throws IOException {
                return in.read(b, off, len);
            }
        }, length);
    }

    /**
     * The whole stream: first the length it announced (if any) at once, then what follows in
     * blocks, up to the limit: an announced length beyond it is refused before anything is
     * read, a stream that goes on past it as soon as it does.
     */
    private static byte[] read(Source in, long announced) throws IOException, MediaException {
        int limit = limit();
        if (announced > limit) {
            throw tooLarge(announced + " bytes", limit);
        }
        if (announced <= 0) {
            return readBlocks(in, null, 0, limit);
        }
        byte[] first = allocate((int) announced, announced, limit);
        int length = fill(in, first);
        if (length < first.length) {
            return copy(first, length, limit);
        }
        return readBlocks(in, first, length, limit);
    }

    /** The most content a player takes: MAX_CONTENT, and no more than the application's heap. */
    private static int limit() {
        return (int) Math.min(MAX_CONTENT, Runtime.getRuntime().totalMemory());
    }

    private static MediaException tooLarge(String size, int limit) {
        return new MediaException("content of " + size + " is more than a player holds: at most " + limit
                + " bytes (" + MAX_CONTENT + ", and no more than the application's heap)");
    }

    /**
     * A buffer of `length` bytes for content of `content` bytes so far, or the refusal that
     * names the limit when the heap has no room for it.
     */
    private static byte[] allocate(int length, long content, int limit) throws MediaException {
        try {
            return new byte[length];
        } catch (OutOfMemoryError e) {
            throw new MediaException("content of " + content + " bytes does not fit in the memory the application"
                    + " has left (a player holds at most " + limit + " bytes)");
        }
    }

    /** Blocks until the stream ends, after `first` (of which `firstLength` bytes count). */
    private static byte[] readBlocks(Source in, byte[] first, int firstLength, int limit)
            throws IOException, MediaException {
        Vector blocks = new Vector();
        int total = firstLength;
        int last = BLOCK;
        while (last == BLOCK) {
            byte[] block = allocate(BLOCK, total + BLOCK, limit);
            last = fill(in, block);
            if (last > 0) {
                blocks.addElement(block);
                total += last;
            }
            if (total > limit) {
                throw tooLarge("more than " + limit + " bytes", limit);
            }
        }
        if (blocks.isEmpty() && first != null) {
            return first;
        }
        byte[] all = allocate(total, total, limit);
        int at = firstLength;
        if (first != null) {
            System.arraycopy(first, 0, all, 0, firstLength);
        }
        for (int i = 0; i < blocks.size(); i++) {
            int n = Math.min(BLOCK, total - at);
            System.arraycopy((byte[]) blocks.elementAt(i), 0, all, at, n);
            at += n;
        }
        return all;
    }

    /** Reads until `into` is full or the stream ends: the bytes read. */
    private static int fill(Source in, byte[] into) throws IOException {
        int length = 0;
        for (int n; length < into.length && (n = in.read(into, length, into.length - length)) > 0;) {
            length += n;
        }
        return length;
    }

    private static byte[] copy(byte[] bytes, int length, int limit) throws MediaException {
        byte[] result = allocate(length, length, limit);
        System.arraycopy(bytes, 0, result, 0, length);
        return result;
    }
}
