import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.TextField;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.VideoControl;
import javax.microedition.midlet.MIDlet;

/**
 * An untrusted MIDlet that asks for the network twice over a Form titled "Video": first
 * over text fields alone, then over the camera preview as a Form Item
 * (VideoControl.initDisplayMode(USE_GUI_PRIMITIVE, null)) above the same fields, with the
 * camera playing. A blue full-screen Canvas until a key is released (so that a test finds
 * the LCD and gives it the keyboard). Prints "asking without the video", "asking over the
 * video", each answer, or the exception.
 */
public class VideoQuestionMidlet extends MIDlet {
    private Player camera;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new KeyedStart(new Runnable() {
            public void run() {
                asks();
            }
        }));
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        if (camera != null) {
            camera.close();
        }
    }

    private Form form(Item first) {
        Form form = new Form("Video");
        if (first != null) {
            form.append(first);
        }
        for (int i = 1; i <= 3; i++) {
            form.append(new TextField("field " + i, "text " + i, 20, TextField.ANY));
        }
        return form;
    }

    private void ask(String what, int after) throws Exception {
        Thread.sleep(after);
        System.out.println("asking " + what);
        HttpConnection c = (HttpConnection) Connector.open(getAppProperty("Peer-URL"));
        System.out.println("answer " + c.getResponseCode());
        c.close();
    }

    private void asks() {
        try {
            Display.getDisplay(this).setCurrent(form(null));
            ask("without the video", 1500);
            camera = Manager.createPlayer("capture://video");
            camera.realize();
            VideoControl video = (VideoControl) camera.getControl("VideoControl");
            Display.getDisplay(this).setCurrent(form((Item) video.initDisplayMode(VideoControl.USE_GUI_PRIMITIVE, null)));
            camera.start();
            ask("over the video", 4000);
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
    }

}
