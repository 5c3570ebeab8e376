package javax.wireless.messaging;

/** Told when a message has arrived on a connection and can be received. */
public interface MessageListener {
    public void notifyIncomingMessage(MessageConnection conn);
}
