import com.ombrel.graphics.sprite.SpriteCanvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * The sprite canvas on the handset: palette-indexed character cells in several
 * orientations, palette groups and transparency drawn into a frame buffer, background
 * cells scrolled on the virtual screen and copied in, and the frame buffer shown on
 * the LCD at (40, 100). The test computes the shown pixels from the same formulas.
 */
public class SpriteMidlet extends MIDlet {
    static final int[][] CHARS = {
        // pattern, flip left-right, flip top-bottom, quarter turns, transparent, group, x, y
        {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 8, 0}, {2, 0, 1, 1, 0, 0, 16, 0}, {3, 0, 0, 2, 1, 1, 24, 0},
        {1, 1, 1, 3, 1, 0, 28, 4}, {0, 0, 0, 0, 0, 0, -3, 20}, {2, 0, 0, 1, 0, 1, 60, 28}};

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

    static int command(int[] c) {
        return SpriteCanvas.createCharacterCommand(c[0], c[1] == 1, c[2] == 1, c[3], c[4] == 1, c[5]);
    }

    class Cells extends SpriteCanvas implements Runnable {
        private boolean painted;

        Cells() {
            super(64, 4);
            setFullScreenMode(true);
        }

        protected void keyPressed(int keyCode) {
            disposeFrameBuffer();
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
            System.out.println("virtual screen " + getVirtualWidth() + "x" + getVirtualHeight());
            System.out.println("before the frame buffer: " + drawSpriteChar(0, 0, 0));
            System.out.println("frame buffer: " + createFrameBuffer(64, 32));
            System.out.println("char before palettes: " + drawSpriteChar(0, 0, 0));
            palettes = new int[64];
            for (int i = 0; i < 64; ++i) {
                palettes[i] = ((i * 37) % 32) * 8 << 16 | ((i * 11) % 32) * 8 << 8 | ((i * 5) % 32) * 8;
            }
            patterns = new byte[4][64];
            for (int p = 0; p < 4; ++p) {
                for (int r = 0; r < 8; ++r) {
                    for (int c = 0; c < 8; ++c) {
                        patterns[p][r * 8 + c] = (byte) ((p * 7 + r * 3 + c * 5) % 32);
                    }
                }
            }
            System.out.println("palettes " + setPalettes() + ", patterns " + setPatterns());
            System.out.println("palette 64: " + setPalette(64, 0) + ", pattern 4: " + setPattern(4, new byte[64])
                    + ", char of pattern 9: " + drawSpriteChar(9, 0, 0));
            for (int i = 0; i < CHARS.length; ++i) {
                drawSpriteChar(command(CHARS[i]), CHARS[i][6], CHARS[i][7]);
            }
            drawBackground(SpriteCanvas.createCharacterCommand(3, false, false, 0, true, 0), 0, 0);
            drawBackground(SpriteCanvas.createCharacterCommand(2, true, false, 0, false, 0), 1, 0);
            System.out.println("scroll " + copyFullScreen(2, 1));
            System.out.println("copy " + copyArea(2, 1, 16, 8, 40, 20) + ", copy outside "
                    + copyArea(-1, 0, 16, 8, 0, 0) + ", copy to x -4 " + copyArea(2, 1, 16, 8, -4, 12));
            System.out.println("off the screen " + drawFrameBuffer(-64, 0) + ", " + drawFrameBuffer(0, getHeight()));
            System.out.println("shown " + drawFrameBuffer(40, 100));
        }
    }
}
