package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.IOException;
import java.io.InterruptedIOException;

import com.ombrel.micro.thread.NativeThreadJoinner;

/**
 * The OBEX session of the handset and what client and server share: the headers to
 * send and those received, and the session's close. An operation is queued on the
 * session and completes through the native-thread joiner with {result, value}.
 */
final class Common {
    static final int SERVER = 1;
    static final int CLIENT = 2;
    static final int IRSIMPLE_UNILATERALLY_CLIENT = 5;
    static final int IRSIMPLE_INTERACTIVE_CLIENT = 6;

    static final int HEADER_NAME = 0x01;
    static final int HEADER_TYPE = 0x42;
    static final int HEADER_BODY = 0x48;

    private Common() {
    }

    /** The headers of the next request or response; the arrays stay pinned until unlock(). */
    static void addHeaders(int session, String name, String type, byte[] body) throws IOException {
        nativeBeginAddHeader(session);
        if (name != null) {
            byte[] text = utf16(name);
            add(session, HEADER_NAME, text, text.length / 2);
        }
        if (type != null) {
            byte[] text = ascii(type);
            add(session, HEADER_TYPE, text, text.length);
        }
        if (body != null && body.length > 0) {
            add(session, HEADER_BODY, body, body.length);
        }
        nativeEndAddHeader(session);
    }

    static void unlock() {
        nativeUnlock();
    }

    /** Waits for the completion of a queued operation: {result, value}. */
    static int[] await(int queued, int handle) throws IOException {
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

    static String receivedName(int session) {
        return nativeReadHeaderAsString(session, HEADER_NAME);
    }

    /** The received Type without its closing zero byte. */
    static String receivedType(int session) {
        byte[] bytes = receivedBytes(session, HEADER_TYPE);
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

    static byte[] receivedBytes(int session, int id) {
        int length = nativeGetHeaderLength(session, id);
        if (length < 0) {
            return null;
        }
        byte[] bytes = new byte[length];
        return nativeReadHeaderAsBytes(session, id, 0, length, bytes) == length ? bytes : null;
    }

    /** Closes the session (the worker ends) and lets it go. */
    static void close(int session, int kind) {
        int handle = NativeThreadJoinner.newHandle();
        nativeClose(session, kind, handle);
        try {
            NativeThreadJoinner.waitFor(handle);
        } catch (InterruptedException e) {
            // the session goes in any case
        }
        nativeDelete(session);
    }

    static IOException failure(String step, int[] done) {
        return new IOException("OBEX " + step + " failed: " + done[0] + " (0x" + Integer.toHexString(done[1]) + ")");
    }

    private static void add(int session, int id, byte[] data, int length) throws IOException {
        if (nativeAddHeaderAsBytes(session, id, data, length) != 0) {
            throw new IOException("OBEX header refused: " + id);
        }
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
