import com.corvane.midlet.ResidentMIDlet;

/** An application of the second class library whose looping tone a call interrupts. */
public class CvclCallToneMidlet extends ResidentMIDlet {
    private final CallTone tone = new CallTone(this);

    public void platformEvent(int code, int value) {
        tone.platformEvent(code, value);
    }

    protected void startApp() {
        tone.start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
