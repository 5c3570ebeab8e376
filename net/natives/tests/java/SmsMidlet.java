import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;
import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.Message;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.MessageListener;
import javax.wireless.messaging.TextMessage;

/**
 * A server connection on port 5000 with a MessageListener: the messages it sends to its
 * own number and port come back through the test server's loopback mode. Then a CBS
 * connection waits for the broadcast the test sends.
 */
public class SmsMidlet extends MIDlet implements MessageListener {
    private int notified;

    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"SmsMidlet"});
    }

    public synchronized void notifyIncomingMessage(MessageConnection conn) {
        notified++;
        notifyAll();
    }

    private synchronized void awaitNotified(int count) throws InterruptedException {
        while (notified < count) {
            wait();
        }
    }

    protected void startApp() {
        try {
            MessageConnection sms = (MessageConnection) Connector.open("sms://:5000");
            sms.setMessageListener(this);
            TextMessage text = (TextMessage) sms.newMessage(MessageConnection.TEXT_MESSAGE, "sms://+12345678:5000");
            text.setPayloadText("hello {handset}");
            System.out.println("segments " + sms.numberOfSegments(text));
            sms.send(text);
            awaitNotified(1);
            print(sms.receive());
            TextMessage kanji = (TextMessage) sms.newMessage(MessageConnection.TEXT_MESSAGE, "sms://+12345678:5000");
            kanji.setPayloadText("\u65e5\u672c");
            sms.send(kanji);
            awaitNotified(2);
            print(sms.receive());
            BinaryMessage binary = (BinaryMessage) sms.newMessage(MessageConnection.BINARY_MESSAGE,
                    "sms://+12345678:5000");
            binary.setPayloadData(new byte[] {1, 2, (byte) 0xFF});
            sms.send(binary);
            awaitNotified(3);
            print(sms.receive());
            try {
                sms.send(sms.newMessage(MessageConnection.TEXT_MESSAGE, "sms://+12345678:2948"));
            } catch (SecurityException e) {
                System.out.println("reserved port refused");
            }
            sms.close();

            MessageConnection cbs = (MessageConnection) Connector.open("cbs://:7000");
            System.out.println("cbs ready");
            print(cbs.receive());
            cbs.close();
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        notifyDestroyed();
    }

    private static void print(Message message) {
        String stamp = message.getTimestamp() == null ? "no time" : "time";
        if (message instanceof TextMessage) {
            System.out.println("text " + ((TextMessage) message).getPayloadText().length() + " "
                    + (((TextMessage) message).getPayloadText().charAt(0) < 128 ? ((TextMessage) message).getPayloadText() : "non-ascii") + " from "
                    + message.getAddress() + " " + stamp);
        } else {
            byte[] data = ((BinaryMessage) message).getPayloadData();
            System.out.println("binary " + data.length + " " + (data[2] & 0xFF) + " from " + message.getAddress() + " "
                    + stamp);
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
