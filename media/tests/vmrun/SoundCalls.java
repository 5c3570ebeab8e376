import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/**
 * A WAV effect (/tone.wav, 400 ms) started ten times at uneven times, 300 + 7i ms apart,
 * each stopped 100 + 9i ms after its start and put back to its beginning: as a game times
 * its effects to its frames. Prints "start BEFORE AFTER" and "stop BEFORE AFTER" for each
 * call, the times (System.currentTimeMillis) just before and just after it, then "done".
 */
public class SoundCalls {
    public static void main(String[] args) throws Exception {
        InputStream in = SoundCalls.class.getResourceAsStream("/tone.wav");
        Player p = Manager.createPlayer(in, "audio/x-wav");
        p.prefetch();
        long next = System.currentTimeMillis() + 500;
        for (int i = 0; i < 10; i++) {
            waitUntil(next);
            long before = System.currentTimeMillis();
            p.start();
            System.out.println("start " + before + " " + System.currentTimeMillis());
            waitUntil(next + 100 + 9 * i);
            before = System.currentTimeMillis();
            p.stop();
            System.out.println("stop " + before + " " + System.currentTimeMillis());
            p.setMediaTime(0);
            next += 300 + 7 * i;
        }
        waitUntil(next);
        p.close();
        System.out.println("done");
    }

    private static void waitUntil(long time) throws InterruptedException {
        long now = System.currentTimeMillis();
        if (time > now) {
            Thread.sleep(time - now);
        }
    }
}
