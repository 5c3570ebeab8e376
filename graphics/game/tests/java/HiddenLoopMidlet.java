import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.midlet.MIDlet;

/**
 * A game loop that never stops flushing red: first on its own canvas, then, after a
 * key, behind a Form, which must stay on the LCD. The form's Exit ends the MIDlet.
 */
public class HiddenLoopMidlet extends MIDlet implements CommandListener {
    protected void startApp() {
        final Display display = Display.getDisplay(this);
        final Form form = new Form("Behind");
        form.append("A game runs behind this form.");
        form.addCommand(new Command("Exit", Command.EXIT, 1));
        form.setCommandListener(this);
        final Loop loop = new Loop(display, form);
        display.setCurrent(loop);
        new Thread(loop).start();
    }

    public void commandAction(Command c, Displayable d) {
        notifyDestroyed();
    }

    static void pause(int ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static class Loop extends GameCanvas implements Runnable {
        private final Display display;
        private final Form form;
        private int flushes;

        Loop(Display display, Form form) {
            super(true);
            this.display = display;
            this.form = form;
            setFullScreenMode(true);
        }

        /** Any key that is no game key puts the form in front of the running loop. */
        protected void keyPressed(int keyCode) {
            display.setCurrent(form);
            new Thread() {
                public void run() {
                    while (!form.isShown()) {
                        pause(20);
                    }
                    waitFlushes(flushes() + 50);
                    System.out.println("flushed behind the form");
                }
            }.start();
        }

        synchronized int flushes() {
            return flushes;
        }

        synchronized void waitFlushes(int count) {
            while (flushes < count) {
                try {
                    wait();
                } catch (InterruptedException e) {
                }
            }
        }

        public void run() {
            Graphics g = getGraphics();
            for (;;) {
                g.setColor(0xFF0000);
                g.fillRect(0, 0, getWidth(), getHeight());
                flushGraphics();
                synchronized (this) {
                    ++flushes;
                    notifyAll();
                }
                pause(10);
            }
        }
    }
}
