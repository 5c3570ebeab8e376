import com.nuvix.phonedata.CallInfo;
import com.nuvix.system.DeviceControl;
import com.nuvix.system.SubDisplay;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * Prints the device-control answers: device states (in and out of range), the vibrator
 * switch, key repeat by platform key index and by Canvas key code, and the key mask as
 * each key goes down; '1' prints the position, '3' the handset's information. '#' ends
 * the MIDlet.
 */
public class DeviceControlMidlet extends MIDlet {
    private final DeviceControl control = DeviceControl.getDefaultDeviceControl();

    protected void startApp() {
        printStates();
        printVibration();
        printKeyRepeat();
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

            protected void keyPressed(int keyCode) {
                System.out.println("pressed " + keyCode + " mask 0x"
                        + Integer.toHexString(control.getDeviceState(DeviceControl.KEY_STATE)));
                if (keyCode == Canvas.KEY_NUM1) {
                    printPosition();
                }
                if (keyCode == Canvas.KEY_NUM3) {
                    printInformation();
                }
                if (keyCode == Canvas.KEY_POUND) {
                    System.out.println("exit");
                    notifyDestroyed();
                }
            }

            protected void keyReleased(int keyCode) {
                System.out.println("released " + keyCode + " mask 0x"
                        + Integer.toHexString(control.getDeviceState(DeviceControl.KEY_STATE)));
            }
        });
    }

    private void printStates() {
        int[] kinds = {-1, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, Integer.MAX_VALUE};
        StringBuffer line = new StringBuffer("states");
        for (int i = 0; i < kinds.length; ++i) {
            line.append(' ').append(kinds[i]).append('=').append(control.getDeviceState(kinds[i]));
        }
        System.out.println(line.toString());
        System.out.println("active 3 " + control.setDeviceActive(3, true) + " active 6 "
                + control.setDeviceActive(6, true));
    }

    private void printVibration() {
        boolean on = control.setDeviceActive(DeviceControl.VIBRATION, true);
        int during = control.getDeviceState(DeviceControl.VIBRATION);
        boolean off = control.setDeviceActive(DeviceControl.VIBRATION, false);
        int after = control.getDeviceState(DeviceControl.VIBRATION);
        System.out.println("vibration on " + on + " " + during + " off " + off + " " + after);
    }

    private void printKeyRepeat() {
        int[] keys = {2, 17, 256, -2, 24, 12, 27, 255, 258, 300, -999, Integer.MIN_VALUE};
        StringBuffer line = new StringBuffer("repeat");
        for (int i = 0; i < keys.length; ++i) {
            int key = keys[i];
            boolean before = control.getKeyRepeatState(key);
            boolean setOn = control.setKeyRepeatState(key, true);
            boolean on = control.getKeyRepeatState(key);
            boolean setOff = control.setKeyRepeatState(key, false);
            boolean off = control.getKeyRepeatState(key);
            line.append(' ').append(key).append('=').append(flag(before)).append(flag(setOn)).append(flag(on))
                    .append(flag(setOff)).append(flag(off));
        }
        System.out.println(line.toString());
        // The arrows repeat again for the keys the test holds.
        control.setKeyRepeatState(16, true);
        control.setKeyRepeatState(17, true);
    }

    private void printPosition() {
        String latitude, longitude;
        try {
            latitude = String.valueOf(control.getLatitude());
        } catch (IllegalStateException e) {
            latitude = "IllegalStateException";
        }
        try {
            longitude = String.valueOf(control.getLongitude());
        } catch (IllegalStateException e) {
            longitude = "IllegalStateException";
        }
        System.out.println("position " + latitude + " " + longitude);
    }

    private void printInformation() {
        String[] call = control.getCallingInfo();
        SubDisplay sub = SubDisplay.getSubDisplay(0);
        System.out.println("info card=" + control.getMemoryCardState() + " arrival=" + control.getNewArrivalState()
                + " tel=" + control.getMyTelNumber() + " imei=" + control.getIMEI() + " rate="
                + control.getTransmissionRate() + " style=" + control.getStyle() + " interrupted="
                + control.isInterrupted() + " caller=" + call[0] + "/" + call[1] + " mail="
                + (control.getMailInfo(12345) == null) + " alarm=" + control.getScheduledAlarm(1) + " wakeup="
                + control.getWakeupParameter("key") + " calls=" + CallInfo.getLastTime() + ","
                + CallInfo.getLastCharge() + "," + CallInfo.getAmountTime() + "," + CallInfo.getAmountCharge()
                + " sub=" + sub.getWidth() + "x" + sub.getHeight() + "," + sub.isColor() + "," + sub.numColors()
                + " subother=" + SubDisplay.getSubDisplay(1) + " viewport=" + sub.setViewPort(0, 0) + ","
                + sub.setViewPort(-1, 0));
    }

    private static char flag(boolean b) {
        return b ? '1' : '0';
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
