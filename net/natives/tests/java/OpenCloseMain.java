import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.lcdui.Image;

import com.quor.bluetooth.BaseService;

/**
 * Opens one connection (args[0]: a URL; "service:" and a Bluetooth server URL for the
 * operator's session layer) or runs one JPEG encoding ("jpeg:nuvix", "jpeg:corvane"),
 * closes it, prints "CLOSED" and returns from main: the run must then end.
 */
public class OpenCloseMain {
    public static void main(String[] args) throws Exception {
        String what = args[0];
        try {
            if (what.equals("jpeg:nuvix")) {
                byte[] bytes = new com.nuvix.util.JPEGImageEncoder().encode(Image.createImage(20, 10), 0, 0, 20, 10);
                System.out.println("encoded " + (bytes != null));
            } else if (what.equals("jpeg:corvane")) {
                byte[] bytes = new com.corvane.util.JPEGImageEncoder().encodeOffscreen(Image.createImage(20, 10), 0, 0,
                        20, 10);
                System.out.println("encoded " + (bytes != null));
            } else if (what.startsWith("service:")) {
                new BaseService(what.substring(8)).close();
                System.out.println("opened");
            } else {
                Connection c = Connector.open(what);
                System.out.println("opened");
                c.close();
            }
        } catch (Exception e) {
            System.out.println("failed " + e);
        }
        System.out.println("CLOSED");
    }
}
