import java.io.ByteArrayInputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.ToneControl;

/**
 * Players of each family created, prefetched and closed many times over, with no
 * collection asked for: each close frees its native player, so no pool runs out. Prints
 * "<family> <rounds>", or "<family> failed at <round>: <exception>"; the family is the
 * argument. "kept" keeps WAV players open until the pool runs out and prints why;
 * "second LOCATOR" prefetches a second player of a capture device while the first holds
 * it, then again once the first is closed, and prints what each attempt gave; "waiting"
 * keeps 20 WAV effects prefetched side by side, plays as many as play at once (looping),
 * then one more, stops one to play the next, plays the stopped one on, and prints what each
 * step gave.
 */
public class PlayerPools {
    private static final int ROUNDS = 100;
    private static final byte[] SCALE = {ToneControl.VERSION, 1, 60, 4, 62, 4, 64, 4};

    public static void main(String[] args) throws Exception {
        String family = args[0];
        if (family.equals("wav")) {
            content(family, ResourceBytes.read("/tone.wav"), "audio/x-wav");
        } else if (family.equals("midi")) {
            content(family, ResourceBytes.read("/short.mid"), "audio/midi");
        } else if (family.equals("smaf")) {
            content(family, ResourceBytes.read("/tune.mmf"), "application/x-smaf");
        } else if (family.equals("mng")) {
            content(family, ResourceBytes.read("/four_colours.mng"), "video/mng");
        } else if (family.equals("tone")) {
            locator(family, Manager.TONE_DEVICE_LOCATOR);
        } else if (family.equals("midi-device")) {
            locator(family, Manager.MIDI_DEVICE_LOCATOR);
        } else if (family.equals("capture://video") || family.equals("capture://barcode")) {
            locator(family, family);
        } else if (family.equals("kept")) {
            kept(ResourceBytes.read("/tone.wav"));
        } else if (family.equals("second")) {
            second(args[1]);
        } else if (family.equals("waiting")) {
            waiting(ResourceBytes.read("/tone.wav"));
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

    // Effects a game keeps ready: prefetched players wait side by side at no playing slot;
    // only playing takes one, and the start beyond the last free slot says so and leaves
    // its player prefetched, ready to play once a slot is free.
    private static void waiting(byte[] bytes) throws Exception {
        Player[] effects = new Player[20];
        for (int i = 0; i < effects.length; i++) {
            effects[i] = Manager.createPlayer(new ByteArrayInputStream(bytes), "audio/x-wav");
            effects[i].prefetch();
        }
        System.out.println("prefetched " + effects.length);
        int playing = 0;
        try {
            for (; playing < effects.length; playing++) {
                effects[playing].setLoopCount(-1);
                effects[playing].start();
            }
        } catch (Exception e) {
            System.out.println("playing " + playing + ", the next: " + e);
        }
        Player next = effects[playing];
        System.out.println("the next is prefetched " + (next.getState() == Player.PREFETCHED));
        effects[0].stop();
        next.start();
        System.out.println("the next plays once one stopped " + (next.getState() == Player.STARTED));
        try {
            effects[0].start();  // where it stopped: eight play again
            System.out.println("the stopped one plays on");
        } catch (Exception e) {
            System.out.println("the stopped one: " + e);
        }
        for (int i = 0; i < effects.length; i++) {
            effects[i].close();
        }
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
}
