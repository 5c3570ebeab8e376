import com.quor.sip.MessageReceiver;
import com.quor.sip.PushInfo;
import com.quor.sip.Registration;
import com.quor.sip.SipException;
import com.quor.system.PushHistory;
import com.quor.system.StoredSipRequest;
import javax.microedition.midlet.MIDlet;

/** Started by a SIP push: prints the request that started it and what the SIP layer offers. */
public class SipReader extends MIDlet {
    protected void startApp() {
        try {
            StoredSipRequest request = PushHistory.getRequest();
            if (request == null) {
                System.out.println("no request");
            } else {
                PushInfo info = request.getPushInfo();
                System.out.println("from " + request.getNickname() + " at " + request.getReceivedTime());
                System.out.println("for " + info.getAppName() + " of " + info.getVendor() + " version "
                        + info.getVersion());
                System.out.println("says " + info.getMessage() + " see " + info.getInfoURL());
                byte[] data = request.getAppData();
                System.out.println("data " + request.getContentType() + " " + new String(data, 0, data.length));
            }
            System.out.println("latest " + PushHistory.getLatestRequest());
            System.out.println("registration " + Registration.getStatus() + " " + Registration.register());
            try {
                MessageReceiver.open();
                System.out.println("receiver opened");
            } catch (SipException e) {
                System.out.println("receiver: SipException " + e.getCode());
            }
        } catch (Throwable t) {
            System.out.println("failed: " + t);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
