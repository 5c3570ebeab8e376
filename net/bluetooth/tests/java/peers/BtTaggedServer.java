import java.io.OutputStream;

import com.quor.bluetooth.BaseService;
import com.quor.bluetooth.SessionEvent;

/**
 * Offers an RFCOMM and an L2CAP service, prints their URLs and "READY", and sends its
 * tag args[0] (and a line end) to the one client of each.
 */
public class BtTaggedServer {
    public static void main(String[] args) throws Exception {
        byte[] tag = (args[0] + "\n").getBytes();
        BaseService spp = new BaseService("btspp://localhost:B0E1C0DE000000000000000000000010;name=Tagged");
        BaseService l2cap = new BaseService("btl2cap://localhost:B0E1C0DE000000000000000000000011;name=Tagged");
        System.out.println("spp " + spp.getRecord().getConnectionURL(0, false));
        System.out.println("l2cap " + l2cap.getRecord().getConnectionURL(0, false));
        System.out.println("READY");
        SessionEvent stream = spp.accept();
        OutputStream out = stream.getStreamConnection().openOutputStream();
        out.write(tag);
        out.flush();
        SessionEvent packets = l2cap.accept();
        packets.getL2CAPConnection().send(tag);
        // The client's packet says it read both; then the sessions may close.
        packets.getL2CAPConnection().receive(new byte[16]);
        stream.close();
        packets.close();
        spp.close();
        l2cap.close();
        System.out.println("DONE");
    }
}
