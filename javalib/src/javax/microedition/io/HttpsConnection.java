package javax.microedition.io;

import java.io.IOException;

/** An HTTP connection over TLS, with the security information of its server. */
public interface HttpsConnection extends HttpConnection {
    SecurityInfo getSecurityInfo() throws IOException;

    int getPort();
}
