import com.ombrel.wex.WexLabel;
import com.ombrel.wex.WexTicker;
import com.ombrel.wex.WexTitle;

/** Creates the passive text components from Java, sets and clears their texts and reads their sizes back. */
public class WexTexts {
    public static void main(String[] args) {
        WexTitle title = new WexTitle(1);
        int empty = title.getPreferredWidth();
        title.setText("Menu");
        System.out.println("title type " + title.getType() + " no " + WexTitle.TITLE_NO + " wider "
                + (title.getPreferredWidth() > empty));
        WexLabel label = new WexLabel(2);
        label.setText("one two three four five six seven eight nine ten");
        int oneLine = label.getPreferredHeight();
        System.out.println("label type " + label.getType() + " wraps "
                + (label.getPreferredHeightWithRespectToWidth(label.getPreferredWidth() / 3) > oneLine));
        WexTicker ticker = new WexTicker(3);
        ticker.setText("news");
        ticker.update();
        System.out.println("ticker type " + ticker.getType() + " no " + WexTicker.TICKER_NO);
        // A null text is an empty one: the sizes become those of "".
        WexLabel blank = new WexLabel(4);
        blank.setText("");
        int emptyLabel = blank.getPreferredWidth();
        title.setText(null);
        label.setText(null);
        ticker.setText(null);
        System.out.println("null text empty " + (title.getPreferredWidth() == empty) + " "
                + (label.getPreferredWidth() == emptyLabel));
        title.dispose();
        label.dispose();
        ticker.dispose();
        System.out.println("disposed " + title.getHandle() + " " + label.getHandle() + " " + ticker.getHandle());
    }
}
