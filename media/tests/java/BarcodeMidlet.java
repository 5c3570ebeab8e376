import com.ombrel.media.core.MediaCvclBarcodeController;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/** The barcode reader's steps, each result printed: prepare, capture, the data and its type. */
public class BarcodeMidlet extends ThreadedMidlet {
    public BarcodeMidlet() {
        super("barcode");
    }

    protected void steps() throws Exception {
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
}
