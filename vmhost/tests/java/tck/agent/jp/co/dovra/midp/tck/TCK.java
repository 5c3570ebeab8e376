package jp.co.dovra.midp.tck;

import javax.microedition.midlet.MIDlet;

/**
 * The test kit's agent as the handset knows it: launching it starts a test-kit run, which
 * runs the server's test applications one after the other instead of this class.
 */
public class TCK extends MIDlet {
    protected void startApp() {
        System.out.println("the agent itself ran");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
