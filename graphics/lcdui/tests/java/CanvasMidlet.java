import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/** Paints primitives, text, clips and an RGB block; reports keys, pointer and commands. */
public class CanvasMidlet extends MIDlet implements CommandListener {
    private final Command exit = new Command("Exit", Command.EXIT, 1);
    private final Command full = new Command("Full", Command.SCREEN, 1);
    private Display display;
    private Board board;

    protected void startApp() {
        display = Display.getDisplay(this);
        board = new Board();
        board.addCommand(exit);
        board.addCommand(full);
        board.setCommandListener(this);
        display.setCurrent(board);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel());
        if (c == full) {
            board.setFullScreenMode(true);
            System.out.println("vibrate " + display.vibrate(100) + " backlight " + display.flashBacklight(100));
            display.callSerially(new Runnable() {
                public void run() {
                    System.out.println("serial after full screen " + board.getWidth() + "x" + board.getHeight());
                }
            });
        } else if (c == exit) {
            notifyDestroyed();
        }
    }

    static void expectThrows(String what, Runnable r) {
        try {
            r.run();
            System.out.println(what + ": no exception");
        } catch (RuntimeException e) {
            System.out.println(what + ": " + e.getClass().getName());
        }
    }

    static class Board extends Canvas {
        private int paints;

        protected void showNotify() {
            System.out.println("showNotify");
        }

        protected void sizeChanged(int w, int h) {
            System.out.println("sizeChanged " + w + "x" + h);
        }

        protected void paint(final Graphics g) {
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, getWidth(), getHeight());
            g.setColor(0xFF0000);
            g.fillRect(10, 10, 40, 20);
            g.setColor(0x0000FF);
            g.drawRect(60, 10, 20, 10);
            g.drawLine(10, 40, 49, 40);
            g.setColor(0x00FF00);
            g.fillTriangle(100, 10, 120, 10, 100, 30);
            g.setColor(0x000000);
            g.drawString("Hi \u304B\u306A", 10, 50, Graphics.TOP | Graphics.LEFT);
            g.drawString("R", 230, 50, Graphics.TOP | Graphics.RIGHT);
            g.translate(100, 100);
            g.setColor(0xFF00FF);
            g.fillRect(0, 0, 10, 10);
            g.translate(-100, -100);
            g.setClip(150, 10, 10, 10);
            g.setColor(0x00FFFF);
            g.fillRect(140, 0, 50, 50);
            g.setClip(0, 0, getWidth(), getHeight());
            int[] rgb = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
            g.drawRGB(rgb, 0, 2, 200, 10, 2, 2, false);
            g.setColor(0x000000);
            g.fillArc(10, 150, 41, 41, 0, 360);
            if (paints++ == 0) {
                g.setColor(255, 255, 255);
                System.out.println("gray " + g.getGrayScale());
                expectThrows("LEFT|VCENTER", new Runnable() {
                    public void run() {
                        g.drawString("x", 0, 0, Graphics.LEFT | Graphics.VCENTER);
                    }
                });
                expectThrows("setColor(0,-1,0)", new Runnable() {
                    public void run() {
                        g.setColor(0, -1, 0);
                    }
                });
                expectThrows("copyArea on a canvas", new Runnable() {
                    public void run() {
                        g.copyArea(0, 0, 1, 1, 5, 5, Graphics.TOP | Graphics.LEFT);
                    }
                });
                Font f = Font.getDefaultFont();
                System.out.println("font height " + f.getHeight() + " Hi " + f.stringWidth("Hi"));
                System.out.println("painted " + getWidth() + "x" + getHeight());
            } else {
                System.out.println("repainted " + getWidth() + "x" + getHeight());
            }
        }

        protected void keyPressed(int keyCode) {
            System.out.println("keyPressed " + keyCode + " action " + getGameAction(keyCode) + " name "
                    + getKeyName(keyCode));
        }

        protected void keyReleased(int keyCode) {
            System.out.println("keyReleased " + keyCode);
        }

        protected void keyRepeated(int keyCode) {
            System.out.println("keyRepeated " + keyCode);
        }

        protected void pointerPressed(int x, int y) {
            System.out.println("pointerPressed " + x + "," + y);
        }

        protected void pointerDragged(int x, int y) {
            System.out.println("pointerDragged " + x + "," + y);
        }

        protected void pointerReleased(int x, int y) {
            System.out.println("pointerReleased " + x + "," + y);
        }
    }
}
