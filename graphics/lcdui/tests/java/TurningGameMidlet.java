import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.midlet.MIDlet;

/**
 * A full-screen GameCanvas that draws once, waits for the screen to turn, flushes what
 * its buffer kept, and on FIRE draws with the same Graphics where only the turned screen
 * reaches; once the screen has turned back, FIRE ends the MIDlet.
 */
public class TurningGameMidlet extends MIDlet {
    protected void startApp() {
        Game game = new Game();
        Display.getDisplay(this).setCurrent(game);
        new Thread(game).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    class Game extends GameCanvas implements Runnable {
        Game() {
            super(true);
            setFullScreenMode(true);
        }

        public void run() {
            Graphics g = getGraphics();
            int w = getWidth(), h = getHeight();
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, w, h);
            g.setColor(0xFF0000);
            g.fillRect(0, 0, 100, 100);
            g.setColor(0x0000FF);
            g.fillRect(200, 0, w - 200, h);
            // Kept across the turn: the colour, and the translation.
            g.setColor(0x00FF00);
            g.translate(10, 5);
            flushGraphics();
            System.out.println("drawn " + w + "x" + h);
            while (getWidth() == w) {
                pause();
            }
            System.out.println("turned " + getWidth() + "x" + getHeight());
            flushGraphics();
            System.out.println("kept");
            waitForFire();
            g.fillRect(240, 150, 60, 30);
            flushGraphics();
            System.out.println("drawn after the turn");
            while (getWidth() != w) {
                pause();
            }
            flushGraphics();
            System.out.println("turned back " + getWidth() + "x" + getHeight());
            waitForFire();
            System.out.println("end");
            notifyDestroyed();
        }

        private void waitForFire() {
            while ((getKeyStates() & FIRE_PRESSED) == 0) {
                pause();
            }
            while (getKeyStates() != 0) {
                pause();
            }
        }

        private void pause() {
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
            }
        }
    }
}
