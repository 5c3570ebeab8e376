package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.IOException;

import com.nuvix.io.ClientObexConnection;

/** The client side of the handset's OBEX session ("obex:/irclient"). */
public class ClientProtocol extends Common implements ClientObexConnection {
    /** The results of a successful CONNECT: ordinary OBEX and the two IrSimple modes. */
    public static final int RSP_SUCCESS = 0xA0;
    public static final int RSP_SUCCESS_IRSIMPLE_UNILATERALLY = 1;
    public static final int RSP_SUCCESS_IRSIMPLE_INTERACTIVE = 2;

    private static final int CONNECT = 0;
    private static final int REQUEST = 1;

    private int responseCode = -1;

    ClientProtocol(int session, int commMode) {
        super(session, CLIENT, commMode);
    }

    public synchronized void connect() throws IOException {
        int[] done = run(CONNECT, 0);
        if (done[0] != 0) {
            throw failure("connect", done);
        }
        commMode = done[1] == RSP_SUCCESS ? COMM_MODE_IRDA : done[1];
    }

    /** A PUT carries the Name, the Type and the body written so far with its Length; a GET the Name and Type. */
    public synchronized void sendRequest(int operation) throws IOException {
        checkOpen();
        if (operation != PUT && operation != GET) {
            throw new IllegalArgumentException("Not an OBEX request: " + operation);
        }
        int[] done = runWithHeaders(REQUEST, operation | 0x80, name, type, operation == PUT);
        if (done[0] != 0) {
            throw failure("request", done);
        }
        responseCode = done[1];
        takeReceivedBody();
    }

    public synchronized int getResponseCode() {
        return responseCode;
    }

    int queue(int operation, int handle, int code) {
        return operation == CONNECT ? nativeConnect(session, handle) : nativeSendRequest(session, handle, code);
    }

    private static native int nativeConnect(int session, int handle);

    private static native int nativeSendRequest(int session, int handle, int opcode);
}
