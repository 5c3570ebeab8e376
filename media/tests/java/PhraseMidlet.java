import com.ombrel.media.core.MediaMultiController;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/**
 * Two SMAF phrases, A4 of 400 ms hard left and A4 of 800 ms hard right, the second linked
 * to the first: one start plays both, and the first one's end ends both.
 */
public class PhraseMidlet extends PlayingMidlet {
    private static final String MULTI = "com.ombrel.media.core.MediaMultiController";

    public PhraseMidlet() {
        super("phrases done");
    }

    private Player open(String resource) throws Exception {
        Player p = Manager.createPlayer(getClass().getResourceAsStream(resource), null);
        p.prefetch();
        return p;
    }

    protected void play() throws Exception {
        Player a = open("/phrase_a.mmf");
        Player b = open("/phrase_b.mmf");
        System.out.println("type " + a.getContentType());
        Ends ends = new Ends("leader");
        a.addPlayerListener(ends);
        MediaMultiController leader = (MediaMultiController) a.getControl(MULTI);
        MediaMultiController follower = (MediaMultiController) b.getControl(MULTI);
        System.out.println("tracks " + leader.getTrackCount());
        leader.setPanpot(0);
        follower.setPanpot(127);
        System.out.println("linked " + follower.setMaster(leader) + " master set " + (follower.getMaster() > 0));
        Thread.sleep(300);
        a.start();
        System.out.println("ended " + ends.await(5000));
        Thread.sleep(600);
        System.out.println("unlinked " + follower.resetMaster());
        a.close();
        b.close();
    }
}
