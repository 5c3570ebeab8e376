import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.StringItem;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.VideoControl;

/**
 * four_colours.mng (red, green, blue, yellow; 200 ms a frame, 16 x 12) as the Item of
 * VideoControl.initDisplayMode(USE_GUI_PRIMITIVE, null), zoomed to 48 x 36 under a text of
 * a Form, played in a loop; prints where the item shows it.
 */
public class GuiVideoMidlet extends ThreadedMidlet {
    public GuiVideoMidlet() {
        super("gui video");
    }

    protected void steps() throws Exception {
        Player p = Manager.createPlayer(getClass().getResourceAsStream("/four_colours.mng"), "video/mng");
        p.realize();
        VideoControl vc = (VideoControl) p.getControl("VideoControl");
        Object item = vc.initDisplayMode(VideoControl.USE_GUI_PRIMITIVE, null);
        System.out.println("gui item " + (item instanceof Item));
        vc.setDisplaySize(48, 36);
        Form form = new Form("Video");
        form.append(new StringItem(null, "above the video"));
        form.append((Item) item);
        Display.getDisplay(this).setCurrent(form);
        p.setLoopCount(-1);
        p.start();
        Thread.sleep(1500);
        System.out.println("gui item at " + vc.getDisplayX() + " " + vc.getDisplayY() + " size "
                + vc.getDisplayWidth() + " " + vc.getDisplayHeight());
        Thread.sleep(2500);
        p.close();
        System.out.println("gui video done");
    }
}
