package jp.co.dovra.cldc.nxcl12.nxcl.phonedata;

import com.ombrel.micro.thread.NativeThreadJoinner;

import java.io.IOException;
import java.util.Enumeration;
import java.util.NoSuchElementException;
import java.util.Vector;

/**
 * Lists the ids of a store's elements through the store's worker (the native keeps one id
 * list, so enumerations take turns) and enumerates the elements made from them.
 */
public final class DataEnumerator implements Enumeration {
    private static final Object turn = new Object();

    /** Makes the element of an id; null leaves it out (it went away meanwhile). */
    interface Factory {
        Object element(int id) throws IOException;
    }

    private final Vector elements = new Vector();
    private int next;

    private DataEnumerator() {
    }

    static DataEnumerator list(int type, int count, int order, Factory factory) throws IOException {
        int[] ids;
        synchronized (turn) {
            int handle = NativeThreadJoinner.newHandle();
            ids = finish(handle, nativeDoListFromPhoneBook(type, 0, count, order, handle), count);
        }
        return of(ids, factory);
    }

    static DataEnumerator search(int type, int kind, String key, int count, Factory factory) throws IOException {
        if (key == null) {
            throw new NullPointerException();
        }
        int[] ids;
        synchronized (turn) {
            int handle = NativeThreadJoinner.newHandle();
            ids = finish(handle, nativeDoListFromAddressBook(type, 0, count, kind, key, handle), count);
        }
        return of(ids, factory);
    }

    private static int[] finish(int handle, int started, int count) throws IOException {
        if (started != 0) {
            NativeThreadJoinner.release(handle);
            throw new IOException("Cannot list the phone data: " + started);
        }
        // The worker writes into the native list until it completes: wait for that even
        // when interrupted, and only then release the list.
        int[] outcome = null;
        boolean interrupted = false;
        while (outcome == null) {
            try {
                outcome = NativeThreadJoinner.waitFor(handle);
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        int[] ids = new int[count];
        nativeGetListData(ids);
        nativeListPostProcess();
        if (interrupted) {
            throw new IOException("Interrupted");
        }
        if (outcome[0] != 0) {
            throw new IOException("Cannot list the phone data: " + outcome[1]);
        }
        int found = Math.min(outcome[1], count);
        int[] result = new int[found];
        System.arraycopy(ids, 0, result, 0, found);
        return result;
    }

    private static DataEnumerator of(int[] ids, Factory factory) throws IOException {
        DataEnumerator e = new DataEnumerator();
        for (int i = 0; i < ids.length; i++) {
            Object element = factory.element(ids[i]);
            if (element != null) {
                e.elements.addElement(element);
            }
        }
        return e;
    }

    public boolean hasMoreElements() {
        return next < elements.size();
    }

    public Object nextElement() {
        if (next >= elements.size()) {
            throw new NoSuchElementException();
        }
        return elements.elementAt(next++);
    }

    private static native int nativeDoListFromPhoneBook(int type, int start, int count, int order, int handle);

    private static native int nativeDoListFromAddressBook(int type, int start, int count, int kind, String key,
            int handle);

    private static native void nativeGetListData(int[] ids);

    private static native void nativeListPostProcess();
}
