package javax.microedition.lcdui;

import com.ombrel.wex.WexTicker;

/**
 * The toolkit ticker that shows a Ticker on one displayable: it takes the Ticker's text
 * (which starts it again at the left edge) and one scroll step for each step the Ticker
 * has taken since it last looked.
 */
final class TickerView {
    /** More steps behind than this (the ticker ran on another screen) are not made up. */
    private static final int MAX_CATCH_UP = 64;

    private WexTicker wex;
    private String text;
    private int steps;

    synchronized WexTicker sync(Ticker ticker) {
        if (wex == null) {
            wex = new WexTicker(0);
            wex.setFont(Item.font()._nId);
        }
        String s = ticker.getString();
        int now = ticker.steps();
        if (!s.equals(text)) {
            wex.setText(s);
            text = s;
            steps = now;
        }
        int behind = now - steps;
        if (behind < 0 || behind > MAX_CATCH_UP) {
            behind = 1;
        }
        for (; behind > 0; --behind) {
            wex.update();
        }
        steps = now;
        return wex;
    }

    synchronized void dispose() {
        if (wex != null) {
            wex.dispose();
            wex = null;
        }
        text = null;
    }
}
