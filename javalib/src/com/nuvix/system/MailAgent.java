package com.nuvix.system;

import com.nuvix.phonedata.MailData;
import com.ombrel.micro.thread.NativeThreadJoinner;

import java.io.IOException;

import jp.co.dovra.cldc.nxcl12.micro.event.MailAgentEventThread;
import jp.co.dovra.cldc.nxcl12.nxcl.phonedata.MailDataImpl;

/**
 * Sends mails (stored in the sent box; the listener learns how the sending went), measures
 * them, and fetches the remainder of a partly received mail. One request runs at a time.
 */
public final class MailAgent {
    static final int EVENT_REMAINDER = 420;
    static final int EVENT_SENT = 421;

    private static final Object turn = new Object();
    private static MailAgentListener listener;
    private static MailAgentEventThread events;

    static {
        nativeInit();
    }

    private MailAgent() {
    }

    /** A new mail to fill and send. */
    public static MailData newMail() {
        return new MailDataImpl();
    }

    public static synchronized void setListener(MailAgentListener l) {
        listener = l;
        if (events == null) {
            events = new MailAgentEventThread(new MailAgentEventThread.Dispatcher() {
                public void mailAgentEvent(int code, int value) {
                    dispatch(code, value);
                }
            });
            events.startAndWait();
        }
    }

    /**
     * Checks and sends the mail: 0 when it passed the checks (the listener then learns the
     * outcome), or the negative code of the check that failed.
     */
    public static int send(MailData mail) throws IOException {
        return request(mail, 1);
    }

    /** The mail's size in bytes, or the negative code of the check that failed. */
    public static int measure(MailData mail) throws IOException {
        return request(mail, 0);
    }

    /** Asks for the rest of a received mail: 0 asked (the listener learns the outcome), or a code. */
    public static int receiveRemainder(MailData mail) {
        if (!(mail instanceof MailDataImpl)) {
            throw new IllegalArgumentException("Not a mail of a box");
        }
        return nativeReceiveRemainder(nativeGetListId(mail), nativeGetElementId(mail));
    }

    public static boolean checkAddress(String address) {
        return nativeCheckAddress(address);
    }

    private static int request(MailData mail, int send) throws IOException {
        if (!(mail instanceof MailDataImpl)) {
            throw new IllegalArgumentException("Not a mail of the mail agent");
        }
        synchronized (turn) {
            int handle = NativeThreadJoinner.newHandle();
            int started = nativeSend(mail, send, handle);
            if (started != 0) {
                NativeThreadJoinner.release(handle);
                nativeSendPostProcess();
                return started;
            }
            try {
                int[] outcome = NativeThreadJoinner.waitFor(handle);
                return outcome[1];
            } catch (InterruptedException e) {
                throw new IOException("Interrupted");
            } finally {
                nativeSendPostProcess();
            }
        }
    }

    static void dispatch(int code, int value) {
        MailAgentListener l;
        synchronized (MailAgent.class) {
            l = listener;
        }
        if (l == null) {
            return;
        }
        if (code == EVENT_SENT) {
            l.mailSent(value);
        } else if (code == EVENT_REMAINDER) {
            l.remainderReceived(value);
        }
    }

    private static native boolean nativeInit();

    private static native int nativeSend(MailData mail, int send, int handle);

    private static native void nativeSendPostProcess();

    private static native int nativeGetListId(MailData mail);

    private static native int nativeGetElementId(MailData mail);

    private static native int nativeReceiveRemainder(int listId, int elementId);

    private static native boolean nativeCheckAddress(String address);
}
