import javax.microedition.io.Connector;
import javax.microedition.io.Datagram;
import javax.microedition.io.DatagramConnection;
import javax.microedition.midlet.MIDlet;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

/**
 * Hands the connections arguments no connection can serve and prints "WHAT: " and the
 * exception's class and message (or "accepted").
 */
public class RefusedArgumentsMidlet extends MIDlet {
    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"RefusedArgumentsMidlet"});
    }

    protected void startApp() {
        for (int i = 0; i < 3; i++) {
            try {
                attempt(i);
                System.out.println(name(i) + ": accepted");
            } catch (Exception e) {
                System.out.println(name(i) + ": " + e.getClass().getName() + " " + e.getMessage());
            }
        }
        notifyDestroyed();
    }

    private static String name(int i) {
        return new String[] {"long host", "datagram address", "long sms"}[i];
    }

    private static String repeated(char c, int n) {
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < n; i++) {
            text.append(c);
        }
        return text.toString();
    }

    private static void attempt(int i) throws Exception {
        if (i == 0) {
            Connector.open("socket://" + repeated('a', 300) + ":80").close();
        } else if (i == 1) {
            DatagramConnection udp = (DatagramConnection) Connector.open("datagram://:");
            try {
                Datagram d = udp.newDatagram(8);
                d.setAddress("datagram://127.0.0.1:99999");
            } finally {
                udp.close();
            }
        } else {
            MessageConnection sms = (MessageConnection) Connector.open("sms://+5550000:5000");
            try {
                TextMessage text = (TextMessage) sms.newMessage(MessageConnection.TEXT_MESSAGE);
                text.setPayloadText(repeated('x', 3000));
                sms.send(text);
            } finally {
                sms.close();
            }
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
