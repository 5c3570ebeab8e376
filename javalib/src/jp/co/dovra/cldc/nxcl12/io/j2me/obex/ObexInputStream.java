package jp.co.dovra.cldc.nxcl12.io.j2me.obex;

import java.io.ByteArrayInputStream;

/** Reads the body last received. */
class ObexInputStream extends ByteArrayInputStream {
    ObexInputStream(byte[] body) {
        super(body == null ? new byte[0] : body);
    }
}
