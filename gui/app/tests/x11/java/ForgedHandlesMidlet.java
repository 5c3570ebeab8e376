import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

/**
 * Hands the maker's natives ints that name nothing they take: a pitch control's handle of
 * 0, a forged image for a button, and the toolkit's graphics handle where a media handler
 * goes. The screen is blue while the calls run, then green when each of them was refused
 * with IllegalArgumentException, red otherwise; each outcome goes to the console too.
 */
public class ForgedHandlesMidlet extends MIDlet implements Runnable {
    private final Verdict verdict = new Verdict();

    protected void startApp() {
        Display.getDisplay(this).setCurrent(verdict);
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        try {
            Thread.sleep(1500);  // the blue screen shows first
        } catch (InterruptedException e) {
            // on at once
        }
        int refused = 0;
        for (int call = 0; call < 3; call++) {
            String outcome = "returned";
            try {
                switch (call) {
                    case 0:
                        com.ombrel.media.core.MediaPitchController.nativeSetPitch(0, 0, 0);
                        break;
                    case 1:
                        new com.ombrel.wex.WexButton(0).setImage(0x1234);
                        break;
                    default:
                        com.ombrel.media.core.MediaSyncController.nativeGetClock(
                                com.ombrel.wex.WexComponent.getGraphics(), 0);
                }
            } catch (IllegalArgumentException e) {
                outcome = "refused";
                refused++;
            } catch (Throwable t) {
                outcome = "threw " + t.getClass().getName();
            }
            System.out.println("forged call " + call + ": " + outcome);
        }
        verdict.show(refused == 3 ? 0x00FF00 : 0xFF0000);
    }

    static class Verdict extends ColourCanvas {
        Verdict() {
            setFullScreenMode(true);
        }
    }
}
