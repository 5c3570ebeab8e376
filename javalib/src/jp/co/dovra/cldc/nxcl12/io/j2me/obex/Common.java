package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.OutputStream;

import com.nuvix.io.ObexConnection;
import com.ombrel.micro.thread.NativeThreadJoinner;

/**
 * The OBEX session of the handset and what client and server share: the headers to
 * send and those received, the body streams, and the session's close. An operation is
 * queued on the session and completes through the native-thread joiner with
 * {result, value}.
 */
abstract class Common implements ObexConnection {
    static final int SERVER = 1;
    static final int CLIENT = 2;
    static final int IRSIMPLE_UNILATERALLY_CLIENT = 5;
    static final int IRSIMPLE_INTERACTIVE_CLIENT = 6;

    static final int HEADER_NAME = 0x01;
    static final int HEADER_TYPE = 0x42;
    static final int HEADER_LENGTH = 0xC3;
    static final int HEADER_BODY = 0x48;

    final int session;
    private final int kind;
    int commMode;
    String name;
    String type;
    /** The body last received and the Length header that came with it (-1 without one). */
    byte[] received;
    private long receivedLength = -1;
    private ObexOutputStream body;
    private boolean closed;

    Common(int session, int kind, int commMode) {
        this.session = session;
        this.kind = kind;
        this.commMode = commMode;
    }

    /** Queues the operation of this side for the handle: 0, or -1 when the session cannot take it. */
    abstract int queue(int operation, int handle, int code);

    /** Runs one queued operation to its completion: {result, value}. */
    final int[] run(int operation, int code) throws IOException {
        checkOpen();
        int handle = NativeThreadJoinner.newHandle();
        int queued = queue(operation, handle, code);
        if (queued != 0) {
            NativeThreadJoinner.release(handle);
            throw new IOException("The OBEX session cannot take the request");
        }
        try {
            return NativeThreadJoinner.waitFor(handle);
        } catch (InterruptedException e) {
            throw new InterruptedIOException();
        }
    }

    /**
     * Runs the operation with the Name and Type given and, `withBody`, the body written
     * so far with its Length; the body's array stays pinned until the operation has
     * completed. The body written so far is dropped either way.
     */
    final int[] runWithHeaders(int operation, int code, String name, String type, boolean withBody)
            throws IOException {
        ObexOutputStream sent = withBody ? body : null;
        body = null;
        try {
            nativeBeginAddHeader(session);
            if (name != null) {
                byte[] text = utf16(name);
                add(HEADER_NAME, text, text.length / 2);
            }
            if (type != null) {
                byte[] text = ascii(type);
                add(HEADER_TYPE, text, text.length);
            }
            if (sent != null && sent.size() > 0) {
                int size = sent.size();
                add(HEADER_LENGTH, bigEndian(size), 4);
                add(HEADER_BODY, sent.take(), size);
            }
            nativeEndAddHeader(session);
            return run(operation, code);
        } finally {
            nativeUnlock();
        }
    }

    /** Takes the body and its Length header from what the operation received. */
    final void takeReceivedBody() {
        received = receivedBytes(HEADER_BODY);
        byte[] length = receivedBytes(HEADER_LENGTH);
        receivedLength = -1;
        if (length != null && length.length == 4) {
            receivedLength = ((length[0] & 0xFFL) << 24) | ((length[1] & 0xFF) << 16) | ((length[2] & 0xFF) << 8)
                    | (length[3] & 0xFF);
        }
    }

    /** The received Name and Type replace those of this side. */
    final void takeReceivedNameAndType() {
        name = nativeReadHeaderAsString(session, HEADER_NAME);
        type = receivedType();
    }

    public synchronized void setName(String name) {
        this.name = name;
    }

    public synchronized String getName() {
        return name;
    }

    public synchronized void setType(String type) {
        this.type = type;
    }

    public synchronized String getType() {
        return type;
    }

    /** The Length header last received, else the bytes of the body last received; -1 before any. */
    public synchronized long getLength() {
        if (receivedLength >= 0) {
            return receivedLength;
        }
        return received == null ? -1 : received.length;
    }

    public int getCommMode() {
        return commMode;
    }

    public synchronized InputStream openInputStream() throws IOException {
        checkOpen();
        return new ObexInputStream(received);
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public synchronized OutputStream openOutputStream() throws IOException {
        checkOpen();
        body = new ObexOutputStream();
        return body;
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    /** Closes the session (the worker ends) and lets it go. */
    public void close() throws IOException {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
        }
        int handle = NativeThreadJoinner.newHandle();
        nativeClose(session, kind, handle);
        try {
            NativeThreadJoinner.waitFor(handle);
        } catch (InterruptedException e) {
            // the session goes in any case
        }
        nativeDelete(session);
    }

    final void checkOpen() throws IOException {
        if (closed) {
            throw new IOException("Connection closed");
        }
    }

    static IOException failure(String step, int[] done) {
        return new IOException("OBEX " + step + " failed: " + done[0] + " (0x" + Integer.toHexString(done[1]) + ")");
    }

    private void add(int id, byte[] data, int length) throws IOException {
        if (nativeAddHeaderAsBytes(session, id, data, length) != 0) {
            throw new IOException("OBEX header refused: " + id);
        }
    }

    /** The received Type without its closing zero byte. */
    private String receivedType() {
        byte[] bytes = receivedBytes(HEADER_TYPE);
        if (bytes == null) {
            return null;
        }
        int length = bytes.length;
        while (length > 0 && bytes[length - 1] == 0) {
            --length;
        }
        char[] chars = new char[length];
        for (int i = 0; i < length; ++i) {
            chars[i] = (char) (bytes[i] & 0xFF);
        }
        return new String(chars);
    }

    private byte[] receivedBytes(int id) {
        int length = nativeGetHeaderLength(session, id);
        if (length < 0) {
            return null;
        }
        byte[] bytes = new byte[length];
        return nativeReadHeaderAsBytes(session, id, 0, length, bytes) == length ? bytes : null;
    }

    /** UTF-16 big-endian with a closing zero character, as OBEX sends a Name. */
    private static byte[] utf16(String text) {
        byte[] bytes = new byte[(text.length() + 1) * 2];
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            bytes[2 * i] = (byte) (c >> 8);
            bytes[2 * i + 1] = (byte) c;
        }
        return bytes;
    }

    private static byte[] ascii(String text) {
        byte[] bytes = new byte[text.length() + 1];
        for (int i = 0; i < text.length(); ++i) {
            bytes[i] = (byte) text.charAt(i);
        }
        return bytes;
    }

    private static byte[] bigEndian(int value) {
        return new byte[] {(byte) (value >> 24), (byte) (value >> 16), (byte) (value >> 8), (byte) value};
    }

    static native int nativeCreate(int type);

    static native void nativeDelete(int session);

    static native int nativeClose(int session, int kind, int handle);

    static native int nativeBeginAddHeader(int session);

    static native int nativeEndAddHeader(int session);

    static native int nativeAddHeaderAsBytes(int session, int id, byte[] data, int length);

    static native String nativeReadHeaderAsString(int session, int id);

    static native int nativeReadHeaderAsBytes(int session, int id, int ignored, int capacity, byte[] destination);

    static native void nativeDeleteHeader(int session, int id);

    static native int nativeGetHeaderLength(int session, int id);

    static native boolean callerIsInvalid();

    static native void nativeUnlock();
}
