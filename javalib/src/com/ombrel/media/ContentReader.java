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
 * at most twice while it is read: never in a buffer grown by doubling.
 */
public final class ContentReader {
    private static final int BLOCK = 4096;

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

    public static byte[] read(final InputStream in) throws IOException {
        return read(new Source() {
            public int read(byte[] b, int off, int len) throws IOException {
                return in.read(b, off, len);
            }
        }, in.available());
    }

    public static byte[] read(final SourceStream in) throws IOException {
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

    private static byte[] read(final InputStream in, long length) throws IOException {
        return read(new Source() {
            public int read(byte[] b, int off, int len) throws IOException {
                return in.read(b, off, len);
            }
        }, length);
    }

    /** The whole stream: first the length it announced (if any) at once, then what follows in blocks. */
    private static byte[] read(Source in, long announced) throws IOException {
        if (announced <= 0 || announced > Integer.MAX_VALUE) {
            return readBlocks(in, null, 0);
        }
        byte[] first = new byte[(int) announced];
        int length = fill(in, first);
        if (length < first.length) {
            return copy(first, length);
        }
        return readBlocks(in, first, length);
    }

    /** Blocks until the stream ends, after `first` (of which `firstLength` bytes count). */
    private static byte[] readBlocks(Source in, byte[] first, int firstLength) throws IOException {
        Vector blocks = new Vector();
        int total = firstLength;
        int last = BLOCK;
        while (last == BLOCK) {
            byte[] block = new byte[BLOCK];
            last = fill(in, block);
            if (last > 0) {
                blocks.addElement(block);
                total += last;
            }
        }
        if (blocks.isEmpty() && first != null) {
            return first;
        }
        byte[] all = new byte[total];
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

    private static byte[] copy(byte[] bytes, int length) {
        byte[] result = new byte[length];
        System.arraycopy(bytes, 0, result, 0, length);
        return result;
    }
}
