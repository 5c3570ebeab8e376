import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.midlet.MIDlet;

/**
 * The application the emulator runs on -direct without a descriptor (./run.sh). It greets
 * on the console and shows there that the VM computes and keeps time; then its screen
 * (HelloCanvas) shows that the handset works: it names the last key pressed, and its two
 * soft keys answer: Exit (left) ends it with "Goodbye." on the console, Colour (right)
 * changes the screen's colour.
 */
public class HelloMIDlet extends MIDlet implements CommandListener {
    private final Command exit = new Command("Exit", Command.EXIT, 1);
    private final Command colour = new Command("Colour", Command.SCREEN, 1);
    private HelloCanvas canvas;

    protected void startApp() {
        if (canvas == null) {
            greet();
            canvas = new HelloCanvas();
            canvas.addCommand(exit);
            canvas.addCommand(colour);
            canvas.setCommandListener(this);
        }
        Display.getDisplay(this).setCurrent(canvas);
    }

    private static void greet() {
        System.out.println("Hello from the handset!");
        StringBuffer squares = new StringBuffer("Squares:");
        for (int i = 1; i <= 5; i++) {
            squares.append(' ').append(i * i);
        }
        System.out.println(squares.toString());
        long start = System.currentTimeMillis();
        try {
            Thread.sleep(50);
        } catch (InterruptedException e) {
            System.out.println("interrupted");
        }
        long slept = System.currentTimeMillis() - start;
        System.out.println(slept >= 50 ? "Slept 50 ms." : "Woke early after " + slept + " ms.");
    }

    public void commandAction(Command c, Displayable d) {
        if (c == exit) {
            System.out.println("Goodbye.");
            notifyDestroyed();
        } else if (c == colour) {
            canvas.nextColour();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
