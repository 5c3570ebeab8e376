package jp.co.dovra.cldc.micro.event;

/** Takes the events of one connection: the ints after the kind and the handle. */
public interface ConnectionEventListener {
    void connectionEvent(int[] event, int length);
}
