import javax.microedition.io.Connector;
import javax.microedition.io.Datagram;
import javax.microedition.io.UDPDatagramConnection;
import javax.microedition.midlet.MIDlet;

/** Sends datagrams up to the connection's maximum length to the test's echo peer. */
public class UdpEchoMidlet extends MIDlet {
    private static String port;

    public static void main(String[] args) throws Exception {
        port = args[0];
        MIDlet.main(new String[] {"UdpEchoMidlet"});
    }

    protected void startApp() {
        try {
            UDPDatagramConnection udp = (UDPDatagramConnection) Connector.open("datagram://127.0.0.1:" + port);
            int maximum = udp.getMaximumLength();
            System.out.println("nominal equals maximum " + (udp.getNominalLength() == maximum));
            System.out.println("local port " + (udp.getLocalPort() > 0));
            int[] sizes = {1, 1400, 8192, maximum};
            for (int i = 0; i < sizes.length; i++) {
                int size = sizes[i];
                byte[] data = new byte[size];
                for (int k = 0; k < size; k++) {
                    data[k] = (byte) (k * 31 + size);
                }
                udp.send(udp.newDatagram(data, size));
                Datagram back = udp.newDatagram(maximum);
                udp.receive(back);
                boolean same = back.getLength() == size;
                byte[] got = back.getData();
                for (int k = 0; same && k < size; k++) {
                    same = got[k] == data[k];
                }
                System.out.println("datagram " + (size == maximum ? "maximum" : String.valueOf(size)) + " "
                        + (same ? "echoed" : "differs") + " from " + back.getAddress().startsWith("datagram://"));
            }
            Datagram small = udp.newDatagram(16);
            small.writeInt(0x12345678);
            small.writeUTF("ok");
            udp.send(small);
            Datagram reply = udp.newDatagram(16);
            udp.receive(reply);
            System.out.println("data " + Integer.toHexString(reply.readInt()) + " " + reply.readUTF());
            String[] hosts = {"127.0.0.1", "no-such-host.invalid", "127.0.0.1"};
            for (int i = 0; i < hosts.length; i++) {
                try {
                    udp.newDatagram(8, "datagram://" + hosts[i] + ":9");
                    System.out.println("host " + hosts[i] + " accepted");
                } catch (IllegalArgumentException e) {
                    System.out.println("host " + hosts[i] + " refused");
                }
            }
            udp.close();
            // A connection's own address is not checked again: its datagrams can be made,
            // and only sending finds that the host does not resolve.
            UDPDatagramConnection lost = (UDPDatagramConnection) Connector.open("datagram://no-such-host.invalid:9");
            Datagram d = lost.newDatagram(4);
            System.out.println("unresolved connection datagram " + d.getAddress());
            try {
                lost.send(d);
                System.out.println("unresolved send passed");
            } catch (java.io.IOException e) {
                System.out.println("unresolved send IOException");
            }
            lost.close();
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
