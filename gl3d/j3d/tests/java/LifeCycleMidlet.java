import com.nuvix.io.CameraConnection;
import javax.microedition.io.Connector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * TextureOrderMidlet's scene on one canvas across the life cycle: made and shown at the
 * first start; shown again at each later start (a resume); and shown again after a picture
 * taken through the camera connection, which a key on the canvas asks for. Each showing
 * prints "shown N" once the canvas painted; a drawing that throws prints "failed".
 */
public class LifeCycleMidlet extends MIDlet {
    final OrderScene scene = new OrderScene();
    LifeCycleCanvas canvas;
    int starts;

    protected void startApp() {
        starts++;
        if (canvas == null) {
            canvas = new LifeCycleCanvas(this);
            canvas.setFullScreenMode(true);
            try {
                scene.load();
                scene.drawImage();
            } catch (Throwable e) {
                System.out.println("failed: " + e);
            }
            Display.getDisplay(this).setCurrent(canvas);
        }
        show("shown " + starts);
    }

    /** Paints the canvas once it is on the screen, then prints the line. */
    void show(final String line) {
        new Thread() {
            public void run() {
                try {
                    for (long end = System.currentTimeMillis() + 20000; !canvas.isShown()
                            && System.currentTimeMillis() < end;) {
                        Thread.sleep(50);
                    }
                    int before = canvas.painted;
                    canvas.repaint();
                    canvas.serviceRepaints();
                    for (long end = System.currentTimeMillis() + 20000; canvas.painted == before
                            && System.currentTimeMillis() < end;) {
                        Thread.sleep(50);
                    }
                    System.out.println("canvas " + canvas.getWidth() + " " + canvas.getHeight());
                    System.out.println(line);
                } catch (Throwable e) {
                    System.out.println("failed: " + e);
                }
            }
        }.start();
    }

    void takePicture() {
        new Thread() {
            public void run() {
                try {
                    CameraConnection camera = (CameraConnection) Connector.open("camera:");
                    System.out.println("camera file " + camera.capture(1, 0, 2, 1, (String) null));
                    camera.close();
                } catch (Throwable e) {
                    System.out.println("failed: " + e);
                }
                show("shown after the camera");
            }
        }.start();
    }

    protected void pauseApp() {
        System.out.println("paused");
    }

    protected void destroyApp(boolean unconditional) {
    }
}

class LifeCycleCanvas extends Canvas {
    final LifeCycleMidlet midlet;
    volatile int painted;

    LifeCycleCanvas(LifeCycleMidlet midlet) {
        this.midlet = midlet;
    }

    protected void paint(Graphics g) {
        try {
            midlet.scene.paint(g, getWidth(), getHeight());
        } catch (Throwable e) {
            System.out.println("failed: " + e);
        }
        painted++;
    }

    protected void keyPressed(int key) {
        midlet.takePicture();
    }
}
