// The MIDlet the jdb session drives in the emulator: a blue canvas whose one command
// counts its presses; the second press ends the MIDlet.
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class DebugMidlet extends MIDlet implements CommandListener {
    private final Command count = new Command("Count", Command.SCREEN, 1);
    private int presses;
    private final Canvas canvas = new Canvas() {
        protected void paint(Graphics g) {
            g.setColor(0x0000FF);
            g.fillRect(0, 0, getWidth(), getHeight());
        }
    };

    protected void startApp() {
        canvas.addCommand(count);
        canvas.setCommandListener(this);
        Display.getDisplay(this).setCurrent(canvas);
        System.out.println("started");
    }

    public void commandAction(Command c, Displayable d) {
        int before = presses;
        presses = before + 1; // @press
        System.out.println("pressed " + presses);
        if (presses == 2) {
            notifyDestroyed();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
