import com.nuvix.io.CameraConnection;
import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;

/** A picture taken through the camera connection twice: the dialog answers a file, then fails. */
public class CameraConnectionMidlet extends MIDlet {
    protected void startApp() {
        new Thread() {
            public void run() {
                try {
                    CameraConnection camera = (CameraConnection) Connector.open("camera:");
                    System.out.println("camera file " + camera.capture(1, 0, 2, 1, "frame.png"));
                    System.out.println("camera error " + camera.getCameraError());
                    System.out.println("camera file " + camera.capture(1, 0, 2, 1, (String) null));
                    System.out.println("camera error " + camera.getCameraError());
                    camera.close();
                    System.out.println("camera connection done");
                } catch (Throwable t) {
                    System.out.println("camera connection failed: " + t);
                }
            }
        }.start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
