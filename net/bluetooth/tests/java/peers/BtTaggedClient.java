import java.io.InputStream;

import javax.bluetooth.L2CAPConnection;

import com.quor.bluetooth.RemoteService;
import com.quor.bluetooth.SessionEvent;

/**
 * Connects to the RFCOMM service args[0] and the L2CAP service args[1] of a
 * BtTaggedServer and prints the tag each sent: "spp got TAG", "l2cap got TAG".
 */
public class BtTaggedClient {
    public static void main(String[] args) throws Exception {
        SessionEvent stream = new RemoteService(args[0]).connect();
        InputStream in = stream.getStreamConnection().openInputStream();
        StringBuffer tag = new StringBuffer();
        for (int c; (c = in.read()) >= 0 && c != '\n';) {
            tag.append((char) c);
        }
        System.out.println("spp got " + tag);
        SessionEvent packets = new RemoteService(args[1]).connect();
        L2CAPConnection connection = packets.getL2CAPConnection();
        byte[] buffer = new byte[64];
        int n = connection.receive(buffer);
        System.out.println("l2cap got " + new String(buffer, 0, n > 0 ? n - 1 : 0));
        connection.send(new byte[] {1});
        stream.close();
        packets.close();
        System.out.println("DONE");
    }
}
