package javax.wireless.messaging;

/** A message whose payload is bytes. */
public interface BinaryMessage extends Message {
    public byte[] getPayloadData();

    public void setPayloadData(byte[] data);
}
