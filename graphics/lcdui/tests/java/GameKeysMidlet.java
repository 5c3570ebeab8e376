import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.midlet.MIDlet;

/**
 * A GameCanvas that polls its key states every 10 ms and prints each change, with whether
 * it is shown. NUM1 puts a Form in front, whose Back command brings the canvas back;
 * FIRE ends the MIDlet.
 */
public class GameKeysMidlet extends MIDlet implements CommandListener {
    private Display display;
    private Form form;
    private Poller poller;

    protected void startApp() {
        display = Display.getDisplay(this);
        form = new Form("Keys");
        form.addCommand(new Command("Back", Command.BACK, 1));
        form.setCommandListener(this);
        poller = new Poller();
        display.setCurrent(poller);
        new Thread(poller).start();
    }

    public void commandAction(Command c, Displayable d) {
        display.setCurrent(poller);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    class Poller extends GameCanvas implements Runnable {
        Poller() {
            super(true);
        }

        protected void keyPressed(int keyCode) {
            if (keyCode == KEY_NUM1) {
                display.setCurrent(form);
            }
        }

        public void run() {
            int last = -1;
            boolean lastShown = false;
            while (true) {
                boolean shown = isShown();
                int states = getKeyStates();
                if (states != last || shown != lastShown) {
                    System.out.println((shown ? "shown" : "hidden") + " states " + states);
                    last = states;
                    lastShown = shown;
                }
                if ((states & FIRE_PRESSED) != 0) {
                    break;
                }
                try {
                    Thread.sleep(10);
                } catch (InterruptedException e) {
                }
            }
            System.out.println("fire");
            notifyDestroyed();
        }
    }
}
