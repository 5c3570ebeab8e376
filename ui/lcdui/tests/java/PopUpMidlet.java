import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.midlet.MIDlet;

/** A form with one pop-up choice and an exit command; it prints each choice and the command. */
public class PopUpMidlet extends MIDlet implements ItemStateListener, CommandListener {
    private ChoiceGroup pick;

    protected void startApp() {
        Form form = new Form("Pop");
        pick = new ChoiceGroup("Pick", Choice.POPUP, new String[] {"One", "Two", "Three"}, null);
        form.append(pick);
        form.addCommand(new Command("Exit", Command.EXIT, 1));
        form.setCommandListener(this);
        form.setItemStateListener(this);
        Display.getDisplay(this).setCurrent(form);
        System.out.println("popup shown");
    }

    public void itemStateChanged(Item item) {
        System.out.println("state Pick " + pick.getSelectedIndex() + " " + pick.getString(pick.getSelectedIndex()));
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel());
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
