import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.List;
import javax.microedition.midlet.MIDlet;

/**
 * Lists for the list-box pixel test: a long exclusive list that scrolls to its end and
 * chooses its last element, then an implicit list whose first element has an image.
 */
public class ListsMidlet extends MIDlet implements CommandListener {
    private final Command done = new Command("Done", Command.BACK, 1);
    private List longList;
    private List pictures;

    protected void startApp() {
        String[] names = new String[20];
        for (int i = 0; i < names.length; ++i) {
            names[i] = "Item " + i;
        }
        longList = new List("Long", Choice.EXCLUSIVE, names, null);
        longList.addCommand(done);
        longList.setCommandListener(this);
        Display.getDisplay(this).setCurrent(longList);
        System.out.println("long list " + longList.size() + " selected " + longList.getSelectedIndex());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void commandAction(Command c, Displayable d) {
        if (d == longList) {
            System.out.println("long selected " + longList.getSelectedIndex());
            int[] red = new int[100];
            for (int i = 0; i < red.length; ++i) {
                red[i] = 0xFFFF0000;
            }
            Image sun = Image.createRGBImage(red, 10, 10, true);
            pictures = new List("Pics", Choice.IMPLICIT, new String[] {"Sun", "Moon"}, new Image[] {sun, null});
            pictures.setCommandListener(this);
            Display.getDisplay(this).setCurrent(pictures);
            System.out.println("pictures set");
        } else if (d == pictures && c == List.SELECT_COMMAND) {
            System.out.println("pictures selected " + pictures.getSelectedIndex());
            notifyDestroyed();
        }
    }
}
