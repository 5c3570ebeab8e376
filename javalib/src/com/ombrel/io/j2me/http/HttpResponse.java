package com.ombrel.io.j2me.http;

import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;

/**
 * The response as it comes from the network: status line, header fields, then a body
 * framed by chunks, a Content-Length or the end of the connection. Everything read
 * from the network is checked before it is used; a response that breaks the rules is
 * an IOException. A chunk size has at most 8 hex digits. A body piece of 8 KB or more
 * goes straight into the application's array when the buffer is empty, so a large read
 * costs one native call and no copy here. Redirects are not followed: the application
 * sees them as they come. Interim (1xx) responses before the final one are passed over,
 * as a client must take them; 101 is final. A folded field line continues its field after
 * one space; Content-Length fields that differ are an IOException; a chunked body has no
 * length, whatever Content-Length says.
 */
public final class HttpResponse {
    /** Longest status or header line, and most header fields, that are taken. */
    public static final int MAX_LINE = 8192;
    public static final int MAX_FIELDS = 256;
    /** Most interim (1xx) responses taken before the final one. */
    public static final int MAX_INTERIM = 32;
    private static final int BUFFER_SIZE = 32768;
    /** Body reads of at least this many bytes bypass the buffer when it is empty. */
    private static final int DIRECT_READ = 8192;

    private final ByteSource source;
    private final byte[] buffer = new byte[BUFFER_SIZE];
    private int position;
    private int limit;
    private boolean sourceEnded;

    private int code;
    private String message;
    private final Vector keys = new Vector();
    private final Vector values = new Vector();

    // Body framing.
    private boolean chunked;
    private long remaining = -1;  // of the Content-Length or the current chunk; -1: to the end
    private long length = -1;
    private boolean bodyEnded;

    /**
     * Reads the status line and the header fields of the final response, past any interim
     * (1xx) ones; a body follows unless noBody.
     */
    public HttpResponse(ByteSource source, boolean noBody) throws IOException {
        this.source = source;
        readHead();
        for (int interim = 1; isInterim(code); interim++) {
            if (interim > MAX_INTERIM) {
                throw new IOException("too many interim responses");
            }
            readHead();
        }
        boolean chunkedCoding = "chunked".equalsIgnoreCase(trimmed(getHeaderField("Transfer-Encoding")));
        // A chunked body frames itself: a Content-Length beside it is passed over, and the
        // length is unknown. Otherwise every Content-Length field must name one length.
        length = chunkedCoding ? -1 : announcedLength();
        if (noBody || code == 204 || code == 304 || (code >= 100 && code < 200)) {
            bodyEnded = true;
        } else if (chunkedCoding) {
            chunked = true;
            remaining = 0;
        } else if (length >= 0) {
            remaining = length;
            bodyEnded = remaining == 0;
        }
    }

    /** The body's length as the head gives it; -1 when unknown (no length, or chunked). */
    public long getLength() {
        return length;
    }

    // The one length that every Content-Length field (and every element of a field's
    // comma-separated list) names; -1 without a field. Fields that differ leave the body's
    // end unknown, so the response is refused.
    private long announcedLength() throws IOException {
        long found = -1;
        for (int i = 0; i < keys.size(); i++) {
            if (!"Content-Length".equalsIgnoreCase((String) keys.elementAt(i))) {
                continue;
            }
            String list = (String) values.elementAt(i);
            for (int start = 0; start <= list.length();) {
                int comma = list.indexOf(',', start);
                int end = comma < 0 ? list.length() : comma;
                long value = parseLength(list.substring(start, end).trim());
                if (found >= 0 && value != found) {
                    throw new IOException("Content-Length fields that differ (" + found + " and " + value + ")");
                }
                found = value;
                start = end + 1;
            }
        }
        return found;
    }

    public int getCode() {
        return code;
    }

    public String getMessage() {
        return message;
    }

    public int getFieldCount() {
        return keys.size();
    }

    public String getKey(int n) {
        return n >= 0 && n < keys.size() ? (String) keys.elementAt(n) : null;
    }

