package javax.microedition.media;

import com.ombrel.media.ContentReader;
import com.ombrel.media.MidiDevicePlayer;
import com.ombrel.media.HandlerPlayer;
import com.ombrel.media.core.MediaToneSeqController;
import com.ombrel.media.core.MediaType;
import java.io.IOException;
import java.io.InputStream;
import javax.microedition.media.protocol.DataSource;
import javax.microedition.media.protocol.SourceStream;

/** Creates players and plays single tones. */
public final class Manager {
    public static final String TONE_DEVICE_LOCATOR = "device://tone";
    public static final String MIDI_DEVICE_LOCATOR = "device://midi";

    private static final String TONE_SEQUENCE_TYPE = "audio/x-tone-seq";
    private static final String MIDI_TYPE = "audio/midi";
    private static final int CAMERA_ID = 0x10000064;
    private static final int BARCODE_READER_ID = 0x1000006E;

    // The clock of every player: the system time in microseconds.
    private static final TimeBase SYSTEM_TIME_BASE = new TimeBase() {
        public long getTime() {
            return System.currentTimeMillis() * 1000;
        }
    };

    private Manager() {
    }

    /**
     * The content types of a protocol: the two devices' for "device"; the capture devices';
     * every type a player of this handset plays for "http", "https" and "resource"; all of
     * them for null.
     */
    public static String[] getSupportedContentTypes(String protocol) {
        if (protocol == null) {
            MediaType[] types = MediaType.all();
            String[] names = new String[types.length];
            for (int i = 0; i < types.length; i++) {
                names[i] = types[i].getMimeType();
            }
            return names;
        }
        if (protocol.equals("device")) {
            return new String[] {TONE_SEQUENCE_TYPE, MIDI_TYPE};
        }
        if (protocol.equals("capture")) {
            return new String[] {"video", "barcode"};
        }
        return isContentProtocol(protocol) ? contentTypes() : new String[0];
    }

    /** The protocols of a content type: for null every protocol a locator may name. */
    public static String[] getSupportedProtocols(String contentType) {
        if (contentType == null) {
            return new String[] {"device", "capture", "http", "https", "resource"};
        }
        String[] types = contentTypes();
        for (int i = 0; i < types.length; i++) {
            if (types[i].equals(contentType)) {
                return contentType.equals(TONE_SEQUENCE_TYPE) || contentType.equals(MIDI_TYPE)
                        ? new String[] {"device", "http", "https", "resource"}
                        : new String[] {"http", "https", "resource"};
            }
        }
        return isCaptureType(contentType) ? new String[] {"capture"} : new String[0];
    }

    private static boolean isContentProtocol(String protocol) {
        return protocol.equals("http") || protocol.equals("https") || protocol.equals("resource");
    }

    private static boolean isCaptureType(String contentType) {
        MediaType camera = MediaType.forId(CAMERA_ID);
        MediaType barcode = MediaType.forId(BARCODE_READER_ID);
        return camera != null && contentType.equals(camera.getMimeType())
                || barcode != null && contentType.equals(barcode.getMimeType());
    }

    /** The types of content players (not of the capture devices). */
    private static String[] contentTypes() {
        MediaType[] types = MediaType.all();
        java.util.Vector names = new java.util.Vector();
        for (int i = 0; i < types.length; i++) {
            int id = types[i].getId();
            if (id != CAMERA_ID && id != BARCODE_READER_ID) {
                names.addElement(types[i].getMimeType());
            }
        }
        String[] result = new String[names.size()];
        names.copyInto(result);
        return result;
    }

    public static Player createPlayer(String locator) throws IOException, MediaException {
        if (locator == null) {
            throw new IllegalArgumentException("locator is null");
        }
        if (locator.equals(TONE_DEVICE_LOCATOR)) {
            return HandlerPlayer.forToneDevice();
        }
        if (locator.equals(MIDI_DEVICE_LOCATOR)) {
            return new MidiDevicePlayer();
        }
        if (locator.startsWith("capture://")) {
            Player capture = HandlerPlayer.forCapture(locator);
            if (capture != null) {
                return capture;
            }
            throw new MediaException("no player for " + locator);
        }
        if (ContentReader.fetches(locator)) {
            return HandlerPlayer.forLocator(locator);
        }
        int colon = locator.indexOf(':');
        if (colon <= 0) {
            throw new MediaException("no player for " + locator + ": a locator begins with its protocol");
        }
        throw new MediaException("no player for " + locator + ": the protocol " + locator.substring(0, colon)
                + " is not supported");
    }

    public static Player createPlayer(InputStream stream, String type) throws IOException, MediaException {
        if (stream == null) {
            throw new IllegalArgumentException("stream is null");
        }
        return HandlerPlayer.forData(ContentReader.read(stream), type);
    }

    /** A player of the content of the data source's first stream, read whole; closing it disconnects the source. */
    public static Player createPlayer(DataSource source) throws IOException, MediaException {
        if (source == null) {
            throw new IllegalArgumentException("source is null");
        }
        source.connect();
        try {
            source.start();
            SourceStream[] streams = source.getStreams();
            if (streams == null || streams.length == 0 || streams[0] == null) {
                throw new MediaException("the data source has no stream");
            }
            byte[] content = ContentReader.read(streams[0]);
            source.stop();
            return HandlerPlayer.forSource(content, source);
        } catch (IOException e) {
            source.disconnect();
            throw e;
        } catch (MediaException e) {
            source.disconnect();
            throw e;
        }
    }

    public static TimeBase getSystemTimeBase() {
        return SYSTEM_TIME_BASE;
    }

    public static void playTone(int note, int duration, int volume) throws MediaException {
        if (note < 0 || note > 127) {
            throw new IllegalArgumentException("note out of range: " + note);
        }
        if (duration <= 0) {
            throw new IllegalArgumentException("duration not positive: " + duration);
        }
        int level = volume < 0 ? 0 : volume > 100 ? 100 : volume;
        HandlerPlayer.checkSingleTone();
        if (MediaToneSeqController.nativePlaySingleTone(note, duration, level * 127 / 100) < 0) {
            throw new MediaException("no tone channel free");
        }
    }
}
