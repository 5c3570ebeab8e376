import com.ombrel.media.karaoke.ReferenceEvent;
import com.ombrel.media.karaoke.ReferenceScore;
import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.midlet.MIDlet;

/** The karaoke information and the reference events of the two parts of karaoke.mmf. */
public class ReferenceMidlet extends MIDlet {
    protected void startApp() {
        try {
            run();
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        System.out.println("reference done");
        notifyDestroyed();
    }

    private byte[] read(String resource) throws Exception {
        InputStream in = getClass().getResourceAsStream(resource);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] piece = new byte[256];
        for (int n; (n = in.read(piece)) > 0;) {
            out.write(piece, 0, n);
        }
        in.close();
        return out.toByteArray();
    }

    private void printEvents(byte[] content, int part, int n) {
        int[] times = new int[n];
        short[] values = new short[n];
        int count = ReferenceEvent.getReferenceEvents(content, part, n, times, values);
        StringBuffer line = new StringBuffer("part " + part + " count " + count);
        for (int i = 0; i < count; i++) {
            line.append(' ').append(times[i]).append('/').append(values[i]);
        }
        System.out.println(line.toString());
    }

    private void run() throws Exception {
        byte[] content = read("/karaoke.mmf");
        byte[] info = new byte[8];
        int length = ReferenceScore.getKaraokeInfo(content, info);
        System.out.println("info " + length + " " + new String(info, 0, length > 0 ? length : 0));
        printEvents(content, 0, 8);
        printEvents(content, 1, 8);
        printEvents(content, 0, 2);
        printEvents(content, 16, 8);
        byte[] broken = new byte[content.length - 4];
        System.arraycopy(content, 0, broken, 0, broken.length);
        System.out.println("broken info " + ReferenceScore.getKaraokeInfo(broken, info) + " events "
                + ReferenceEvent.getReferenceEvents(broken, 0, 1, new int[1], new short[1]));
        Player phrase = Manager.createPlayer(getClass().getResourceAsStream("/phrase_a.mmf"), null);
        phrase.prefetch();
        byte[] untouched = {7};
        System.out.println("phrase mode info " + ReferenceScore.getKaraokeInfo(content, untouched) + " " + untouched[0]);
        phrase.close();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
