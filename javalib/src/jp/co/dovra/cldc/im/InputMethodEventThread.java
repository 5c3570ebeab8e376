package jp.co.dovra.cldc.im;

import com.ombrel.micro.event.AbstractEventThread;

/** Reads the input-method events (one int each) and hands them to the input method's listener. */
public class InputMethodEventThread extends AbstractEventThread {
    private static final int CAPACITY = 4;

    public InputMethodEventThread() {
        super(1);
    }

    protected int createQueues() {
        return initEventQueue(CAPACITY);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        InputMethodEventListener listener = InputMethod.getEventListener();
        if (listener != null) {
            listener.inputMethodEvent(event[0]);
        }
    }

    private native int initEventQueue(int capacity);

    private native int getNextEvent(int handle, int[] event);
}
