package java.io;

/** Writes characters as ISO 8859-1 bytes ('?' for the rest); errors only set a flag. */
public class PrintStream extends OutputStream {
    private OutputStream out;
    private boolean trouble;

    public PrintStream(OutputStream out) {
        this.out = out;
    }

    public void write(int b) {
        try {
            out.write(b);
        } catch (IOException e) {
            trouble = true;
        }
    }

    public boolean checkError() {
        return trouble;
    }

    public void print(String s) {
        if (s == null) {
            s = "null";
        }
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            write(c < 256 ? c : '?');
        }
    }

    public void print(Object obj) {
        print(String.valueOf(obj));
    }

    public void print(int i) {
        print(Integer.toString(i));
    }

    public void print(char c) {
        print(String.valueOf(c));
    }

    public void print(boolean b) {
        print(b ? "true" : "false");
    }

    public void println() {
        write('\n');
    }

    public void println(String s) {
        print(s);
        println();
    }

    public void println(Object obj) {
        print(obj);
        println();
    }

    public void println(int i) {
        print(i);
        println();
    }

    public void write(byte[] buf, int off, int len) {
        if (off < 0 || len < 0 || off > buf.length - len) {
            throw new IndexOutOfBoundsException();
        }
        try {
            out.write(buf, off, len);
        } catch (IOException e) {
            trouble = true;
        }
    }

    public void close() {
        try {
            out.close();
        } catch (IOException e) {
            trouble = true;
        }
    }

    protected void setError() {
        trouble = true;
    }

    public void print(long l) {
        print(Long.toString(l));
    }

    public void print(char[] s) {
        for (int i = 0; i < s.length; i++) {
            write(s[i] < 256 ? s[i] : '?');
        }
    }

    public void println(boolean b) {
        print(b);
        println();
    }

    public void println(char c) {
        print(c);
        println();
    }

    public void println(long l) {
        print(l);
        println();
    }

    public void println(char[] s) {
        print(s);
        println();
    }
}
