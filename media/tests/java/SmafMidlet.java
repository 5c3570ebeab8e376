import java.io.IOException;
import java.io.InputStream;
import javax.microedition.media.Control;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.TimeBase;
import javax.microedition.media.protocol.ContentDescriptor;
import javax.microedition.media.protocol.DataSource;
import javax.microedition.media.protocol.SourceStream;
import javax.microedition.midlet.MIDlet;

/**
 * SMAF files: one found by its content, one of the older Handyphone Standard named by its
 * type, and a scale during which the handset suspends and resumes the MIDlet. And a player
 * made from a data source of the application's own, which keeps the system time base.
 */
public class SmafMidlet extends MIDlet implements PlayerListener {
    private final Object lock = new Object();
    private boolean ended;
    private boolean started;

    protected void startApp() {
        if (started) {
            System.out.println("resumed");
            return;
        }
        started = true;
        new Thread() {
            public void run() {
                play();
            }
        }.start();
    }

    private Player open(String resource, String type) throws Exception {
        InputStream in = getClass().getResourceAsStream(resource);
        Player p = Manager.createPlayer(in, type);
        p.addPlayerListener(this);
        return p;
    }

    private void playToEnd(Player p) throws Exception {
        synchronized (lock) {
            ended = false;
        }
        p.start();
        synchronized (lock) {
            while (!ended) {
                lock.wait();
            }
        }
        p.close();
    }

    /** A data source over a resource, read in pieces of 7 bytes. */
    private static final class ResourceSource extends DataSource {
        private InputStream in;
        private final String[] log;

        ResourceSource(String locator, String[] log) {
            super(locator);
            this.log = log;
        }

        public String getContentType() {
            return null;
        }

        public void connect() {
            in = getClass().getResourceAsStream(getLocator());
            log[0] += "connect ";
        }

        public void disconnect() {
        }

        public void start() {
            log[0] += "start ";
        }

        public void stop() {
            log[0] += "stop";
        }

        public SourceStream[] getStreams() {
            return new SourceStream[] {new SourceStream() {
                public ContentDescriptor getContentDescriptor() {
                    return new ContentDescriptor(null);
                }

                public long getContentLength() {
                    return -1;
                }

                public int read(byte[] b, int off, int len) throws IOException {
                    return in.read(b, off, len < 7 ? len : 7);
                }

                public int getTransferSize() {
                    return 7;
                }

                public long seek(long where) {
                    return 0;
                }

                public long tell() {
                    return 0;
                }

                public int getSeekType() {
                    return NOT_SEEKABLE;
                }

                public Control[] getControls() {
                    return new Control[0];
                }

                public Control getControl(String type) {
                    return null;
                }
            }};
        }

        public Control[] getControls() {
            return new Control[0];
        }

        public Control getControl(String type) {
            return null;
        }
    }

    private void fromDataSource() throws Exception {
        String[] log = {""};
        Player p = Manager.createPlayer(new ResourceSource("/tune.mmf", log));
        p.realize();
        System.out.println("data source " + log[0] + ": " + p.getContentType() + " " + p.getDuration());
        System.out.println("system time base " + (p.getTimeBase() == Manager.getSystemTimeBase()));
        try {
            p.setTimeBase(new TimeBase() {
                public long getTime() {
                    return 0;
                }
            });
        } catch (MediaException e) {
            System.out.println("other time base refused");
        }
        p.close();
    }

    private void play() {
        try {
            fromDataSource();
            Player tune = open("/tune.mmf", null);
            tune.realize();
            System.out.println("smaf type " + tune.getContentType() + " duration " + tune.getDuration());
            playToEnd(tune);
            Thread.sleep(500);
            Player older = open("/tune_hps.mmf", "application/x-smaf");
            older.prefetch();
            System.out.println("handyphone duration " + older.getDuration());
            playToEnd(older);
            Thread.sleep(500);
            Player scale = open("/scale.mmf", null);
            scale.prefetch();
            playToEnd(scale);
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        try {
            Thread.sleep(300);  // the last events reach the listener
        } catch (InterruptedException e) {
            // end now
        }
        System.out.println("smaf done");
        notifyDestroyed();
    }

    public void playerUpdate(Player player, String event, Object data) {
        System.out.println("event " + event + " " + data);
        if (event.equals(PlayerListener.STARTED) && player.getDuration() == 2000000) {
            System.out.println("scale started");
        }
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            synchronized (lock) {
                ended = true;
                lock.notifyAll();
            }
        }
    }

    protected void pauseApp() {
        System.out.println("paused");
    }

    protected void destroyApp(boolean unconditional) {
    }
}
