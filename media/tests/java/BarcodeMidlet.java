import com.ombrel.media.core.MediaCvclBarcodeController;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.midlet.MIDlet;

/** The barcode reader's steps, each result printed: prepare, capture, the data and its type. */
public class BarcodeMidlet extends MIDlet {
    protected void startApp() {
        new Thread() {
            public void run() {
                try {
                    run0();
                } catch (Throwable t) {
                    System.out.println("barcode failed: " + t);
                }
            }
        }.start();
    }

    private void run0() throws Exception {
        Player p = Manager.createPlayer("capture://barcode");
        p.realize();
        MediaCvclBarcodeController reader = (MediaCvclBarcodeController) p.getControl("CvclBarcode");
        System.out.println("barcode prepare " + reader.prepare());
        System.out.println("barcode capture " + reader.capture());
        byte[] data = reader.getData();
        System.out.println("barcode data " + (data == null ? "null" : "[" + new String(data) + "]"));
        System.out.println("barcode type " + reader.getCodeType());
        System.out.println("barcode unprepare " + reader.unprepare());
        p.close();
        System.out.println("barcode done");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
