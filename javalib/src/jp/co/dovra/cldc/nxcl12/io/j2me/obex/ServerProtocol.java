package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.IOException;
import java.io.InterruptedIOException;

import com.ombrel.micro.thread.NativeThreadJoinner;

/**
 * The server side of an OBEX session of the handset: waiting for a client's CONNECT,
 * for its next request, and sending a response. Each step is queued on the session and
 * completes through the native-thread joiner with {result, value} (result 0 on success;
 * the value is the operation code of what arrived).
 */
public class ServerProtocol {
    private final int session;

    public ServerProtocol(int session) {
        this.session = session;
    }

    /** Waits for the client's CONNECT. */
    public int[] accept() throws IOException {
        return run(0, 0);
    }

    /** Waits for the client's next request. */
    public int[] receiveRequest() throws IOException {
        return run(1, 0);
    }

    /** Sends the response code for the current request. */
    public int[] sendResponse(int response) throws IOException {
        return run(2, response);
    }

    private int[] run(int step, int response) throws IOException {
        int request = NativeThreadJoinner.newHandle();
        int queued;
        if (step == 0) {
            queued = nativeAccept(session, request);
        } else if (step == 1) {
            queued = nativeReceiveRequest(session, request);
        } else {
            queued = nativeSendResponse(session, request, response);
        }
        if (queued != 0) {
            NativeThreadJoinner.release(request);
            throw new IOException("The OBEX session cannot take the request");
        }
        try {
            return NativeThreadJoinner.waitFor(request);
        } catch (InterruptedException e) {
            throw new InterruptedIOException();
        }
    }

    private static native int nativeAccept(int session, int request);

    private static native int nativeReceiveRequest(int session, int request);

    private static native int nativeSendResponse(int session, int request, int response);
}
