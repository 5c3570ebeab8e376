package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import com.nuvix.io.ClientObexConnection;
import com.ombrel.micro.thread.NativeThreadJoinner;

/** The client side of the handset's OBEX session ("obex:/irclient"). */
public class ClientProtocol implements ClientObexConnection {
    /** The results of a successful CONNECT: ordinary OBEX and the two IrSimple modes. */
    public static final int RSP_SUCCESS = 0xA0;
    public static final int RSP_SUCCESS_IRSIMPLE_UNILATERALLY = 1;
    public static final int RSP_SUCCESS_IRSIMPLE_INTERACTIVE = 2;

    private final int session;
    private int commMode;
    private String name;
    private String type;
    private ObexOutputStream body;
    private byte[] received;
    private int responseCode = -1;
    private boolean closed;

    ClientProtocol(int session, int commMode) {
        this.session = session;
        this.commMode = commMode;
    }

    public synchronized void connect() throws IOException {
        checkOpen();
        int handle = NativeThreadJoinner.newHandle();
        int[] done = Common.await(nativeConnect(session, handle), handle);
        if (done[0] != 0) {
            throw Common.failure("connect", done);
        }
        commMode = done[1] == RSP_SUCCESS ? COMM_MODE_IRDA : done[1];
    }

    public synchronized void sendRequest(int operation) throws IOException {
        checkOpen();
        if (operation != PUT && operation != GET) {
            throw new IllegalArgumentException("Not an OBEX request: " + operation);
        }
        byte[] bytes = operation == PUT && body != null ? body.toByteArray() : null;
        int[] done;
        try {
            Common.addHeaders(session, name, type, bytes);
            int handle = NativeThreadJoinner.newHandle();
            done = Common.await(nativeSendRequest(session, handle, operation | 0x80), handle);
        } finally {
            Common.unlock();
        }
        body = null;
        if (done[0] != 0) {
            throw Common.failure("request", done);
        }
        responseCode = done[1];
        received = Common.receivedBytes(session, Common.HEADER_BODY);
    }

    public synchronized int getResponseCode() {
        return responseCode;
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

    public synchronized long getLength() {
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

    public void close() throws IOException {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
        }
        Common.close(session, Common.CLIENT);
    }

    private void checkOpen() throws IOException {
        if (closed) {
            throw new IOException("Connection closed");
        }
    }

    private static native int nativeConnect(int session, int handle);

    private static native int nativeSendRequest(int session, int handle, int opcode);
}
