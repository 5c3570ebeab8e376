package javax.obex;

/**
 * The server's answers to the requests of an OBEX client; every request that a subclass
 * does not answer is refused with OBEX_HTTP_NOT_IMPLEMENTED.
 */
public class ServerRequestHandler {
    private long connectionId = -1;

    protected ServerRequestHandler() {
    }

    public final HeaderSet createHeaderSet() {
        return new HeaderSetImpl();
    }

    public void setConnectionID(long id) {
        if (id < -1 || id > 0xFFFFFFFFL) {
            throw new IllegalArgumentException("not a connection id: " + id);
        }
        connectionId = id;
    }

    public long getConnectionID() {
        return connectionId;
    }

    public int onConnect(HeaderSet request, HeaderSet reply) {
        return ResponseCodes.OBEX_HTTP_OK;
    }

    public void onDisconnect(HeaderSet request, HeaderSet reply) {
    }

    public int onSetPath(HeaderSet request, HeaderSet reply, boolean backup, boolean create) {
        return ResponseCodes.OBEX_HTTP_NOT_IMPLEMENTED;
    }

    public int onDelete(HeaderSet request, HeaderSet reply) {
        return ResponseCodes.OBEX_HTTP_NOT_IMPLEMENTED;
    }

    public int onPut(Operation op) {
        return ResponseCodes.OBEX_HTTP_NOT_IMPLEMENTED;
    }

    public int onGet(Operation op) {
        return ResponseCodes.OBEX_HTTP_NOT_IMPLEMENTED;
    }

    public void onAuthenticationFailure(byte[] userName) {
    }
}
