import java.io.ByteArrayInputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/**
 * MIDI players of /ramble.mid made ready (createPlayer, realize, prefetch) as a game makes
 * its effects ready, on vmrun. Prints, one line each: "first MS ms" (the first player, which
 * loads the synthesiser), "churn N in MS ms" (made ready and closed one after another for
 * about 3 s), "kept MS MS ..." (the time of each of KEPT
 * players that stay prefetched side by side, the first argument), then "idle" while they
 * wait for the seconds the second argument gives, not playing.
 */
public class MidiPlayers {
    public static void main(String[] args) throws Exception {
        int kept = Integer.parseInt(args[0]);
        int idleSeconds = Integer.parseInt(args[1]);
        byte[] midi = ResourceBytes.read("/ramble.mid");
        long first = System.currentTimeMillis();
        ready(midi).close();
        System.out.println("first " + (System.currentTimeMillis() - first) + " ms");
        int made = 0;
        long start = System.currentTimeMillis();
        while (System.currentTimeMillis() - start < 3000) {
            ready(midi).close();
            made++;
        }
        System.out.println("churn " + made + " in " + (System.currentTimeMillis() - start) + " ms");
        Player[] players = new Player[kept];
        StringBuffer times = new StringBuffer("kept");
        for (int i = 0; i < kept; i++) {
            long before = System.currentTimeMillis();
            players[i] = ready(midi);
            times.append(' ').append(System.currentTimeMillis() - before);
        }
        System.out.println(times.toString());
        System.out.println("idle");
        Thread.sleep(idleSeconds * 1000L);
        for (int i = 0; i < kept; i++) {
            players[i].close();
        }
    }

    private static Player ready(byte[] midi) throws Exception {
        Player p = Manager.createPlayer(new ByteArrayInputStream(midi), "audio/midi");
        p.realize();
        p.prefetch();
        return p;
    }
}
