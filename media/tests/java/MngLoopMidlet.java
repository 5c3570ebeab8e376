import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;

/**
 * loop_endless_empty.mng (90 bytes: an empty LOOP of 2^31 - 1 passes) realized while a
 * ticker thread prints "mng loop tick N" every 100 ms: the refusal is printed as "mng
 * loop refused: MESSAGE"; destroyApp ends the ticker and prints "mng loop destroyed".
 */
public class MngLoopMidlet extends ThreadedMidlet {
    private volatile boolean ticking = true;

    public MngLoopMidlet() {
        super("mng loop");
    }

    protected void steps() throws Exception {
        new Thread() {
            public void run() {
                for (int tick = 1; ticking; tick++) {
                    System.out.println("mng loop tick " + tick);
                    try {
                        Thread.sleep(100);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        }.start();
        Thread.sleep(300);
        InputStream in = getClass().getResourceAsStream("/loop_endless_empty.mng");
        Player p = Manager.createPlayer(in, "video/mng");
        try {
            p.realize();
            System.out.println("mng loop realized");
        } catch (MediaException e) {
            System.out.println("mng loop refused: " + e.getMessage());
        }
        p.close();
    }

    protected void destroyApp(boolean unconditional) {
        ticking = false;
        System.out.println("mng loop destroyed");
    }
}
