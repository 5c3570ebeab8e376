import com.nuvix.system.PlatformEventHandler;
import javax.microedition.midlet.MIDlet;

/** An application of the first class library whose looping tone a call interrupts. */
public class CallToneMidlet extends MIDlet {
    private final CallTone tone = new CallTone(this);

    protected void startApp() {
        PlatformEventHandler.setHandler(new PlatformEventHandler() {
            public void handlePlatformEvent(int type, int value) {
                tone.platformEvent(type, value);
            }
        });
        tone.start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