    public String getValue(int n) {
        return n >= 0 && n < values.size() ? (String) values.elementAt(n) : null;
    }

    /** The last field of that name (letters compared without case), or null. */
    public String getHeaderField(String name) {
        if (name == null) {
            return null;
        }
        for (int i = keys.size() - 1; i >= 0; i--) {
            if (name.equalsIgnoreCase((String) keys.elementAt(i))) {
                return (String) values.elementAt(i);
            }
        }
        return null;
    }

    /** The body's bytes: up to length, -1 at its end. */
    public int readBody(byte[] b, int offset, int length) throws IOException {
        if (length == 0) {
            return 0;
        }
        if (bodyEnded) {
            return -1;
        }
        if (chunked && remaining == 0) {
            remaining = nextChunkSize();
            if (remaining == 0) {
                readFields(new Vector(), new Vector());  // trailer
                bodyEnded = true;
                return -1;
            }
        }
        int wanted = remaining >= 0 && remaining < length ? (int) remaining : length;
        int got = take(b, offset, wanted);
        if (got < 0) {
            if (remaining > 0) {
                throw new IOException("connection closed before the end of the response");
            }
            bodyEnded = true;
            return -1;
        }
        if (remaining > 0) {
            remaining -= got;
            if (remaining == 0 && chunked) {
                expectLineEnd();
            } else if (remaining == 0) {
                bodyEnded = true;
            }
        }
        return got;
    }

    /** Body bytes that can be read without waiting for the network. */
    public int bufferedBody() {
        int buffered = limit - position;
        return remaining >= 0 && remaining < buffered ? (int) remaining : buffered;
    }

    /** The body as a stream. */
    public InputStream bodyStream() {
        return new InputStream() {
            private final byte[] one = new byte[1];

            public int read() throws IOException {
                return readBody(one, 0, 1) < 0 ? -1 : one[0] & 0xFF;
            }

            public int read(byte[] b, int offset, int length) throws IOException {
                if (offset < 0 || length < 0 || offset > b.length - length) {
                    throw new IndexOutOfBoundsException();
                }
                return readBody(b, offset, length);
            }

            public int available() {
                return bufferedBody();
            }
        };
    }

    // ---- Framing -------------------------------------------------------------------

    // One response's status line and header fields, in place of any read before.
    private void readHead() throws IOException {
        keys.removeAllElements();
        values.removeAllElements();
        readStatusLine();
        readFields(keys, values);
    }

    private void readStatusLine() throws IOException {
        String line = readLine();
        if (line == null || !line.startsWith("HTTP/") || line.length() < 12 || line.charAt(8) != ' ') {
            throw new IOException("malformed status line");
        }
        for (int i = 5; i < 8; i++) {
            char c = line.charAt(i);
            if (c != '.' && (c < '0' || c > '9')) {
                throw new IOException("malformed status line");
            }
        }
        int value = 0;
        for (int i = 9; i < 12; i++) {
            char c = line.charAt(i);
            if (c < '0' || c > '9') {
                throw new IOException("malformed status code");
            }
            value = value * 10 + (c - '0');
        }
        if (line.length() > 12 && line.charAt(12) != ' ') {
            throw new IOException("malformed status code");
        }
        code = value;
        message = line.length() > 13 ? line.substring(13) : "";
    }

    private void readFields(Vector names, Vector contents) throws IOException {
        for (;;) {
            String line = readLine();
            if (line == null) {
                throw new IOException("connection closed in the header fields");
            }
            if (line.length() == 0) {
                return;
            }
            if (isFolded(line) && names.size() > 0) {
                unfold(contents, line);
                continue;
            }
            int colon = line.indexOf(':');
            if (colon <= 0 || isFolded(line)) {
                throw new IOException("malformed header field");
            }
            if (names.size() >= MAX_FIELDS) {
                throw new IOException("too many header fields");
            }
            names.addElement(line.substring(0, colon).trim());
            contents.addElement(line.substring(colon + 1).trim());
        }
    }

