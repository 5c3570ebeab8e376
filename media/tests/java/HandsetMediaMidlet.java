import com.nuvix.media.ImageResourceOperator;
import com.nuvix.media.MediaPlayer;
import com.nuvix.media.MelodyResourceOperator;
import com.ombrel.media.option.mmapi.MMAPIOptions;
import javax.microedition.midlet.MIDlet;

/** The handset's melody and image lists, a stored melody's path and the media options. */
public class HandsetMediaMidlet extends MIDlet {
    protected void startApp() {
        int melodies = MelodyResourceOperator.getResourceCount();
        System.out.println("melodies " + melodies);
        for (int i = 0; i < melodies; i++) {
            int id = MelodyResourceOperator.getID(i);
            System.out.println("melody " + id + " " + MelodyResourceOperator.getResourceTitle(id) + " at "
                    + MelodyResourceOperator.getIndex(id) + " path " + MediaPlayer.getPath(id));
        }
        System.out.println("melody past the end " + MelodyResourceOperator.getID(melodies));
        System.out.println("images " + ImageResourceOperator.getResourceCount() + " first "
                + Integer.toHexString(ImageResourceOperator.getID(0)));
        System.out.println("https " + MMAPIOptions.supportsHttps() + " video " + MMAPIOptions.videoControlAlwaysCanCreate()
                + " keep " + !MMAPIOptions.notKeepConnection());
        System.out.println("handset media done");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
