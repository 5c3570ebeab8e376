import java.io.ByteArrayInputStream;
import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.ToneControl;

/**
 * Players of each family created, prefetched and closed many times over, with no
 * collection asked for: each close frees its native player, so no pool runs out. Prints
 * "<family> <rounds>", or "<family> failed at <round>: <exception>"; the family is the
 * argument. "kept" keeps WAV players open until the pool runs out and prints why;
 * "second LOCATOR" prefetches a second player of a capture device while the first holds
 * it, then again once the first is closed, and prints what each attempt gave.
 */
public class PlayerPools {
    private static final int ROUNDS = 100;
    private static final byte[] SCALE = {ToneControl.VERSION, 1, 60, 4, 62, 4, 64, 4};

    public static void main(String[] args) throws Exception {
        String family = args[0];
        if (family.equals("wav")) {
            content(family, read("/tone.wav"), "audio/x-wav");
        } else if (family.equals("midi")) {
            content(family, read("/short.mid"), "audio/midi");
        } else if (family.equals("smaf")) {
            content(family, read("/tune.mmf"), "application/x-smaf");
        } else if (family.equals("mng")) {
            content(family, read("/four_colours.mng"), "video/mng");
        } else if (family.equals("tone")) {
            locator(family, Manager.TONE_DEVICE_LOCATOR);
        } else if (family.equals("midi-device")) {
            locator(family, Manager.MIDI_DEVICE_LOCATOR);
        } else if (family.equals("capture://video") || family.equals("capture://barcode")) {
            locator(family, family);
        } else if (family.equals("kept")) {
            kept(read("/tone.wav"));
        } else if (family.equals("second")) {
            second(args[1]);
        }
    }

    private static void second(String locator) throws Exception {
        Player first = Manager.createPlayer(locator);
        first.prefetch();
        Player second = Manager.createPlayer(locator);
        try {
            second.prefetch();
            System.out.println("second prefetched beside the first");
        } catch (Exception e) {
            System.out.println("second beside the first: " + e);
        }
        first.close();
        second.prefetch();
        System.out.println("second prefetched after the first closed");
        second.close();
    }

    // Players kept open until the pool runs out: the exception says so.
    private static void kept(byte[] bytes) {
        Player[] players = new Player[ROUNDS];
        int round = 0;
        try {
            for (; round < ROUNDS; round++) {
                players[round] = Manager.createPlayer(new ByteArrayInputStream(bytes), "audio/x-wav");
                players[round].prefetch();
            }
            System.out.println("kept " + round);
        } catch (Exception e) {
            System.out.println("kept " + round + ": " + e);
        }
    }

    private static void locator(String family, String locator) {
        int round = 0;
        try {
            for (; round < ROUNDS; round++) {
                Player p = Manager.createPlayer(locator);
                p.realize();
                ToneControl tones = (ToneControl) p.getControl("ToneControl");
                if (tones != null) {
                    tones.setSequence(SCALE);
                }
                p.prefetch();
                p.close();
            }
            System.out.println(family + " " + round);
        } catch (Exception e) {
            System.out.println(family + " failed at " + round + ": " + e);
        }
    }

    private static void content(String family, byte[] bytes, String type) {
        int round = 0;
        try {
            for (; round < ROUNDS; round++) {
                Player p = Manager.createPlayer(new ByteArrayInputStream(bytes), type);
                p.prefetch();
                p.close();
            }
            System.out.println(family + " " + round);
        } catch (Exception e) {
            System.out.println(family + " failed at " + round + ": " + e);
        }
    }

    static byte[] read(String resource) throws Exception {
        InputStream in = PlayerPools.class.getResourceAsStream(resource);
        byte[] bytes = new byte[in.available()];
        int at = 0;
        for (int n; at < bytes.length && (n = in.read(bytes, at, bytes.length - at)) > 0;) {
            at += n;
        }
        in.close();
        return bytes;
    }
}
