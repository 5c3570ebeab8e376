package javax.obex;

/** A user name (may be null) and password answering an OBEX authentication challenge. */
public class PasswordAuthentication {
    private final byte[] userName;
    private final byte[] password;

    public PasswordAuthentication(byte[] userName, byte[] password) {
        if (password == null) {
            throw new NullPointerException("password");
        }
        this.userName = userName == null ? null : copy(userName);
        this.password = copy(password);
    }

    public byte[] getUserName() {
        return userName == null ? null : copy(userName);
    }

    public byte[] getPassword() {
        return copy(password);
    }

    private static byte[] copy(byte[] bytes) {
        byte[] copy = new byte[bytes.length];
        System.arraycopy(bytes, 0, copy, 0, bytes.length);
        return copy;
    }
}
