package javax.wireless.messaging;

/** A message whose payload is text. */
public interface TextMessage extends Message {
    public String getPayloadText();

    public void setPayloadText(String data);
}
