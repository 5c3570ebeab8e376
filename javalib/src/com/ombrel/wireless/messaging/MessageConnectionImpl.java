package com.ombrel.wireless.messaging;

import java.io.IOException;
import java.io.InterruptedIOException;
import java.util.Date;

import javax.microedition.io.ConnectionNotFoundException;
import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.Message;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.MessageListener;
import javax.wireless.messaging.TextMessage;

import com.ombrel.io.GenericConnection;

/**
 * An SMS or CBS connection over the handset's messaging layer. Sends wait for the
 * acknowledgement event (1 sent, 2 failed after 3 s without one); receive waits for a
 * queued message (event 3), and a listener is told of each arrival.
 */
public class MessageConnectionImpl implements MessageConnection {
    private static final int TEXT = 1, BINARY = 2;
    private static final int SENT = 1, SEND_FAILED = 2, RECEIVED = 3, TRANSPORT_ERROR = 4;
    private static final int NO_DATA = -6;

    private final String url;
    private final boolean server;
    private final boolean cbs;
    private final int handle;
    private final Object sendLock = new Object();
    private boolean closed;
    private int sendOutcome;
    private MessageListener listener;

    private MessageConnectionImpl(String url, int handle) {
        this.url = url;
        this.handle = handle;
        this.cbs = url.startsWith("cbs:");
        String rest = url.substring(url.indexOf(':') + 1);
        this.server = rest.startsWith("//:") || rest.equals("//");
    }

    public static MessageConnectionImpl open(String url) throws IOException {
        checkPort(url);
        int handle = nativeOpen(url.getBytes());
        if (handle < 0) {
            if (handle == -3) {
                throw new ConnectionNotFoundException(url);
            }
            if (handle == -1) {
                throw new SecurityException(url);
            }
            throw new IOException("Cannot open " + url);
        }
        MessageConnectionImpl connection = new MessageConnectionImpl(url, handle);
        WmaEventThread.register(handle, connection);
        return connection;
    }

    /** sms and cbs name a port by number: one outside 0-65535 makes the URL invalid. */
    private static void checkPort(String url) {
        if (!url.startsWith("sms://") && !url.startsWith("cbs://")) {
            return;
        }
        String rest = url.substring(6);
        int semicolon = rest.indexOf(';');
        if (semicolon >= 0) {
            rest = rest.substring(0, semicolon);
        }
        int colon = rest.lastIndexOf(':');
        if (colon >= 0) {
            GenericConnection.parsePort(rest.substring(colon + 1));
        }
    }

    public Message newMessage(String type) {
        return newMessage(type, server ? null : url);
    }

    public Message newMessage(String type, String address) {
        if (TEXT_MESSAGE.equals(type)) {
            return new TextMessageImpl(address);
        }
        if (BINARY_MESSAGE.equals(type)) {
            return new BinaryMessageImpl(address);
        }
        throw new IllegalArgumentException("Unknown message type: " + type);
    }

    public void send(Message msg) throws IOException, InterruptedIOException {
        if (msg == null) {
            throw new NullPointerException();
        }
        checkOpen();
        if (cbs) {
            throw new IOException("CBS connections only receive");
        }
        String address = msg.getAddress();
        if (address == null) {
            throw new IllegalArgumentException("No address");
        }
        if (url.startsWith("sms:") && numberOfSegments(msg) == 0) {
            throw new IllegalArgumentException("Message too long for an SMS of at most three segments");
        }
        synchronized (sendLock) {
            synchronized (this) {
                sendOutcome = 0;
            }
            int result = msg instanceof BinaryMessage
                    ? nativeSend(handle, BINARY, address.getBytes(), payloadOf((BinaryMessage) msg), null)
                    : nativeSend(handle, TEXT, address.getBytes(), null, textOf(msg));
            if (result == -1) {
                throw new SecurityException("Sending to " + address + " is not permitted");
            }
            if (result != 0) {
                throw new IOException("Cannot send to " + address);
            }
            synchronized (this) {
                while (sendOutcome == 0 && !closed) {
                    try {
                        wait();
                    } catch (InterruptedException e) {
                        throw new InterruptedIOException();
                    }
                }
                if (sendOutcome != SENT) {
                    throw closed && sendOutcome == 0 ? new InterruptedIOException("Connection closed")
                                                     : new IOException("Send failed");
                }
            }
        }
    }

    private static byte[] payloadOf(BinaryMessage msg) {
        byte[] data = msg.getPayloadData();
        return data == null ? new byte[0] : data;
    }

    private static String textOf(Message msg) {
        String text = msg instanceof TextMessage ? ((TextMessage) msg).getPayloadText() : null;
        return text == null ? "" : text;
    }

    public Message receive() throws IOException, InterruptedIOException {
        synchronized (this) {
            for (;;) {
                checkOpen();
                int type = nativeReceive(handle);
                if (type == TEXT || type == BINARY) {
                    return taken(type);
                }
                if (type != NO_DATA) {
                    throw new IOException("Receive failed");
                }
                try {
                    wait();
                } catch (InterruptedException e) {
                    throw new InterruptedIOException();
                }
            }
        }
    }

    private Message taken(int type) {
        String address = nativeTakenAddress(handle);
        MessageBase message;
        if (type == BINARY) {
            BinaryMessageImpl binary = new BinaryMessageImpl(address);
            binary.setPayloadData(nativeTakenData(handle));
            message = binary;
        } else {
            TextMessageImpl text = new TextMessageImpl(address);
            text.setPayloadText(nativeTakenText(handle));
            message = text;
        }
        long time = nativeTakenTimeStamp(handle);
        if (time >= 0) {
            message.setTimestamp(new Date(time));
        }
        return message;
    }

    public void setMessageListener(MessageListener l) throws IOException {
        checkOpen();
        synchronized (this) {
            listener = l;
        }
    }

    public int numberOfSegments(Message msg) {
        if (msg == null || msg.getAddress() == null) {
            return 0;
        }
        return msg instanceof BinaryMessage
                ? nativeSegments(handle, BINARY, msg.getAddress().getBytes(), payloadOf((BinaryMessage) msg), null)
                : nativeSegments(handle, TEXT, msg.getAddress().getBytes(), null, textOf(msg));
    }

    public void close() throws IOException {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
            notifyAll();
        }
        WmaEventThread.unregister(handle, this);
        nativeClose(handle);
    }

    private synchronized void checkOpen() throws IOException {
        if (closed) {
            throw new IOException("Connection closed");
        }
    }

    /** An event of this connection from the messaging event thread. */
    void event(int event, int value) {
        MessageListener told = null;
        synchronized (this) {
            if (event == SENT || event == SEND_FAILED || event == TRANSPORT_ERROR) {
                if (sendOutcome == 0 && event != TRANSPORT_ERROR) {
                    sendOutcome = event;
                }
            } else if (event == RECEIVED) {
                told = listener;
            }
            notifyAll();
        }
        if (told != null) {
            told.notifyIncomingMessage(this);
        }
    }

    private static native int nativeOpen(byte[] url);

    private static native int nativeClose(int handle);

    private static native int nativeSend(int handle, int type, byte[] address, byte[] data, String text);

    private static native int nativeSegments(int handle, int type, byte[] address, byte[] data, String text);

    private static native int nativeReceive(int handle);

    private static native String nativeTakenAddress(int handle);

    private static native String nativeTakenText(int handle);

    private static native byte[] nativeTakenData(int handle);

    private static native long nativeTakenTimeStamp(int handle);
}
