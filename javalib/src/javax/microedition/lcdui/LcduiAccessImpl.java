package javax.microedition.lcdui;

import com.ombrel.micro.lcdui.LcduiAccess;

final class LcduiAccessImpl extends LcduiAccess {
    public int canvasHeight(Canvas c) {
        return c._height;
    }

    public boolean mayFlush(Canvas c) {
        return c.isShown() && !c.isMenuOpen() && !TextEntry.screenTaken() && !Displayable.screenOccupied();
    }

    public void afterFlush(Canvas c) {
        if (c.isShown() && !Displayable.screenOccupied()) {
            Displayable.nativePaintSoftkey();
        }
    }

    public void setKeyObserver(Canvas c, KeyObserver observer) {
        c.keyObserver = observer;
    }

    public void setShownObserver(Canvas c, Runnable observer) {
        c.shownObserver = observer;
    }

    public int rotations() {
        return Display.rotations;
    }
}
