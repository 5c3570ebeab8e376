package com.ombrel.micro.thread;

import java.util.Hashtable;
import java.util.Vector;

/**
 * Joins Java callers with the platform worker threads that finish their native calls:
 * a caller takes a handle, passes it to the native call, and waits here until the
 * worker's completion {result, value} for that handle arrives on the joiner queue.
 */
public final class NativeThreadJoinner {
    private static final Object lock = new Object();
    private static final Object WAITING = new Object();
    // Handle -> WAITING, or the Vector of completions {result, value} not yet taken.
    private static final Hashtable calls = new Hashtable();
    private static NativeThreadJoinnerEventThread reader;
    private static int lastHandle;

    private NativeThreadJoinner() {
    }

    /** A new positive handle for one native call; the joiner queue's reader runs from now on. */
    public static int newHandle() {
        synchronized (lock) {
            if (reader == null) {
                reader = new NativeThreadJoinnerEventThread();
                reader.startAndWait();
            }
            Integer key;
            do {
                lastHandle = lastHandle == Integer.MAX_VALUE ? 1 : lastHandle + 1;
                key = new Integer(lastHandle);
            } while (calls.containsKey(key));
            calls.put(key, WAITING);
            return lastHandle;
        }
    }

    /**
     * Waits for the completion of the call with the handle: {result, value}. The handle is
     * free again afterwards. An unknown handle gives IllegalArgumentException.
     */
    public static int[] waitFor(int handle) throws InterruptedException {
        Integer key = new Integer(handle);
        synchronized (lock) {
            Object state;
            while ((state = calls.get(key)) == WAITING) {
                lock.wait();
            }
            if (state == null) {
                throw new IllegalArgumentException("no native call " + handle);
            }
            calls.remove(key);
            return (int[]) ((Vector) state).elementAt(0);
        }
    }

    /**
     * Waits for the next completion of a call that completes more than once: {result,
     * value}. The handle stays taken for the later ones until it is released.
     */
    public static int[] waitForNext(int handle) throws InterruptedException {
        Integer key = new Integer(handle);
        synchronized (lock) {
            Object state;
            while ((state = calls.get(key)) == WAITING) {
                lock.wait();
            }
            if (state == null) {
                throw new IllegalArgumentException("no native call " + handle);
            }
            Vector results = (Vector) state;
            int[] first = (int[]) results.elementAt(0);
            results.removeElementAt(0);
            if (results.isEmpty()) {
                calls.put(key, WAITING);
            }
            return first;
        }
    }

    /** Forgets a handle whose call never started (or whose result nobody wants). */
    public static void release(int handle) {
        synchronized (lock) {
            calls.remove(new Integer(handle));
            lock.notifyAll();
        }
    }

    /** From the joiner queue's reader: the completion of a call; unknown handles are dropped. */
    static void complete(int handle, int result, int value) {
        Integer key = new Integer(handle);
        synchronized (lock) {
            Object state = calls.get(key);
            if (state == WAITING) {
                Vector results = new Vector();
                results.addElement(new int[] {result, value});
                calls.put(key, results);
                lock.notifyAll();
            } else if (state != null) {
                ((Vector) state).addElement(new int[] {result, value});
            }
        }
    }
}
