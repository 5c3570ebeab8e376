import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.midlet.MIDlet;

/** Animates a GameCanvas, polls its key states and ends on a frame drawn from images. */
public class GameMidlet extends MIDlet {
    protected void startApp() {
        self = this;
        final Game game = new Game();
        Display.getDisplay(this).setCurrent(game);
        new Thread(game).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static MIDlet self;

    static class Game extends GameCanvas implements Runnable {
        Game() {
            super(true);
            setFullScreenMode(true);
        }

        protected void keyPressed(int keyCode) {
            System.out.println("keyPressed " + keyCode);
        }

        public void run() {
            Graphics g = getGraphics();
            int frame = 0;
            long start = 0;
            int states = 0;
            while (states == 0) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
                g.setColor(0xFF0000);
                g.fillRect(frame % 200, 100, 20, 20);
                flushGraphics();
                ++frame;
                if (frame == 1) {
                    start = System.currentTimeMillis();
                } else if (frame == 1001) {
                    System.out.println("1000 frames in " + (System.currentTimeMillis() - start) + " ms");
                }
                states = getKeyStates();
                Thread.yield();
            }
            System.out.println("states " + states);

            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, getWidth(), getHeight());
            g.setColor(0x0000FF);
            g.fillRect(50, 50, 30, 30);
            Image green = Image.createImage(10, 10);
            Graphics ig = green.getGraphics();
            ig.setColor(0x00FF00);
            ig.fillRect(0, 0, 10, 10);
            g.drawImage(green, 120, 200, Graphics.BOTTOM | Graphics.RIGHT);
            Image halves = Image.createImage(20, 10);
            Graphics hg = halves.getGraphics();
            hg.setColor(0xFF0000);
            hg.fillRect(0, 0, 10, 10);
            hg.setColor(0x0000FF);
            hg.fillRect(10, 0, 10, 10);
            g.drawRegion(halves, 0, 0, 20, 10, 5, 150, 150, Graphics.TOP | Graphics.LEFT);
            flushGraphics();
            System.out.println("final " + getWidth() + "x" + getHeight());
            while ((getKeyStates() & FIRE_PRESSED) == 0) {
                try {
                    Thread.sleep(10);
                } catch (InterruptedException e) {
                }
            }
            System.out.println("fire");
            self.notifyDestroyed();
        }
    }
}
