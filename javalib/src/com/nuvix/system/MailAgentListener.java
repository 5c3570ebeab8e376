package com.nuvix.system;

/** Receives how a send or a remainder fetch of the mail agent ended. */
public interface MailAgentListener {
    /** A send ended: 0 sent, -1 failed, -2 interrupted, -4 unknown. */
    void mailSent(int result);

    /** A remainder fetch ended: 0 fetched, or a negative code. */
    void remainderReceived(int result);
}
