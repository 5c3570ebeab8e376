package jp.co.dovra.cldc.nxcl12.nxcl.phonedata;

import com.nuvix.phonedata.DataElement;
import com.nuvix.phonedata.MailData;

import java.io.IOException;

/**
 * A mail: one read from a box (its subject, body and attachments fetched on demand while
 * the box is open), or a new one that the mail agent sends. The natives use its fields.
 */
public final class MailDataImpl implements MailData {
    static {
        nativeInit();
    }

    private static final int MAX_ATTACHMENTS = 20;

    int _nId = -1;
    int _eId = -1;
    int _type = 1;
    String _fromMail;
    String _fromName;
    String[] _toMail;
    String[] _ccMail;
    String[] _bccMail;
    int _toMailCount;
    int _ccMailCount;
    int _bccMailCount;
    String[] _toName;
    String[] _ccName;
    String[] _bccName;
    int _toNameCount;
    int _ccNameCount;
    int _bccNameCount;
    String _replytoMail;
    boolean _readState;
    boolean _remainder;
    int _sendState;
    int _attachedCount;
    long _date;
    int _mailType;
    String _subject;
    String _body;
    int _priority;
    int _confirm;
    String[] _attachedFileName;
    byte[][] _attachedFileData;
    int[] _attachedFileType;

    private StoreState box;
    private boolean fetchedSubject;
    private boolean fetchedBody;

    public MailDataImpl() {
    }

    /** The mail of the id in the opened box, or null when the box has none. */
    static MailDataImpl read(int handle, int id, StoreState box) {
        MailDataImpl mail = new MailDataImpl();
        int result = handle == 0 ? nativeGetReceivedMailData(mail, handle, id) : nativeGetSendMailData(mail, handle, id);
        if (result != 0) {
            return null;
        }
        mail._nId = handle;
        mail._eId = id;
        mail._type = 0;
        mail.box = box;
        return mail;
    }

    public int getElementId() {
        return _eId;
    }

    /** The box handle (0 received, 1 sent), -1 for a new mail. */
    public int getBoxHandle() {
        return _nId;
    }

    public String getFrom() {
        return _fromMail;
    }

    public String getFromName() {
        return _fromName;
    }

    public String[] getTo() {
        return taken(_toMail, _toMailCount);
    }

    public String[] getCc() {
        return taken(_ccMail, _ccMailCount);
    }

    public String getReplyTo() {
        return _replytoMail;
    }

    public long getDate() {
        return _date;
    }

    public int getMailType() {
        return _mailType;
    }

    public boolean isRead() {
        return _readState;
    }

    public int getSendState() {
        return _sendState;
    }

    public int getAttachedFileCount() {
        return _attachedCount;
    }

    public String getSubject() throws IOException {
        if (box != null && !fetchedSubject) {
            box.check();
            _subject = nativeGetSubject(_nId, _eId, 0);
            fetchedSubject = true;
        }
        return _subject;
    }

    public String getBody() throws IOException {
        if (box != null && !fetchedBody) {
            box.check();
            _body = nativeGetBody(_nId, _eId);
            fetchedBody = true;
        }
        return _body;
    }

    public String getAttachedFileName(int number) throws IOException {
        checkStored();
        return nativeGetAttachedFileName(_nId, _eId, number);
    }

    public byte[] getAttachedFileData(int number) throws IOException {
        checkStored();
        return nativeGetAttachedFileData(_nId, _eId, number);
    }

    public void setRead() throws IOException {
        checkStored();
        int result = nativeSetState(_nId, _eId, 1);
        if (result != 0) {
            throw new IOException("Cannot mark the mail read: " + result);
        }
        _readState = true;
    }

    public void setTo(String[] addresses) {
        _toMail = addresses;
        _toMailCount = addresses == null ? 0 : addresses.length;
    }

    public void setCc(String[] addresses) {
        _ccMail = addresses;
        _ccMailCount = addresses == null ? 0 : addresses.length;
    }

    public void setReplyTo(String address) {
        _replytoMail = address;
    }

    public void setSubject(String subject) {
        _subject = subject;
        fetchedSubject = true;
    }

    public void setBody(String body) {
        _body = body;
        fetchedBody = true;
    }

    public void setMailType(int type) {
        _mailType = type;
    }

    public void addAttachedFile(String path) {
        attach(path, null, 0);
    }

    public void addAttachedData(String name, byte[] data, int type) {
        attach(name, data, type);
    }

    private void attach(String name, byte[] data, int type) {
        if (_attachedCount >= MAX_ATTACHMENTS) {
            throw new IllegalStateException("At most " + MAX_ATTACHMENTS + " attachments");
        }
        if (_attachedFileName == null) {
            _attachedFileName = new String[MAX_ATTACHMENTS];
            _attachedFileData = new byte[MAX_ATTACHMENTS][];
            _attachedFileType = new int[MAX_ATTACHMENTS];
        }
        _attachedFileName[_attachedCount] = name;
        _attachedFileData[_attachedCount] = data;
        _attachedFileType[_attachedCount] = type;
        _attachedCount++;
    }

    /** A copy for sending that shares the texts and arrays. */
    MailDataImpl createClone() {
        MailDataImpl clone = new MailDataImpl();
        nativeCreateClone(this, clone);
        return clone;
    }

    static int attachedFileCheck(String path) {
        return nativeAttachedFileCheck(path);
    }

    private void checkStored() throws IOException {
        if (box == null) {
            throw new IOException("The mail is not stored in a box");
        }
        box.check();
    }

    private static String[] taken(String[] texts, int count) {
        int n = texts == null ? 0 : Math.min(count, texts.length);
        String[] out = new String[n];
        if (n > 0) {
            System.arraycopy(texts, 0, out, 0, n);
        }
        return out;
    }

    private static native boolean nativeInit();

    private static native int nativeGetReceivedMailData(MailDataImpl mail, int type, int id);

    private static native int nativeGetSendMailData(MailDataImpl mail, int type, int id);

    private static native String nativeGetSubject(int type, int id, int ignored);

    private static native String nativeGetBody(int type, int id);

    private static native int nativeSetState(int type, int id, int state);

    private static native int nativeAttachedFileCheck(String path);

    private static native String nativeGetAttachedFileName(int type, int id, int index);

    private static native int nativeGetAttachedFileCopyright(int type, int id, int index);

    private static native byte[] nativeGetAttachedFileData(int type, int id, int index);

    private static native void nativeCreateClone(MailDataImpl source, DataElement clone);
}
