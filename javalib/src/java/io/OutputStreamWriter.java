package java.io;

import com.sun.cldc.i18n.Helper;

/** Encodes characters onto a byte stream in the default or a named encoding. */
public class OutputStreamWriter extends Writer {
    private Writer out;

    public OutputStreamWriter(OutputStream os) {
        out = Helper.getStreamWriter(os);
    }

    public OutputStreamWriter(OutputStream os, String enc) throws UnsupportedEncodingException {
        out = Helper.getStreamWriter(os, enc);
    }

    private void ensureOpen() throws IOException {
        if (out == null) {
            throw new IOException("Stream closed");
        }
    }

    public void write(int c) throws IOException {
        ensureOpen();
        out.write(c);
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        ensureOpen();
        out.write(cbuf, off, len);
    }

    public void write(String str, int off, int len) throws IOException {
        ensureOpen();
        out.write(str, off, len);
    }

    public void flush() throws IOException {
        ensureOpen();
        out.flush();
    }

    public void close() throws IOException {
        if (out != null) {
            out.close();
            out = null;
        }
    }
}
