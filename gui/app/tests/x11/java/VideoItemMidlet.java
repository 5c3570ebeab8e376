import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.TextField;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.VideoControl;
import javax.microedition.midlet.MIDlet;

/**
 * A full-screen blue Canvas until a key is released (so that a test finds the LCD and gives
 * it the keyboard); then a Form titled "Video" of four TextFields, the camera preview as the
 * Item of VideoControl.initDisplayMode(USE_GUI_PRIMITIVE, null) (84 x 70) and six
 * TextFields, with the camera playing. Prints "form shown" and "camera started", or the
 * exception.
 */
public class VideoItemMidlet extends MIDlet {
    private Player camera;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new KeyedStart(new Runnable() {
            public void run() {
                showForm();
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

    private void showForm() {
        try {
            camera = Manager.createPlayer("capture://video");
            camera.realize();
            VideoControl video = (VideoControl) camera.getControl("VideoControl");
            Item item = (Item) video.initDisplayMode(VideoControl.USE_GUI_PRIMITIVE, null);
            Form form = new Form("Video");
            for (int i = 1; i <= 10; i++) {
                form.append(new TextField("field " + i, "text " + i, 20, TextField.ANY));
                if (i == 4) {
                    form.append(item);
                }
            }
            Display.getDisplay(this).setCurrent(form);
            System.out.println("form shown");
            camera.start();
            System.out.println("camera started");
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
    }

}
