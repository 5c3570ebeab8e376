import com.ombrel.lang.LockableByteArray;
import com.ombrel.media.core.MediaBuffer;
import com.ombrel.media.core.MediaRecordController;

/**
 * An application that tries to release a pin the library holds on its array: it pins
 * the array through the library's holder, calls the unpinning native named by its
 * argument ("buffer" or "record"), and prints what the call did and whether the
 * library's pin is still there.
 */
public class ForeignPins {
    public static void main(String[] args) {
        byte[] data = new byte[16];
        LockableByteArray holder = new LockableByteArray(data);
        holder.lock();
        try {
            if (args[0].equals("buffer")) {
                MediaBuffer.nativeUnlock(data);
            } else {
                MediaRecordController.nativeUnlockBuffer(data);
            }
            System.out.println("returned");
        } catch (Throwable e) {
            System.out.println("refused " + e.getClass().getName());
        }
        System.out.println("still pinned " + LockableByteArray.nativeIsLocked(data));
        System.out.println("holder released its pin " + holder.unlock());
    }
}
