package javax.microedition.lcdui;

import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexPopUpList;

/**
 * The closed box of a POPUP ChoiceGroup drawn by the toolkit's pop-up list: its frames
 * (a black outer and grey inner frame when focused, a black inner frame when not), the
 * down arrow and the selected element. The box is never shown to the toolkit, so it
 * never opens: opening and choosing stay with ChoiceGroup. A run without the toolkit
 * keeps ChoiceGroup's own painting (paint answers false).
 */
final class PopUpBox {
    private final ChoiceModel model;
    private WexPopUpList box;
    private boolean failed;

    PopUpBox(ChoiceModel model) {
        this.model = model;
    }

    synchronized boolean paint(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (failed) {
            return false;
        }
        if (box == null) {
            try {
                if (!WexComponent.isStarted() || !WexComponent.nativeUIGraphicsInit()) {
                    failed = true;
                    return false;
                }
                box = new WexPopUpList(0);
            } catch (Throwable t) {
                failed = true;
                return false;
            }
        }
        while (box.getSize() > 0) {
            box.removeItem(box.getSize() - 1);
        }
        for (int i = 0; i < model.size(); ++i) {
            box.insertItem(i);
            box.setText(i, model.getString(i));
            box.setFont(i, model.getFont(i)._nId);
        }
        int selected = model.getSelectedIndex();
        if (selected >= 0) {
            box.setSelected(selected, true);
        }
        // The toolkit draws in the native context's coordinates: no translation.
        box.setLocation(x + g.getTranslateX(), y + g.getTranslateY());
        box.setSize(w, h);
        box.setState(focused ? WexComponent.FOCUSED : WexComponent.ENABLED);
        // A drawing call hands the clip to the native context.
        g.setColor(0xFFFFFF);
        g.fillRect(x, y, w, h);
        box.paint(g._nId);
        return true;
    }
}
