package javax.microedition.lcdui;

/** Told when the user invokes a command of an item. */
public interface ItemCommandListener {
    void commandAction(Command c, Item item);
}
