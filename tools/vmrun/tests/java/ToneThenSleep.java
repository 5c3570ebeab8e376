import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;

// Plays a short tone, then sleeps a minute (the launcher ends it first).
public class ToneThenSleep {
    public static void main(String[] args) throws InterruptedException {
        try {
            Manager.playTone(69, 100, 50);
            System.out.println("played");
        } catch (MediaException e) {
            System.out.println("not played: " + e.getMessage());
        }
        System.out.println("sleeping");
        Thread.sleep(60000);
    }
}
