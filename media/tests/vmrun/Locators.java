import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

/**
 * Players of locators: "play <locator>" creates a player of the locator, prints its type
 * and duration, plays it to its end and prints "ended" (or "refused: <exception>");
 * "lists" prints the protocol and content-type lists and the HTTPS option.
 */
public class Locators implements PlayerListener {
    private boolean ended;

    public static void main(String[] args) throws Exception {
        if (args[0].equals("lists")) {
            System.out.println("protocols" + join(Manager.getSupportedProtocols(null)));
            System.out.println("device types" + join(Manager.getSupportedContentTypes("device")));
            System.out.println("midi protocols" + join(Manager.getSupportedProtocols("audio/midi")));
            System.out.println("wav protocols" + join(Manager.getSupportedProtocols("audio/x-wav")));
            System.out.println("file types" + join(Manager.getSupportedContentTypes("file")));
            System.out.println("https option " + com.ombrel.media.option.mmapi.MMAPIOptions.supportsHttps());
            return;
        }
        new Locators().play(args[1]);
    }

    private void play(String locator) throws Exception {
        Player p;
        try {
            p = Manager.createPlayer(locator);
            p.realize();
        } catch (Exception e) {
            System.out.println("refused: " + e);
            return;
        }
        System.out.println("type " + p.getContentType() + " duration " + p.getDuration());
        p.addPlayerListener(this);
        p.start();
        synchronized (this) {
            long until = System.currentTimeMillis() + 10000;
            while (!ended && System.currentTimeMillis() < until) {
                wait(100);
            }
        }
        p.close();
        System.out.println(ended ? "ended" : "did not end");
    }

    private static String join(String[] names) {
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < names.length; i++) {
            text.append(' ').append(names[i]);
        }
        return text.toString();
    }

    public synchronized void playerUpdate(Player player, String event, Object data) {
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            ended = true;
            notifyAll();
        }
    }
}
