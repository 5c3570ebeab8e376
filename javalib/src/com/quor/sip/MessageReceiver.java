package com.quor.sip;

import com.ombrel.quorsip.MessageImpl;
import com.ombrel.quorsip.MessageReceiverImpl;
import com.ombrel.quorsip.QuorSipEventThread;

/**
 * The handset's one SIP message receiver. receive() waits for the next message the SIP
 * layer reports; close() ends the receiver and wakes a waiting receive().
 */
public class MessageReceiver {
    private static final int EVENT_MESSAGE = 1;
    private static final int EVENT_CLOSED = -1;
    private static final int EVENT_REGISTRATION = 2;

    private static Events events;
    private static MessageReceiver open;

    private final int handle;
    private int pendingMessages;
    private boolean closed;

    private MessageReceiver(int handle) {
        this.handle = handle;
    }

    /** Opens the receiver; SipException when one is open already or there is no SIP service. */
    public static synchronized MessageReceiver open() throws SipException {
        if (open != null) {
            throw new SipException("Receiver is already open", -1);
        }
        int handle = MessageReceiverImpl.open();
        if (handle < 0) {
            throw new SipException("No SIP receiver");
        }
        startEvents();
        open = new MessageReceiver(handle);
        return open;
    }

    /** Waits for the next message. */
    public Message receive() throws SipException {
        synchronized (this) {
            while (pendingMessages == 0 && !closed) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    throw new SipException("Interrupted", -1);
                }
            }
            if (closed) {
                throw new SipException("Receiver is closed");
            }
            pendingMessages--;
        }
        MessageImpl message = new MessageImpl();
        int result = message.take(handle);
        if (result != 0) {
            throw new SipException("Message could not be read", result);
        }
        return message;
    }

    public void close() {
        synchronized (MessageReceiver.class) {
            if (open == this) {
                MessageReceiverImpl.close();
                open = null;
            }
        }
        markClosed();
    }

    private synchronized void markClosed() {
        closed = true;
        notifyAll();
    }

    private synchronized void messageArrived() {
        pendingMessages++;
        notifyAll();
    }

    static synchronized void startEvents() {
        if (events == null) {
            events = new Events();
            events.startAndWait();
        }
    }

    /** The SIP layer's events: {1, receiver, message}, {-1, receiver, code}, {2, registered 1 or 0, 0}. */
    private static final class Events extends QuorSipEventThread {
        Events() {
            super(3);
        }

        protected void handleEvent(int[] event, int length) {
            if (length < 3) {
                return;
            }
            MessageReceiver receiver;
            synchronized (MessageReceiver.class) {
                receiver = open;
            }
            if (event[0] == EVENT_REGISTRATION) {
                // The layer tells 1 for registered and 0 for not.
                Registration.changed(event[1] == 1 ? Registration.REGISTERED : Registration.NOT_REGISTERED);
            } else if (receiver != null && event[1] == receiver.handle) {
                if (event[0] == EVENT_MESSAGE) {
                    receiver.messageArrived();
                } else if (event[0] == EVENT_CLOSED) {
                    synchronized (MessageReceiver.class) {
                        open = null;
                    }
                    receiver.markClosed();
                }
            }
        }
    }
}
