import java.io.ByteArrayInputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;

/**
 * One MNG player of 1 ms frames (fast_frames.mng, one pass of 4 frames and 20 ms on the
 * last) driven by three threads for three seconds: each starts, stops and deallocates it
 * in turn, every call legal in any state but closed. Prints "failures N of CALLS starts",
 * then the first MediaException's message when there was one. An argument gives another
 * number of threads.
 */
public class MngThreads implements Runnable {
    private static final long RUN_MS = 3000;
    private final Player player;
    private final long until;
    private int starts;
    private int failures;
    private String first;

    private MngThreads(Player player, long until) {
        this.player = player;
        this.until = until;
    }

    public static void main(String[] args) throws Exception {
        Player p = Manager.createPlayer(new ByteArrayInputStream(ResourceBytes.read("/fast_frames.mng")), "video/mng");
        p.realize();
        MngThreads churn = new MngThreads(p, System.currentTimeMillis() + RUN_MS);
        Thread[] threads = new Thread[args.length > 0 ? Integer.parseInt(args[0]) : 3];
        for (int i = 0; i < threads.length; i++) {
            threads[i] = new Thread(churn);
            threads[i].start();
        }
        for (int i = 0; i < threads.length; i++) {
            threads[i].join();
        }
        p.close();
        System.out.println("failures " + churn.failures + (churn.starts > 100 ? " of many" : " of few") + " starts");
        if (churn.first != null) {
            System.out.println(churn.first);
        }
    }

    public void run() {
        for (int turn = 0; System.currentTimeMillis() < until; turn++) {
            try {
                player.start();
                counted(null);
                if (turn % 2 == 0) {
                    player.stop();
                } else if (turn % 3 == 0) {
                    player.deallocate();
                }
            } catch (MediaException e) {
                counted(e);
            }
        }
    }

    private synchronized void counted(MediaException e) {
        starts++;
        if (e != null) {
            failures++;
            if (first == null) {
                first = e.toString();
            }
        }
    }
}
