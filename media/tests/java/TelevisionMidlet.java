import com.nuvix.io.TelevisionConnection;
import com.nuvix.io.TelevisionReserveData;
import java.util.Calendar;
import javax.microedition.io.Connector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * The television connection step by step, a step a key: '1' adds a reservation in
 * January of next year, '2' reads it back and removes it, '3' fills the list until the
 * handset refuses, '4' switches the television to cable channel 20 and then asks for a
 * channel cable does not have.
 */
public class TelevisionMidlet extends MIDlet {
    private static final String TITLE = "\u30cb\u30e5\u30fc\u30b9 7";
    private TelevisionConnection tv;
    private final int year = Calendar.getInstance().get(Calendar.YEAR) + 1;

    protected void startApp() {
        try {
            tv = (TelevisionConnection) Connector.open("television:");
        } catch (Throwable t) {
            System.out.println("tv open failed: " + t);
            return;
        }
        System.out.println("tv capabilities " + tv.getCapabilities() + " year " + year);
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
                        step(keyCode);
                    }
                }.start();
            }
        });
    }

    private void step(int keyCode) {
        try {
            if (keyCode == Canvas.KEY_NUM1) {
                int number = tv.addReserveData(reservation(1, TITLE, "NHK"));
                System.out.println("added " + number + " count " + tv.getReserveDataCount(0));
            } else if (keyCode == Canvas.KEY_NUM2) {
                TelevisionReserveData read = tv.getReserveData(1);
                System.out.println("read " + read.getNumber() + " " + read.getType() + " " + read.getCategory() + " "
                        + read.getChannel() + " " + read.getStartTime() + " " + read.getEndTime() + " "
                        + (read.getTitle().equals(TITLE) ? "title" : "other title") + " " + read.getStation());
                System.out.println("read 2 " + tv.getReserveData(2));
                System.out.println("removed " + tv.removeReserveData(read) + " count " + tv.getReserveDataCount(0));
            } else if (keyCode == Canvas.KEY_NUM3) {
                int day = 1;
                int result;
                while ((result = tv.addReserveData(reservation(day, null, null))) > 0) {
                    ++day;
                }
                System.out.println("full after " + (day - 1) + " with " + result + " count "
                        + tv.getReserveDataCount(0) + " of " + tv.getReserveDataMaxCount(1));
            } else if (keyCode == Canvas.KEY_NUM4) {
                tv.activate(2, 20);
                System.out.println("activated " + tv.getLastCategory() + " " + tv.getLastChannel());
                try {
                    tv.activate(2, 12);
                    System.out.println("channel 12 activated");
                } catch (IllegalArgumentException e) {
                    System.out.println("channel 12 refused " + tv.getLastChannel());
                }
            }
        } catch (Throwable t) {
            System.out.println("tv step failed: " + t);
        }
    }

    // Day d of January next year, 21:00 to 21:30.
    private TelevisionReserveData reservation(int day, String title, String station) {
        TelevisionReserveData data = tv.createReserveData();
        String date = year + "01" + (day < 10 ? "0" : "") + day;
        data.setType(1);
        data.setCategory(2);
        data.setChannel(20 + day % 40);
        data.setStartTime(date + "2100");
        data.setEndTime(date + "2130");
        data.setTitle(title);
        data.setStation(station);
        return data;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
