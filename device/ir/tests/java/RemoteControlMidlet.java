import com.nuvix.system.DeviceControl;
import com.nuvix.system.PlatformEventHandler;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * '1' sends two frames through the first library's remote control, '2' the same frames
 * through the second library's, '3' asks for a new device-control position (the first
 * library's keys when the descriptor names that library, else the second's); each prints
 * its result and how long it took (the position when its event 350 arrives).
 */
public class RemoteControlMidlet extends MIDlet {
    private static final int[] FIRST = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14};
    private static final int[] SECOND = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 0, 33, 34};
    private static final byte[] DATA = {(byte) 0xAB, (byte) 0xCD};
    private long positionAsked;

    protected void startApp() {
        // Each library's classes are hidden from applications of the other.
        if ("NXCL".equals(getAppProperty("MIDqlet-API"))) {
            listenForPositions();
        }
        Display.getDisplay(this).setCurrent(new Canvas() {
            private boolean painted;

            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
                if (!painted) {
                    painted = true;
                    System.out.println("shown");
                }
            }

            protected void keyPressed(final int keyCode) {
                new Thread() {
                    public void run() {
                        act(keyCode);
                    }
                }.start();
            }
        });
    }

    private void listenForPositions() {
        PlatformEventHandler.setHandler(new PlatformEventHandler() {
            public void handlePlatformEvent(int type, int value) {
                if (type == 350) {
                    DeviceControl control = DeviceControl.getDefaultDeviceControl();
                    System.out.println("position event " + value + " after "
                            + (System.currentTimeMillis() - positionAsked) + " ms at " + control.getLatitude() + " "
                            + control.getLongitude());
                }
            }
        });
    }

    private void act(int keyCode) {
        long start = System.currentTimeMillis();
        try {
            if (keyCode == Canvas.KEY_NUM1) {
                int result = com.nuvix.io.RemoteControl.send(new com.nuvix.io.RemoteControlData[] {
                        new com.nuvix.io.RemoteControlData(FIRST, DATA),
                        new com.nuvix.io.RemoteControlData(SECOND, new byte[0])});
                System.out.println("nxcl result " + result);
            } else if (keyCode == Canvas.KEY_NUM2) {
                int result = new com.corvane.io.RemoteControl().send(new com.corvane.io.RemoteControlData[] {
                        new com.corvane.io.RemoteControlData(FIRST, DATA),
                        new com.corvane.io.RemoteControlData(SECOND, null)});
                System.out.println("cvcl result " + result + " after " + (System.currentTimeMillis() - start) + " ms");
            } else if (keyCode == Canvas.KEY_NUM3) {
                positionAsked = start;
                System.out.println("position asked " + DeviceControl.getDefaultDeviceControl().requestLocationUpdate());
            }
        } catch (Exception e) {
            System.out.println("failed " + e);
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
