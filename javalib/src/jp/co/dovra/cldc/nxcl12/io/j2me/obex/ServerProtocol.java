package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.IOException;

import com.nuvix.io.ServerObexConnection;

/**
 * The server side of an OBEX session of the handset ("obex:/irserver"): waiting for a
 * client's CONNECT, for its next request, and sending a response. Each step is queued on
 * the session and completes through the native-thread joiner with {result, value}
 * (result 0 on success; the value is the operation code of what arrived).
 */
public class ServerProtocol extends Common implements ServerObexConnection {
    /** The values of a completed accept: ordinary OBEX and the two IrSimple modes. */
    public static final int OP_CONNECT = 0x80;
    public static final int OP_CONNECT_IRSIMPLE_UNILATERALLY = 1;
    public static final int OP_CONNECT_IRSIMPLE_INTERACTIVE = 2;

    private static final int ACCEPT = 0;
    private static final int RECEIVE = 1;
    private static final int RESPOND = 2;

    public ServerProtocol(int session) {
        super(session, SERVER, COMM_MODE_IRDA);
    }

    public synchronized void accept() throws IOException {
        int[] done = run(ACCEPT, 0);
        if (done[0] != 0) {
            throw failure("accept", done);
        }
        commMode = done[1] == OP_CONNECT ? COMM_MODE_IRDA : done[1];
    }

    /** The request's Name, Type, Length and body replace those last received. */
    public synchronized int receiveRequest() throws IOException {
        int[] done = run(RECEIVE, 0);
        if (done[0] != 0) {
            throw failure("receive", done);
        }
        takeReceivedNameAndType();
        takeReceivedBody();
        return done[1] & 0x7F;
    }

    /** The response carries the body written so far, with its Length. */
    public synchronized void sendResponse(int responseCode) throws IOException {
        int[] done = runWithHeaders(RESPOND, responseCode, null, null, true);
        if (done[0] != 0) {
            throw failure("response", done);
        }
    }

    int queue(int operation, int handle, int code) {
        if (operation == ACCEPT) {
            return nativeAccept(session, handle);
        }
        return operation == RECEIVE ? nativeReceiveRequest(session, handle) : nativeSendResponse(session, handle, code);
    }

    private static native int nativeAccept(int session, int request);

    private static native int nativeReceiveRequest(int session, int request);

    private static native int nativeSendResponse(int session, int request, int response);
}
