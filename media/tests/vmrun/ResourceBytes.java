import java.io.InputStream;

/** A resource of the program's jar, whole, for the media programs that make players of bytes. */
final class ResourceBytes {
    private ResourceBytes() {
    }

    static byte[] read(String resource) throws Exception {
        InputStream in = ResourceBytes.class.getResourceAsStream(resource);
        byte[] bytes = new byte[in.available()];
        int at = 0;
        for (int n; at < bytes.length && (n = in.read(bytes, at, bytes.length - at)) > 0;) {
            at += n;
        }
        in.close();
        return bytes;
    }
}
