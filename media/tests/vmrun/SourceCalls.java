import java.io.IOException;
import javax.microedition.media.Control;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.protocol.ContentDescriptor;
import javax.microedition.media.protocol.DataSource;
import javax.microedition.media.protocol.SourceStream;

/**
 * A player of a data source over tone.wav, realized and closed: prints the calls the
 * source heard, in order ("calls connect start stop disconnect"), then "closed".
 */
public class SourceCalls extends DataSource implements SourceStream {
    private final StringBuffer calls = new StringBuffer("calls");
    private final byte[] bytes;
    private int at;

    SourceCalls(byte[] bytes) {
        super("memory:tone.wav");
        this.bytes = bytes;
    }

    public static void main(String[] args) throws Exception {
        SourceCalls source = new SourceCalls(ResourceBytes.read("/tone.wav"));
        Player p = Manager.createPlayer(source);
        p.realize();
        System.out.println(source.calls);
        p.close();
        System.out.println(source.calls + " closed");
    }

    public String getContentType() {
        return "audio/x-wav";
    }

    public void connect() {
        calls.append(" connect");
    }

    public void disconnect() {
        calls.append(" disconnect");
    }

    public void start() {
        calls.append(" start");
    }

    public void stop() {
        calls.append(" stop");
    }

    public SourceStream[] getStreams() {
        return new SourceStream[] {this};
    }

    public Control[] getControls() {
        return new Control[0];
    }

    public Control getControl(String type) {
        return null;
    }

    public ContentDescriptor getContentDescriptor() {
        return new ContentDescriptor(getContentType());
    }

    public long getContentLength() {
        return bytes.length;
    }

    public int read(byte[] b, int off, int len) {
        if (at >= bytes.length) {
            return -1;
        }
        int n = Math.min(len, bytes.length - at);
        System.arraycopy(bytes, at, b, off, n);
        at += n;
        return n;
    }

    public int getTransferSize() {
        return 0;
    }

    public long seek(long where) throws IOException {
        throw new IOException("not seekable");
    }

    public long tell() {
        return at;
    }

    public int getSeekType() {
        return NOT_SEEKABLE;
    }
}
