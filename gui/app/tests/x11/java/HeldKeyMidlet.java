import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.midlet.MIDlet;

/**
 * A GameCanvas that watches one key held down: it counts keyPressed, keyRepeated and
 * keyReleased, and polls getKeyStates every 10 ms while the key is down, counting the times
 * the key read up and then down again. The screen is blue until a key is released; half a second after the
 * release it turns green when the hold was one press, at least one repeat, one release and
 * steady key states, and red otherwise. The counts go to the console as well.
 */
public class HeldKeyMidlet extends MIDlet {
    protected void startApp() {
        Watcher watcher = new Watcher();
        Display.getDisplay(this).setCurrent(watcher);
        new Thread(watcher).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static class Watcher extends GameCanvas implements Runnable {
        private int pressed, repeated, released, flickers, heldPolls;
        private int heldState;
        private boolean seenUp;
        private long releasedAt;
        private int colour = 0x0000FF;
        private String summary;

        Watcher() {
            super(false);
            setFullScreenMode(true);
        }

        protected synchronized void keyPressed(int keyCode) {
            pressed++;
            heldState = 1 << getGameAction(keyCode);
        }

        protected synchronized void keyRepeated(int keyCode) {
            repeated++;
        }

        protected synchronized void keyReleased(int keyCode) {
            released++;
            if (releasedAt == 0) releasedAt = System.currentTimeMillis();
        }

        public void paint(Graphics g) {
            g.setColor(colour);
            g.fillRect(0, 0, getWidth(), getHeight());
            if (summary != null) {
                g.setColor(0);
                g.drawString(summary, 2, 2, Graphics.TOP | Graphics.LEFT);
            }
        }

        public void run() {
            while (true) {
                boolean decide = false;
                synchronized (this) {
                    if (pressed > 0 && released == 0) {
                        // Up, then down again before keyReleased: the key seemed let go. (The
                        // states may read up just before the keyReleased call comes.)
                        heldPolls++;
                        boolean down = (getKeyStates() & heldState) != 0;
                        if (down && seenUp) flickers++;
                        seenUp = !down;
                    }
                    decide = releasedAt != 0 && colour == 0x0000FF
                             && System.currentTimeMillis() - releasedAt > 500;
                }
                if (decide) report();
                try {
                    Thread.sleep(10);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }

        private synchronized void report() {
            boolean steady = pressed == 1 && repeated > 0 && released == 1 && flickers == 0;
            summary = "p" + pressed + " r" + repeated + " u" + released + " f" + flickers + "/" + heldPolls;
            System.out.println("held key pressed=" + pressed + " repeated=" + repeated + " released=" + released
                               + " flickers=" + flickers + " of " + heldPolls + (steady ? " steady" : " broken"));
            colour = steady ? 0x00FF00 : 0xFF0000;
            repaint();
        }
    }
}
