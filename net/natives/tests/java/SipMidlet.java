import com.quor.sip.Message;
import com.quor.sip.MessageReceiver;
import com.quor.sip.PushInfo;
import com.quor.sip.Registration;
import com.quor.sip.RegistrationListener;
import com.quor.sip.SipException;
import javax.microedition.midlet.MIDlet;

/**
 * Registers with the test's SIP server, takes the messages it sends (printing each, or
 * the code a message that breaks the limits gives), closes the receiver, then registers
 * again (the server refuses this time).
 */
public class SipMidlet extends MIDlet implements RegistrationListener {
    private static int messages;
    private int changes;
    private int lastChange = -1;

    public static void main(String[] args) throws Exception {
        messages = Integer.parseInt(args[0]);
        MIDlet.main(new String[] {"SipMidlet"});
    }

    public synchronized void registrationChanged(int status) {
        changes++;
        lastChange = status;
        notifyAll();
    }

    private synchronized int awaitChange(int count) throws InterruptedException {
        while (changes < count) {
            wait();
        }
        return lastChange;
    }

    protected void startApp() {
        try {
            System.out.println("status " + Registration.getStatus());
            Registration.setRegistrationListener(this);
            System.out.println("register " + Registration.register());
            System.out.println("registration changed " + awaitChange(1));
            System.out.println("status " + Registration.getStatus());
            MessageReceiver receiver = MessageReceiver.open();
            try {
                MessageReceiver.open();
            } catch (SipException e) {
                System.out.println("second open " + e.getCode());
            }
            System.out.println("ready");
            for (int i = 0; i < messages; i++) {
                try {
                    print(receiver.receive());
                } catch (SipException e) {
                    System.out.println("refused " + e.getCode());
                }
            }
            receiver.close();
            System.out.println("closed");
            System.out.println("register " + Registration.register());
            System.out.println("registration changed " + awaitChange(2));
            System.out.println("status " + Registration.getStatus());
        } catch (Throwable t) {
            System.out.println("failed: " + t);
        }
        notifyDestroyed();
    }

    private static void print(Message m) {
        PushInfo info = m.getPushInfo();
        byte[] data = m.getAppData();
        System.out.println("message " + m.getNickname() + " | " + info.getAppName() + " | " + info.getVendor() + " | "
                + info.getVersion() + " | " + info.getMessage() + " | " + info.getInfoURL() + " | "
                + m.getContentType() + " | " + (data == null ? "no data" : new String(data, 0, data.length)));
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
