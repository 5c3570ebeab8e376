import com.nuvix.amuse.ACanvas;
import com.ombrel.graphics.sprite.SpriteCanvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/** The sprite MIDlet's cells once more through the older ACanvas: the same frame buffer at (40, 100). */
public class ACanvasMidlet extends MIDlet {
    static MIDlet self;

    protected void startApp() {
        self = this;
        final Cells cells = new Cells();
        Display.getDisplay(this).setCurrent(cells);
        new Thread(cells).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static class Cells extends ACanvas implements Runnable {
        private boolean painted;

        Cells() {
            setFullScreenMode(true);
        }

        protected void keyPressed(int keyCode) {
            stopSprite();
            System.out.println("stopped");
            self.notifyDestroyed();
        }

        protected synchronized void paint(Graphics g) {
            painted = true;
            notifyAll();
        }

        public void run() {
            synchronized (this) {
                while (!painted) {
                    try {
                        wait();
                    } catch (InterruptedException e) {
                    }
                }
            }
            System.out.println("background before the start: "
                    + drawBackground(SpriteCanvas.createCharacterCommand(0, false, false, 0, false, 0), 0, 0));
            System.out.println("started " + startSprite(64, 4, 64, 32));
            boolean ok = true;
            for (int i = 0; i < 64; ++i) {
                ok &= setPalette(i, ((i * 37) % 32) * 8 << 16 | ((i * 11) % 32) * 8 << 8 | ((i * 5) % 32) * 8);
            }
            for (int p = 0; p < 4; ++p) {
                byte[] pattern = new byte[64];
                for (int r = 0; r < 8; ++r) {
                    for (int c = 0; c < 8; ++c) {
                        pattern[r * 8 + c] = (byte) ((p * 7 + r * 3 + c * 5) % 32);
                    }
                }
                ok &= setPattern(p, pattern);
            }
            System.out.println("tables " + ok);
            for (int i = 0; i < SpriteMidlet.CHARS.length; ++i) {
                drawSpriteChar(SpriteMidlet.command(SpriteMidlet.CHARS[i]), SpriteMidlet.CHARS[i][6],
                        SpriteMidlet.CHARS[i][7]);
            }
            drawBackground(SpriteCanvas.createCharacterCommand(3, false, false, 0, true, 0), 0, 0);
            drawBackground(SpriteCanvas.createCharacterCommand(2, true, false, 0, false, 0), 1, 0);
            System.out.println("scroll " + scroll(2, 1) + ", copy " + copyArea(2, 1, 16, 8, 40, 20) + ", "
                    + copyArea(2, 1, 16, 8, -4, 12));
            System.out.println("shown " + drawFrameBuffer(40, 100));
        }
    }
}
