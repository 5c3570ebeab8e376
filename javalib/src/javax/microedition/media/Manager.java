package javax.microedition.media;

import com.ombrel.media.MidiDevicePlayer;
import com.ombrel.media.SoundPlayer;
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

    // The clock of every player: the system time in microseconds.
    private static final TimeBase SYSTEM_TIME_BASE = new TimeBase() {
        public long getTime() {
            return System.currentTimeMillis() * 1000;
        }
    };

    private Manager() {
    }

    public static String[] getSupportedContentTypes(String protocol) {
        if (protocol != null && protocol.equals("capture")) {
            return new String[] {"video", "barcode"};
        }
        if (protocol != null && !protocol.equals("device")) {
            return new String[0];
        }
        MediaType[] types = MediaType.all();
        String[] names = new String[types.length];
        for (int i = 0; i < types.length; i++) {
            names[i] = types[i].getMimeType();
        }
        return names;
    }

    public static String[] getSupportedProtocols(String contentType) {
        if (contentType == null || contentType.equals("audio/x-tone-seq") || contentType.equals("audio/midi")) {
            return new String[] {"device"};
        }
        return new String[0];
    }

    public static Player createPlayer(String locator) throws IOException, MediaException {
        if (locator == null) {
            throw new IllegalArgumentException("locator is null");
        }
        if (locator.equals(TONE_DEVICE_LOCATOR)) {
            return SoundPlayer.forToneDevice();
        }
        if (locator.equals(MIDI_DEVICE_LOCATOR)) {
            return new MidiDevicePlayer();
        }
        if (locator.startsWith("capture://")) {
            Player capture = SoundPlayer.forCapture(locator);
            if (capture != null) {
                return capture;
            }
        }
        throw new MediaException("no player for " + locator);
    }

    public static Player createPlayer(InputStream stream, String type) throws IOException, MediaException {
        if (stream == null) {
            throw new IllegalArgumentException("stream is null");
        }
        return SoundPlayer.forData(SoundPlayer.readAll(stream), type);
    }

    /** A player of the content of the data source's first stream, read whole. */
    public static Player createPlayer(DataSource source) throws IOException, MediaException {
        if (source == null) {
            throw new IllegalArgumentException("source is null");
        }
        source.connect();
        source.start();
        SourceStream[] streams = source.getStreams();
        if (streams == null || streams.length == 0 || streams[0] == null) {
            throw new MediaException("the data source has no stream");
        }
        byte[] content = SoundPlayer.readAll(streams[0]);
        source.stop();
        return SoundPlayer.forData(content, source.getContentType());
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
        SoundPlayer.checkSingleTone();
        if (MediaToneSeqController.nativePlaySingleTone(note, duration, level * 127 / 100) < 0) {
            throw new MediaException("no tone channel free");
        }
    }
}
