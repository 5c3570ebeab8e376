package com.ombrel.media;

import java.util.Vector;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

import com.ombrel.micro.event.ApplicationFailure;

/**
 * Delivers player events to their listeners, one at a time, in the order they were posted.
 * The thread ends after a while without events, so it never keeps a program alive.
 */
final class ListenerThread extends Thread {
    private static final Vector queue = new Vector();
    private static final long IDLE_MS = 2000;
    private static ListenerThread thread;

    static void post(Player player, Vector listeners, String event, Object data) {
        if (listeners.isEmpty()) {
            return;
        }
        Object[] copy = new Object[listeners.size()];
        listeners.copyInto(copy);
        synchronized (queue) {
            queue.addElement(new Object[] {player, event, data, copy});
            if (thread == null) {
                thread = new ListenerThread();
                thread.start();
            }
            queue.notifyAll();
        }
    }

    public void run() {
        for (;;) {
            Object[] item;
            synchronized (queue) {
                if (queue.isEmpty()) {
                    try {
                        queue.wait(IDLE_MS);
                    } catch (InterruptedException e) {
                        // keep delivering
                    }
                }
                if (queue.isEmpty()) {
                    thread = null;
                    return;
                }
                item = (Object[]) queue.elementAt(0);
                queue.removeElementAt(0);
            }
            Object[] targets = (Object[]) item[3];
            for (int i = 0; i < targets.length; i++) {
                try {
                    ((PlayerListener) targets[i]).playerUpdate((Player) item[0], (String) item[1], item[2]);
                } catch (Throwable e) {
                    // An Error too: a listener's failure must not end the thread that
                    // delivers every later event.
                    ApplicationFailure.report("Uncaught exception in a player listener", e);
                }
            }
        }
    }
}