    // A line that begins with a space or a tab continues the field before it (the obsolete
    // line folding): the fold reads as one space. One before the first field is refused.
    private static boolean isFolded(String line) {
        return line.charAt(0) == ' ' || line.charAt(0) == '\t';
    }

    private static void unfold(Vector contents, String line) throws IOException {
        int last = contents.size() - 1;
        String before = (String) contents.elementAt(last);
        String more = line.trim();
        String joined = before.length() == 0 ? more : more.length() == 0 ? before : before + " " + more;
        if (joined.length() > MAX_LINE) {
            throw new IOException("line too long");
        }
        contents.setElementAt(joined, last);
    }

    private long nextChunkSize() throws IOException {
        String line = readLine();
        if (line == null) {
            throw new IOException("connection closed before the end of the response");
        }
        int end = line.indexOf(';');
        String digits = (end >= 0 ? line.substring(0, end) : line).trim();
        if (digits.length() == 0 || digits.length() > 8) {
            throw new IOException("malformed chunk size");
        }
        long size = 0;
        for (int i = 0; i < digits.length(); i++) {
            int digit = Character.digit(digits.charAt(i), 16);
            if (digit < 0) {
                throw new IOException("malformed chunk size");
            }
            size = size * 16 + digit;
        }
        return size;
    }

    private void expectLineEnd() throws IOException {
        String line = readLine();
        if (line == null || line.length() != 0) {
            throw new IOException("malformed chunk end");
        }
    }

    private static long parseLength(String text) throws IOException {
        if (text.length() == 0 || text.length() > 18) {
            throw new IOException("malformed Content-Length");
        }
        long value = 0;
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9') {
                throw new IOException("malformed Content-Length");
            }
            value = value * 10 + (c - '0');
        }
        return value;
    }

    // An interim response (100 Continue, 102, 103 Early Hints...) comes before the final
    // one and has no body: it is passed over. 101 Switching Protocols is final: what
    // follows it is another protocol (one the request must have asked for with Upgrade),
    // never a response to read as HTTP.
    private static boolean isInterim(int status) {
        return status >= 100 && status < 200 && status != 101;
    }

    private static String trimmed(String text) {
        return text == null ? null : text.trim();
    }

    // ---- Bytes ---------------------------------------------------------------------

    private boolean fill() throws IOException {
        if (sourceEnded) {
            return false;
        }
        position = 0;
        limit = 0;
        int n = source.read(buffer, 0, buffer.length);
        if (n <= 0) {
            sourceEnded = true;
            return false;
        }
        limit = n;
        return true;
    }

    // A large read with nothing buffered goes straight into the caller's array: the
    // framing above has bounded it to the body's own bytes.
    private int take(byte[] b, int offset, int length) throws IOException {
        if (position == limit && length >= DIRECT_READ) {
            return readDirect(b, offset, length);
        }
        if (position == limit && !fill()) {
            return -1;
        }
        int count = Math.min(length, limit - position);
        System.arraycopy(buffer, position, b, offset, count);
        position += count;
        return count;
    }

    private int readDirect(byte[] b, int offset, int length) throws IOException {
        if (sourceEnded) {
            return -1;
        }
        int n = source.read(b, offset, length);
        if (n <= 0) {
            sourceEnded = true;
            return -1;
        }
        return n;
    }

    // A line ended by LF (a CR before it is dropped), as ISO-8859-1; null at the end of
    // the stream before any byte of the line.
    private String readLine() throws IOException {
        StringBuffer line = new StringBuffer();
        boolean any = false;
        for (;;) {
            if (position == limit && !fill()) {
                if (!any) {
                    return null;
                }
                throw new IOException("connection closed inside a line");
            }
            any = true;
            int c = buffer[position++] & 0xFF;
            if (c == '\n') {
                int length = line.length();
                if (length > 0 && line.charAt(length - 1) == '\r') {
                    line.setLength(length - 1);
                }
                return line.toString();
            }
            if (line.length() >= MAX_LINE) {
                throw new IOException("line too long");
            }
            line.append((char) c);
        }
    }
}
