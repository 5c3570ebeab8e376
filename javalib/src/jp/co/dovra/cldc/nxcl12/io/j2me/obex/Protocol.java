package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.nuvix.io.ObexConnection;
import com.ombrel.io.ConnectionImplFactory;

/**
 * "obex:": the handset's OBEX session over infrared, one at a time. "/irserver" opens
 * the server side; "/irclient" the client side, with ";mode=1" or ";mode=2" for the
 * IrSimple one-way and two-way modes.
 */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        if (name == null) {
            throw new IllegalArgumentException("obex: needs /irclient or /irserver");
        }
        if (name.equals("/irserver")) {
            return new ServerProtocol(create(Common.SERVER));
        }
        int commMode;
        if (name.equals("/irclient")) {
            commMode = ObexConnection.COMM_MODE_IRDA;
        } else if (name.equals("/irclient;mode=1")) {
            commMode = ObexConnection.COMM_MODE_IRSIMPLE_UNILATERALLY;
        } else if (name.equals("/irclient;mode=2")) {
            commMode = ObexConnection.COMM_MODE_IRSIMPLE_INTERACTIVE;
        } else {
            throw new IllegalArgumentException("obex: needs /irclient or /irserver: " + name);
        }
        int type = commMode == ObexConnection.COMM_MODE_IRDA ? Common.CLIENT
                : commMode == ObexConnection.COMM_MODE_IRSIMPLE_UNILATERALLY ? Common.IRSIMPLE_UNILATERALLY_CLIENT
                : Common.IRSIMPLE_INTERACTIVE_CLIENT;
        return new ClientProtocol(create(type), commMode);
    }

    private static int create(int type) throws IOException {
        int session = Common.nativeCreate(type);
        if (session == 0) {
            throw new IOException("The OBEX session is in use");
        }
        return session;
    }
}
