import com.ombrel.media.core.MediaBuffer;
import com.ombrel.media.core.MediaResource;
import com.ombrel.media.core.MediaType;
import java.io.IOException;

/**
 * Media buffers hold a content record of their handler and may hold their bytes pinned;
 * the collector's native finalizer releases both. Far more buffers than the handler has
 * records are made and dropped: each is released once (none leaks, so checks keep
 * succeeding), and a buffer released by hand is not released again when collected.
 */
public class MediaBufferTest {
    // A MIDI file of one note: MThd, format 0, one track, 480 ticks; a 480-tick note.
    private static final byte[] MIDI = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, (byte) 0xE0,
        'M', 'T', 'r', 'k', 0, 0, 0, 13, 0, (byte) 0x90, 60, 100, (byte) 0x83, 0x60, (byte) 0x80, 60, 0,
        0, (byte) 0xFF, 0x2F, 0};

    private static int check(int handler, byte[] data) {
        int c = MediaBuffer.nativeCheckOpen(handler, data);
        if (c == 0) {
            return -1;
        }
        int[] io = new int[1];
        int result = MediaBuffer.nativeCheck(handler, c, io);
        MediaBuffer.nativeCheckClose(handler, c);
        return result == 0 ? io[0] : -1;
    }

    private static byte[] copy(byte[] b) {
        byte[] c = new byte[b.length];
        System.arraycopy(b, 0, c, 0, b.length);
        return c;
    }

    public static void main(String[] args) {
        int handler = MediaType.forId(0x90).getHandler();
        int c = MediaBuffer.nativeCheckOpen(handler, MIDI);
        System.out.println("duration before the check " + MediaBuffer.nativeGetDuration(handler, c));
        int[] io = new int[1];
        MediaBuffer.nativeCheck(handler, c, io);
        System.out.println("duration " + MediaBuffer.nativeGetDuration(handler, c));
        MediaBuffer.nativeCheckClose(handler, c);
        MediaBuffer.nativeReleaseContentInfo(0x90, io[0]);
        int made = 0;
        for (int i = 0; i < 400; i++) {
            int id = check(handler, MIDI);
            if (id <= 0) {
                break;
            }
            MediaBuffer b = new MediaBuffer(0x90, copy(MIDI));
            b.setExtraDataID(id);
            b.lock();  // never unlocked: the collection lets go of the bytes
            made++;
            if (i % 16 == 15) {
                System.gc();
            }
        }
        System.out.println("buffers made and dropped " + made);

        MediaBuffer kept = new MediaBuffer(0x90, copy(MIDI));
        int id = check(handler, MIDI);
        kept.setExtraDataID(id);
        kept.setExtraDataID(0);  // released by hand
        System.out.println("released again " + MediaBuffer.nativeReleaseContentInfo(0x90, id));
        kept.lock();
        kept.unlock();
        kept.unlock();  // one unlock too many does nothing
        kept = null;
        System.gc();
        System.gc();
        System.out.println("a check after the collections " + (check(handler, MIDI) > 0));

        try {
            new MediaResource("no-such-folder/no-such-file.mid");
        } catch (IOException e) {
            System.out.println("missing file refused");
        }
        System.out.println("resource 12345 type " + MediaResource.nativeDetectMediaType(12345));
    }
}
