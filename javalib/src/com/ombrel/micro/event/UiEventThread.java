package com.ombrel.micro.event;

/** Reads the UI queues (GUI toolkit, repaint, MIDP, screen size, display, keys, pointer). */
public final class UiEventThread extends AbstractEventThread {
    private static final int LARGEST_EVENT = 10;

    private static boolean developerRun;
    private final boolean keepsAlive;

    public UiEventThread() {
        this(true);
    }

    private UiEventThread(boolean keepsAlive) {
        super(LARGEST_EVENT);
        this.keepsAlive = keepsAlive;
    }

    /**
     * The reader of a run without a host (vmrun): it serves what the application posts
     * itself (callSerially, repaints) as on the handset, but does not keep the program
     * alive, which ends when the application's own threads have ended.
     */
    public static UiEventThread forDeveloperRun() {
        developerRun = true;
        return new UiEventThread(false);
    }

    /** Whether this run has no host, its UI events read by forDeveloperRun's reader. */
    public static boolean isDeveloperRun() {
        return developerRun;
    }

    protected boolean keepsProgramAlive() {
        return keepsAlive;
    }

    protected int createQueues() {
        return initEventQueue(0);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        UiEventHandler.dispatch(event, length);
    }

    private native int initEventQueue(int unused);

    private native int getNextEvent(int handle, int[] event);
}
