package java.io;

import com.sun.cldc.i18n.Helper;

/**
 * Prints values as text in the default encoding (the property microedition.encoding),
 * so that the console shows Japanese text in the handset's encoding. Bytes given to
 * write go out unchanged. Nothing throws IOException: a failure sets the error flag
 * that checkError reports.
 */
public class PrintStream extends OutputStream {
    private OutputStream out;
    private Writer charOut;
    private boolean trouble;
    private boolean closed;

    public PrintStream(OutputStream out) {
        if (out == null) {
            throw new NullPointerException();
        }
        this.out = out;
    }

    /** The encoder is made on first use, after the system properties can be read. */
    private Writer chars() {
        if (charOut == null) {
            charOut = Helper.getStreamWriter(out);
        }
        return charOut;
    }

    private void ensureOpen() throws IOException {
        if (closed) {
            throw new IOException("Stream closed");
        }
    }

    public void flush() {
        synchronized (this) {
            try {
                ensureOpen();
                out.flush();
            } catch (IOException e) {
                trouble = true;
            }
        }
    }

    public void close() {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
            try {
                if (charOut != null) {
                    charOut.close();
                } else {
                    out.close();
                }
            } catch (IOException e) {
                trouble = true;
            }
            charOut = null;
        }
    }

    /** Flushes the stream; true once any operation has failed (also on a closed stream). */
    public boolean checkError() {
        if (!closed) {
            flush();
        }
        return trouble;
    }

    protected void setError() {
        trouble = true;
    }

    public void write(int b) {
        synchronized (this) {
            try {
                ensureOpen();
                out.write(b);
            } catch (IOException e) {
                trouble = true;
            }
        }
    }

    public void write(byte[] buf, int off, int len) {
        if (off < 0 || len < 0 || off > buf.length - len) {
            throw new IndexOutOfBoundsException();
        }
        synchronized (this) {
            try {
                ensureOpen();
                out.write(buf, off, len);
            } catch (IOException e) {
                trouble = true;
            }
        }
    }

    private void writeChars(char[] buf, int off, int len) {
        synchronized (this) {
            try {
                ensureOpen();
                chars().write(buf, off, len);
            } catch (IOException e) {
                trouble = true;
            }
        }
    }

    private void writeString(String s) {
        writeChars(s.toCharArray(), 0, s.length());
    }

    private void newLine() {
        write('\n');
    }

    public void print(boolean b) {
        writeString(b ? "true" : "false");
    }

    public void print(char c) {
        char[] one = new char[1];
        one[0] = c;
        writeChars(one, 0, 1);
    }

    public void print(int i) {
        writeString(Integer.toString(i));
    }

    public void print(long l) {
        writeString(Long.toString(l));
    }

    public void print(float f) {
        writeString(String.valueOf(f));
    }

    public void print(double d) {
        writeString(String.valueOf(d));
    }

    public void print(char[] s) {
        writeChars(s, 0, s.length);
    }

    public void print(String s) {
        writeString(s == null ? "null" : s);
    }

    public void print(Object obj) {
        writeString(String.valueOf(obj));
    }

    public void println() {
        newLine();
    }

    public void println(boolean b) {
        synchronized (this) {
            print(b);
            newLine();
        }
    }

    public void println(char c) {
        synchronized (this) {
            print(c);
            newLine();
        }
    }

    public void println(int i) {
        synchronized (this) {
            print(i);
            newLine();
        }
    }

    public void println(long l) {
        synchronized (this) {
            print(l);
            newLine();
        }
    }

    public void println(float f) {
        synchronized (this) {
            print(f);
            newLine();
        }
    }

    public void println(double d) {
        synchronized (this) {
            print(d);
            newLine();
        }
    }

    public void println(char[] s) {
        synchronized (this) {
            print(s);
            newLine();
        }
    }

    public void println(String s) {
        synchronized (this) {
            print(s);
            newLine();
        }
    }

    public void println(Object obj) {
        synchronized (this) {
            print(obj);
            newLine();
        }
    }
}
