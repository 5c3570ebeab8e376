import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.lcdui.game.LayerManager;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;
import javax.microedition.midlet.MIDlet;

/**
 * A game scene on a full-screen GameCanvas: a tiled background with an animated tile
 * under eight sprites, one per transform, seen through a layer manager's view window.
 * It checks the collision table first, shows the scene, and on FIRE scrolls the view,
 * advances every sprite's frame, changes the animated tile and turns one sprite. The
 * test computes both screens from the same formulas (scene, tiles and sprite pixels).
 */
public class LayersMidlet extends MIDlet {
    static final int[] TILE_COLOURS = {0xF80000, 0x00F800, 0x0000F8, 0xF8F800, 0x00F8F8, 0xF800F8, 0x808080};
    static final int[] SPRITE_COLOURS = {0x280048, 0x480028, 0x682008, 0x084868, 0x886848};

    protected void startApp() {
        self = this;
        Scene scene = new Scene();
        Display.getDisplay(this).setCurrent(scene);
        new Thread(scene).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static MIDlet self;

    /** Four 8 x 8 tiles side by side in two rows; tile 3 has transparent pixels. */
    static Image tiles() {
        int[] argb = new int[16 * 16];
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                int n = 1 + (y / 8) * 2 + x / 8;
                int i = x % 8;
                int j = y % 8;
                boolean hole = n == 3 && (i + j) % 3 == 0;
                argb[y * 16 + x] = hole ? 0 : 0xFF000000 | TILE_COLOURS[(n * 5 + i + 2 * j) % 7];
            }
        }
        return Image.createRGBImage(argb, 16, 16, true);
    }

    /** Two 12 x 18 frames side by side, with transparent pixels. */
    static Image frames() {
        int[] argb = new int[24 * 18];
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 24; ++x) {
                int f = x / 12;
                int i = x % 12;
                boolean hole = (i * y + f) % 5 == 0;
                argb[y * 24 + x] = hole ? 0 : 0xFF000000 | SPRITE_COLOURS[(i + 3 * y + 4 * f) % 5];
            }
        }
        return Image.createRGBImage(argb, 24, 18, true);
    }

    static class Scene extends GameCanvas implements Runnable {
        Scene() {
            super(true);
            setFullScreenMode(true);
        }

        public void run() {
            LayerRules.collisions();
            TiledLayer back = new TiledLayer(40, 30, tiles(), 8, 8);
            int animated = back.createAnimatedTile(2);
            for (int r = 0; r < 30; ++r) {
                for (int c = 0; c < 40; ++c) {
                    int cell = 1 + (c + 2 * r) % 4;
                    if ((c * 7 + r * 3) % 11 == 0) {
                        cell = 0;
                    } else if (c >= 10 && c <= 17 && r >= 5 && r <= 9) {
                        cell = animated;
                    }
                    back.setCell(c, r, cell);
                }
            }
            back.setPosition(-16, -8);
            LayerManager manager = new LayerManager();
            Image frames = frames();
            Sprite[] sprites = new Sprite[8];
            for (int k = 0; k < 8; ++k) {
                Sprite s = new Sprite(frames, 12, 18);
                s.setFrame(k % 2);
                s.defineReferencePixel(5, 7);
                s.setTransform(k);
                s.setRefPixelPosition(60 + (k % 4) * 15, 70 + (k / 4) * 14);
                sprites[k] = s;
                manager.append(s);
            }
            manager.append(back);
            Graphics g = getGraphics();
            manager.setViewWindow(24, 16, 200, 280);
            draw(g, manager);
            System.out.println("state 1 shown");
            waitForFire();

            manager.setViewWindow(37, 23, 200, 280);
            for (int k = 0; k < 8; ++k) {
                sprites[k].nextFrame();
            }
            back.setAnimatedTile(animated, 4);
            sprites[0].setTransform(Sprite.TRANS_ROT90);
            sprites[7].setVisible(false);
            draw(g, manager);
            System.out.println("state 2 shown");
            waitForFire();

            long start = System.currentTimeMillis();
            int drawn = 0;
            while (drawn < 40000) {
                for (int k = 0; k < 8; ++k) {
                    sprites[k].paint(g);
                }
                drawn += 8;
            }
            long ms = Math.max(1, System.currentTimeMillis() - start);
            System.out.println("sprites drawn per second: " + (drawn * 1000L / ms));
            self.notifyDestroyed();
        }

        void draw(Graphics g, LayerManager manager) {
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, getWidth(), getHeight());
            manager.paint(g, 20, 20);
            flushGraphics();
        }

        /**
         * A press of FIRE and its release: a key still held when the next screen polls
         * counts as down there, so one press must not answer two waits.
         */
        void waitForFire() {
            waitForFireState(true);
            waitForFireState(false);
        }

        void waitForFireState(boolean down) {
            while (((getKeyStates() & FIRE_PRESSED) != 0) != down) {
                try {
                    Thread.sleep(10);
                } catch (InterruptedException e) {
                }
            }
        }
    }
}
