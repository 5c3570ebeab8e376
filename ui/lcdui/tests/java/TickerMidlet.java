import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.Ticker;
import javax.microedition.midlet.MIDlet;

/** A form with a running ticker over a blue block that prints each time it is painted. */
public class TickerMidlet extends MIDlet {
    private int paints;

    protected void startApp() {
        Form form = new Form("Ticker");
        form.setTicker(new Ticker("News of the day"));
        form.append(new FormLayoutMidlet.Block("Count", 0x0000FF, 40, 20, 40, 20, Item.LAYOUT_DEFAULT) {
            protected void paint(Graphics g, int w, int h) {
                super.paint(g, w, h);
                System.out.println("painted " + ++paints);
            }
        });
        Display.getDisplay(this).setCurrent(form);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
