package javax.wireless.messaging;

import java.util.Date;

/** A message of a MessageConnection: its address and, for received messages, its time stamp. */
public interface Message {
    public String getAddress();

    public void setAddress(String addr);

    public Date getTimestamp();
}
