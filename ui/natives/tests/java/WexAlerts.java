import com.ombrel.wex.WexAlert;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexKeyEvent;
import com.ombrel.wex.WexTicker;

/** Drives a toolkit alert from Java: its size, scrolling by keys, header and type rules. */
public class WexAlerts {
    public static void main(String[] args) {
        WexAlert a = new WexAlert(1);
        int width = a.getPreferredWidth();
        a.setSize(10, 10);
        System.out.println("alert type " + a.getType() + " no " + WexAlert.ALERT_NO + " confirmation "
                + WexAlert.TYPE_CONFIRMATION + " keeps its size " + (a.getWidth() == width));
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < 60; ++i) {
            text.append("line\n");
        }
        a.setMessage(text.toString());
        int max = a.getClientHeight() - a.getViewPortHeight();
        a.setState(WexComponent.FOCUSED);
        a.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_DOWN, '\0');
        a.processKeyEvent(WexKeyEvent.REPEATED, WexKeyEvent.KEY_DOWN, '\0');
        a.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_UP, '\0');
        System.out.println("scrolled " + a.getViewY() + " taller than the screen " + (max > 0));
        int viewport = a.getViewPortHeight();
        WexTicker t = new WexTicker(1);
        t.setText("news");
        a.setTicker(t);
        a.setTitle("Title");
        System.out.println("header takes room " + (a.getViewPortHeight() < viewport));
        a.setTitle(null);
        a.setTicker(null);
        System.out.println("header gone " + (a.getViewPortHeight() == viewport));
        a.setAlertType(WexAlert.TYPE_ALARM);
        System.out.println("type " + a.getAlertType());
        a.dispose();
        t.dispose();
        System.out.println("disposed " + a.getHandle());
        WexAlert b = new WexAlert(1);
        System.out.println("type 6");
        b.setAlertType(6);
        System.out.println("not reached");
    }
}
