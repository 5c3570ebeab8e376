import java.io.IOException;
import java.io.InputStream;

/** Reads text lines from a connection's stream, byte by byte. */
final class Lines {
    private Lines() {
    }

    /** The bytes up to the next line end (not included) or the end of the stream. */
    static String read(InputStream in) throws IOException {
        StringBuffer line = new StringBuffer();
        for (int b; (b = in.read()) >= 0 && b != '\n';) {
            line.append((char) b);
        }
        return line.toString();
    }
}
