import com.ombrel.lang.LockableByteArray;

public class Lockable {
    static void say(String s) {
        System.out.println(s);
    }

    public static void main(String[] args) {
        LockableByteArray a = new LockableByteArray(16);
        byte[] data = a.getArray();
        say("fresh " + a.isLocked() + " " + LockableByteArray.nativeIsLocked(data));
        say("lock " + a.lock() + " locked " + a.isLocked() + " " + LockableByteArray.nativeIsLocked(data));
        say("unlock " + a.unlock() + " locked " + a.isLocked());
        say("second unlock " + a.unlock());

        // A holder pins once however often it locks; another holder's pin counts too.
        a.lock();
        a.lock();
        LockableByteArray b = new LockableByteArray(data);
        b.lock();
        a.unlock();
        say("other holder keeps it " + LockableByteArray.nativeIsLocked(data));
        b.unlock();
        say("all released " + LockableByteArray.nativeIsLocked(data));

        try {
            LockableByteArray.nativeIsLocked(null);
            say("null: no exception");
        } catch (NullPointerException e) {
            say("null: NullPointerException");
        }
        try {
            new LockableByteArray((byte[]) null);
            say("null holder: no exception");
        } catch (NullPointerException e) {
            say("null holder: NullPointerException");
        }
        // Locked arrays stay usable and keep their contents across collections.
        a.lock();
        data[3] = 42;
        for (int i = 0; i < 200; i++) {
            byte[] garbage = new byte[1000];
            garbage[0] = (byte) i;
        }
        Runtime.getRuntime().gc();
        say("kept " + a.getArray()[3] + " " + a.unlock());
    }
}
