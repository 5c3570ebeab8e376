package jp.co.dovra.cldc.nxcl12.nxcl.phonedata;

import com.nuvix.phonedata.DataElement;
import com.nuvix.phonedata.MailBox;
import com.nuvix.phonedata.PhoneDataConnector;
import com.ombrel.micro.thread.NativeThreadJoinner;

import java.io.IOException;
import java.util.Enumeration;

/**
 * What the received-mail and sent-mail boxes share. The natives stay with each box's
 * own class, where the ROM binds them; the box reaches them through the methods below.
 */
abstract class MailBoxImpl implements MailBox {
    final int handle;
    final StoreState state = new StoreState();

    MailBoxImpl(int handle) {
        this.handle = handle;
    }

    /** The box's list capacity. */
    abstract int listMaxCount();

    /** The phone-data id of a mail element. */
    abstract int idOf(DataElement element);

    /** Starts deleting mail id; the outcome is posted to the joiner call. 0 when started. */
    abstract int startDelete(int id, int call);

    abstract void closeBox();

    public int size() throws IOException {
        state.check();
        return PhoneDataConnector.getElementCount(handle);
    }

    public int getMaxCount() throws IOException {
        state.check();
        return listMaxCount();
    }

    public Enumeration elements() throws IOException {
        return elements(NEWEST_FIRST);
    }

    /**
     * The box's mails in that order. Each box's elements(int) answers it, so that the
     * enumerating method keeps the box's own class name (the phone-data natives know the
     * stores' enumerations by it).
     */
    final Enumeration list(int order) throws IOException {
        state.check();
        return DataEnumerator.list(handle, Math.max(size(), 1), order, new DataEnumerator.Factory() {
            public Object element(int id) {
                return MailDataImpl.read(handle, id, state);
            }
        });
    }

    public void delete(DataElement element) throws IOException {
        state.check();
        if (element == null) {
            throw new NullPointerException();
        }
        if (!(element instanceof MailDataImpl) || ((MailDataImpl) element).getBoxHandle() != handle) {
            throw new IllegalArgumentException("Not a mail of this box");
        }
        int call = NativeThreadJoinner.newHandle();
        int started = startDelete(idOf(element), call);
        if (started != 0) {
            NativeThreadJoinner.release(call);
            throw new IOException("Cannot delete the mail: " + started);
        }
        int[] outcome;
        try {
            outcome = NativeThreadJoinner.waitFor(call);
        } catch (InterruptedException e) {
            throw new IOException("Interrupted");
        }
        if (outcome[0] != 0) {
            throw new IOException("Cannot delete the mail: " + outcome[1]);
        }
    }

    public void close() throws IOException {
        if (state.close()) {
            closeBox();
        }
    }
}
