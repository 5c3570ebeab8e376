package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import com.nuvix.io.ServerObexConnection;
import com.ombrel.micro.thread.NativeThreadJoinner;

/**
 * The server side of an OBEX session of the handset ("obex:/irserver"): waiting for a
 * client's CONNECT, for its next request, and sending a response. Each step is queued on
 * the session and completes through the native-thread joiner with {result, value}
 * (result 0 on success; the value is the operation code of what arrived).
 */
public class ServerProtocol implements ServerObexConnection {
    /** The values of a completed accept: ordinary OBEX and the two IrSimple modes. */
    public static final int OP_CONNECT = 0x80;
    public static final int OP_CONNECT_IRSIMPLE_UNILATERALLY = 1;
    public static final int OP_CONNECT_IRSIMPLE_INTERACTIVE = 2;

    private final int session;
    private int commMode;
    private String name;
    private String type;
    private byte[] received;
    private ObexOutputStream body;
    private boolean closed;

    public ServerProtocol(int session) {
        this.session = session;
    }

    public synchronized void accept() throws IOException {
        int[] done = run(0, 0);
        if (done[0] != 0) {
            throw Common.failure("accept", done);
        }
        commMode = done[1] == OP_CONNECT ? COMM_MODE_IRDA : done[1];
    }

    public synchronized int receiveRequest() throws IOException {
        int[] done = run(1, 0);
        if (done[0] != 0) {
            throw Common.failure("receive", done);
        }
        name = Common.receivedName(session);
        type = Common.receivedType(session);
        received = Common.receivedBytes(session, Common.HEADER_BODY);
        return done[1] & 0x7F;
    }

    public synchronized void sendResponse(int responseCode) throws IOException {
        byte[] bytes = body != null ? body.toByteArray() : null;
        int[] done;
        try {
            Common.addHeaders(session, null, null, bytes);
            done = run(2, responseCode);
        } finally {
            Common.unlock();
        }
        body = null;
        if (done[0] != 0) {
            throw Common.failure("response", done);
        }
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
        Common.close(session, Common.SERVER);
    }

    private void checkOpen() throws IOException {
        if (closed) {
            throw new IOException("Connection closed");
        }
    }

    private int[] run(int step, int response) throws IOException {
        checkOpen();
        int request = NativeThreadJoinner.newHandle();
        int queued;
        if (step == 0) {
            queued = nativeAccept(session, request);
        } else if (step == 1) {
            queued = nativeReceiveRequest(session, request);
        } else {
            queued = nativeSendResponse(session, request, response);
        }
        return Common.await(queued, request);
    }

    private static native int nativeAccept(int session, int request);

    private static native int nativeReceiveRequest(int session, int request);

    private static native int nativeSendResponse(int session, int request, int response);
}
