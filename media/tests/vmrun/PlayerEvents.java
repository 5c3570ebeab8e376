import java.io.ByteArrayInputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.VolumeControl;

/**
 * What a player's listener hears: "volume" mutes a player and prints the level that the
 * control and the VOLUME_CHANGED event's control report; "loops" plays a file three
 * times (setLoopCount(3)) and prints the events in order, each with its data;
 * "failing" is "volume" with a listener that throws an Error at its first event.
 */
public class PlayerEvents implements PlayerListener {
    private final StringBuffer heard = new StringBuffer();
    private int ends;
    private boolean failOnce;

    public static void main(String[] args) throws Exception {
        PlayerEvents events = new PlayerEvents();
        if (args[0].equals("volume")) {
            events.volume();
        } else if (args[0].equals("failing")) {
            events.failOnce = true;
            events.volume();
        } else if (args[0].equals("loops")) {
            events.loops(args[1], args[2]);
        }
    }

    private void volume() throws Exception {
        Player p = Manager.createPlayer(new ByteArrayInputStream(ResourceBytes.read("/tone.wav")), "audio/x-wav");
        p.realize();
        VolumeControl volume = (VolumeControl) p.getControl("VolumeControl");
        volume.setLevel(40);
        p.addPlayerListener(this);
        volume.setMute(true);
        waitFor(1);
        System.out.println("muted " + volume.isMuted() + " level " + volume.getLevel());
        volume.setMute(false);
        waitFor(2);
        System.out.println("unmuted level " + volume.getLevel());
        System.out.println("heard" + heard);
        p.close();
    }

    private void loops(String resource, String type) throws Exception {
        Player p = Manager.createPlayer(new ByteArrayInputStream(ResourceBytes.read(resource)), type);
        p.realize();
        p.addPlayerListener(this);
        p.setLoopCount(3);
        p.start();
        synchronized (this) {
            long until = System.currentTimeMillis() + 20000;
            while (ends < 3 && System.currentTimeMillis() < until) {
                wait(200);
            }
        }
        Thread.sleep(300);
        p.close();
        waitFor(0);
        System.out.println("heard" + heard);
    }

    private void waitFor(int volumeEvents) throws InterruptedException {
        synchronized (this) {
            long until = System.currentTimeMillis() + 5000;
            while (count(PlayerListener.VOLUME_CHANGED) < volumeEvents && System.currentTimeMillis() < until) {
                wait(100);
            }
        }
        Thread.sleep(200);
    }

    private int count(String event) {
        int n = 0;
        for (int at = heard.toString().indexOf(event); at >= 0; at = heard.toString().indexOf(event, at + 1)) {
            n++;
        }
        return n;
    }

    public synchronized void playerUpdate(Player player, String event, Object data) {
        heard.append(' ').append(event);
        if (event.equals(PlayerListener.VOLUME_CHANGED)) {
            heard.append('(').append(((VolumeControl) data).getLevel()).append(')');
        } else if (event.equals(PlayerListener.END_OF_MEDIA)) {
            ends++;
            heard.append('(').append(data).append(')');
        } else if (event.equals(PlayerListener.STARTED)) {
            heard.append('(').append(((Long) data).longValue() / 100000).append(')');  // tenths of a second
        }
        notifyAll();
        if (failOnce) {
            failOnce = false;
            throw new Error("the listener fails on purpose");
        }
    }
}
