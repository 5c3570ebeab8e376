package java.io;

import com.sun.cldc.i18n.Helper;

/** Decodes a byte stream in the default or a named encoding. */
public class InputStreamReader extends Reader {
    private Reader in;

    public InputStreamReader(InputStream is) {
        in = Helper.getStreamReader(is);
    }

    public InputStreamReader(InputStream is, String enc) throws UnsupportedEncodingException {
        in = Helper.getStreamReader(is, enc);
    }

    private void ensureOpen() throws IOException {
        if (in == null) {
            throw new IOException("Stream closed");
        }
    }

    public int read() throws IOException {
        ensureOpen();
        return in.read();
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        ensureOpen();
        return in.read(cbuf, off, len);
    }

    public long skip(long n) throws IOException {
        ensureOpen();
        return in.skip(n);
    }

    public boolean ready() throws IOException {
        ensureOpen();
        return in.ready();
    }

    public boolean markSupported() {
        return in != null && in.markSupported();
    }

    public void mark(int readAheadLimit) throws IOException {
        ensureOpen();
        in.mark(readAheadLimit);
    }

    public void reset() throws IOException {
        ensureOpen();
        in.reset();
    }

    public void close() throws IOException {
        if (in != null) {
            in.close();
            in = null;
        }
    }
}
