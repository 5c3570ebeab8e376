import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.micro.event.UiEventThread;
import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexGauge;
import com.ombrel.wex.WexKeyEvent;

/** Drives a toolkit gauge from Java: keys change it and its value events come back. */
public class WexGauges implements UiEventListener {
    private static final Object lock = new Object();
    private static int received;

    public void handleUiEvent(int[] event, int length) {
        if (event[0] != UiEventHandler.TYPE_GUI) {
            return;
        }
        AbstractWexGUIEvent e = AbstractWexGUIEvent.fromEventWords(event);
        if (e.getEventID() == WexGauge.VALUE_CHANGED) {
            System.out.println("value changed " + e.getParam(1) + " from " + e.getParam(2) + " type " + e.getType());
        }
        e.notifyDone();
        synchronized (lock) {
            received++;
            lock.notifyAll();
        }
    }

    public static void main(String[] args) throws InterruptedException {
        UiEventHandler.setListener(new WexGauges());
        new UiEventThread().startAndWait();
        WexGauge g = new WexGauge(1);
        System.out.println("gauge type " + g.getType() + " no " + WexGauge.GAUGE_NO + " preferred "
                + g.getPreferredWidth() + "x" + g.getPreferredHeight());
        g.setMaxValue(3);
        g.setValue(500);
        System.out.println("value " + g.getValue() + " of " + g.getMaxValue());
        g.setValue(1);
        g.setState(WexComponent.ACTIVE);
        int consumed = g.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_RIGHT, '\0');
        System.out.println("right " + consumed + " value " + g.getValue());
        synchronized (lock) {
            while (received < 2) {
                lock.wait();
            }
        }
        g.setMode(WexGauge.INDEFINITE);
        g.setValue(10);
        g.increment(WexGauge.INCREMENTAL);
        System.out.println("indefinite max " + g.getMaxValue() + " value " + g.getValue());
        g.dispose();
        WexGauge normal = new WexGauge(1);
        System.out.println("increment a normal gauge");
        normal.increment(WexGauge.CONTINUOUS);
        System.out.println("not reached");
    }
}
