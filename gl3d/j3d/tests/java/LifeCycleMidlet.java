import com.nuvix.io.CameraConnection;
import com.ombrel.graphics.sprite.SpriteCanvas;
import javax.microedition.io.Connector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * TextureOrderMidlet's scene on one canvas across the life cycle: made and shown at the
 * first start; shown again at each later start (a resume); shown again after a picture
 * taken through the camera connection, which a first key on the canvas asks for; and shown
 * again after a sprite canvas took the screen with a frame buffer, which a second key asks
 * for. Each showing prints its line once the canvas painted; a drawing that throws prints
 * "failed".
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

    /** A sprite canvas takes the screen with a frame buffer and gives it back. */
    void showSprites() {
        new Thread() {
            public void run() {
                try {
                    Sprites sprites = new Sprites();
                    Display.getDisplay(LifeCycleMidlet.this).setCurrent(sprites);
                    for (long end = System.currentTimeMillis() + 20000; !sprites.isShown()
                            && System.currentTimeMillis() < end;) {
                        Thread.sleep(50);
                    }
                    System.out.println("frame buffer " + sprites.createFrameBuffer(64, 64));
                    sprites.disposeFrameBuffer();
                    Display.getDisplay(LifeCycleMidlet.this).setCurrent(canvas);
                } catch (Throwable e) {
                    System.out.println("failed: " + e);
                }
                show("shown after the sprite canvas");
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

    private int keys;

    protected void keyPressed(int key) {
        if (keys++ == 0) {
            midlet.takePicture();
        } else {
            midlet.showSprites();
        }
    }
}

class Sprites extends SpriteCanvas {
    Sprites() {
        super(1, 1);
        setFullScreenMode(true);
    }

    protected void paint(Graphics g) {
    }
}
