package jp.co.dovra.cldc.nxcl12.io.j2me.storage;

import com.nuvix.io.InputRandomAccess;
import com.nuvix.io.RandomAccess;
import com.nuvix.io.StorageConnection;
import com.ombrel.io.ConnectionImplFactory;
import com.ombrel.micro.thread.NativeThreadJoinner;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.OutputStream;
import java.util.Enumeration;
import java.util.Vector;

import javax.microedition.io.Connection;
import javax.microedition.io.Connector;

/**
 * The "file" connection: a handset path of the data folders. Creating, renaming,
 * deleting, reading, writing, flushing and closing run as jobs on platform workers;
 * the calling thread waits for each job's completion on the native-thread joiner.
 */
public class Protocol implements ConnectionImplFactory, StorageConnection {
    /** Completion codes of the jobs; a failure is the code plus one. */
    static final int CREATED_FOLDER = 100;
    static final int CREATED_FILE = 200;
    static final int RENAMED = 300;
    static final int DELETED = 400;
    static final int READ = 500;
    static final int WRITTEN = 600;
    static final int FLUSHED = 700;
    static final int CLOSED = 800;

    /** The value of a read completion at the end of the file. */
    static final int END = -17;

    // One array is pinned per direction while its job runs: reads and writes take turns.
    private static final Object readTurn = new Object();
    private static final Object writeTurn = new Object();

    private String path;
    private int mode;
    private boolean closed;

    public Protocol() {
    }

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        String handsetPath = name.startsWith("//") ? name.substring(2) : name;
        if (nativeCheckPath(handsetPath) != 0 || nativeFindInvalidChar(handsetPath)) {
            throw new IllegalArgumentException("Invalid path: " + name);
        }
        Protocol connection = new Protocol();
        connection.path = handsetPath;
        connection.mode = mode;
        return connection;
    }

    public String getPath() {
        return path;
    }

    public boolean exists() throws IOException {
        ensureOpen();
        int result = nativeExists(path);
        if (result == -1) {
            throw new IOException("Cannot look up " + path);
        }
        return result == 0;
    }

    public int getType() throws IOException {
        ensureOpen();
        int type = nativeGetType(path);
        if (type < 0) {
            throw new IOException("No such entry: " + path);
        }
        return type;
    }

    public long length() throws IOException {
        ensureOpen();
        return nativeGetLength(path);
    }

    public boolean isCopyrighted() throws IOException {
        ensureOpen();
        int copyrighted = nativeIsCopyrighted(path);
        if (copyrighted < 0) {
            throw new IOException("No such entry: " + path);
        }
        return copyrighted == 1;
    }

    public void createFolder(String name) throws IOException {
        ensureWritable();
        checkName(name);
        int job = NativeThreadJoinner.newHandle();
        await(job, nativeCreateFolder(path, name, job), CREATED_FOLDER);
    }

    public void createFile(String name) throws IOException {
        ensureWritable();
        checkName(name);
        int job = NativeThreadJoinner.newHandle();
        await(job, nativeCreateFile(path, name, job), CREATED_FILE);
    }

    public void rename(String newName) throws IOException {
        ensureWritable();
        checkName(newName);
        int job = NativeThreadJoinner.newHandle();
        await(job, nativeRename(path, newName, job), RENAMED);
        boolean folder = path.endsWith("/");
        String parent = path.substring(0, path.lastIndexOf('/', folder ? path.length() - 2 : path.length()) + 1);
        path = parent + (newName.endsWith("/") ? newName.substring(0, newName.length() - 1) : newName)
                + (folder ? "/" : "");
    }

    public void delete() throws IOException {
        ensureWritable();
        int job = NativeThreadJoinner.newHandle();
        await(job, nativeDelete(path, job), DELETED);
    }

    public Enumeration list() throws IOException {
        ensureOpen();
        int listing = nativeOpenFolder(path);
        if (listing < 0) {
            throw new IOException("Cannot list " + path);
        }
        Vector names = new Vector();
        try {
            String name;
            while ((name = nativeReadFolder(listing)) != null) {
                names.addElement(name);
            }
        } finally {
            nativeCloseFolder(listing);
        }
        return names.elements();
    }

    public InputRandomAccess openInputRandomAccess(boolean allowProtected) throws IOException {
        return openReading(allowProtected);
    }

    public RandomAccess openRandomAccess() throws IOException {
        return openWriting();
    }

    public InputStream openInputStream() throws IOException {
        return openReading(false);
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public OutputStream openOutputStream() throws IOException {
        return openWriting();
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    public int getCopyrightedVersion() throws IOException {
        ensureOpen();
        int version = nativeGetCopyrightedVersion(path);
        if (version < 0) {
            throw new IOException("No copyright information: " + path);
        }
        return version;
    }

    public String getCopyrightedContentType() throws IOException {
        ensureOpen();
        return nativeGetCopyrightedContentType(path);
    }

    public String getCopyrightedHeader(String name) throws IOException {
        ensureOpen();
        if (name == null) {
            throw new NullPointerException();
        }
        return nativeGetCopyrightedHeader(path, name);
    }

    public String getApplicationDescription(int key) throws IOException {
        ensureOpen();
        return nativeGetApplicationDescription(path, key);
    }

    public void close() throws IOException {
        closed = true;
    }

    /** Whether the handset has a memory-card slot. */
    public static boolean isExternalSupported() {
        return nativeIsExternalSupported();
    }

    /** The memory card's state (1 to 3), or -1 without a usable card. */
    public static int getExternalState() {
        return nativeGetExternalState();
    }

    private StorageInputStream openReading(boolean allowProtected) throws IOException {
        ensureOpen();
        if ((mode & Connector.READ) == 0) {
            throw new IOException("Not opened for reading");
        }
        int fd = nativeOpenForRead(path, allowProtected);
        if (fd < 0) {
            throw new IOException("Cannot open " + path);
        }
        return new StorageInputStream(fd);
    }

    private StorageOutputStream openWriting() throws IOException {
        ensureWritable();
        int fd = nativeOpenForWrite(path);
        if (fd < 0) {
            throw new IOException("Cannot open " + path);
        }
        return new StorageOutputStream(fd);
    }

    private void ensureOpen() throws IOException {
        if (closed) {
            throw new IOException("Connection closed");
        }
    }

    private void ensureWritable() throws IOException {
        ensureOpen();
        if ((mode & Connector.WRITE) == 0) {
            throw new IOException("Not opened for writing");
        }
    }

    private static void checkName(String name) {
        if (name == null) {
            throw new NullPointerException();
        }
        int slash = name.indexOf('/');
        if (name.length() == 0 || (slash >= 0 && slash != name.length() - 1) || nativeFindInvalidChar(name)) {
            throw new IllegalArgumentException("Invalid name: " + name);
        }
    }

    /**
     * Waits for the completion of a started job (started 0) and answers its value; an
     * IOException when the job could not start or failed.
     */
    static int await(int job, int started, int success) throws IOException {
        if (started != 0) {
            NativeThreadJoinner.release(job);
            throw new IOException("Storage operation refused");
        }
        int[] completion = null;
        boolean interrupted = false;
        // The job may still write into a pinned array: its completion is always awaited.
        while (completion == null) {
            try {
                completion = NativeThreadJoinner.waitFor(job);
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        if (interrupted) {
            throw new InterruptedIOException();
        }
        if (completion[0] != success) {
            throw new IOException("Storage operation failed: " + completion[0] + " " + completion[1]);
        }
        return completion[1];
    }

    /** Reads into the array: the count read, -1 at the end of the file. */
    static int read(int fd, byte[] buffer, int offset, int length) throws IOException {
        synchronized (readTurn) {
            int job = NativeThreadJoinner.newHandle();
            int value;
            try {
                value = await(job, nativeRead(fd, buffer, offset, length, job), READ);
            } finally {
                nativePostRead();
            }
            return value == END ? -1 : value;
        }
    }

    static void write(int fd, byte[] buffer, int offset, int length) throws IOException {
        synchronized (writeTurn) {
            int job = NativeThreadJoinner.newHandle();
            try {
                await(job, nativeWrite(fd, buffer, offset, length, job), WRITTEN);
            } finally {
                nativePostWrite();
            }
        }
    }

    static int seek(int fd, int offset, int origin) throws IOException {
        int position = nativeSeek(fd, offset, origin);
        if (position < 0) {
            throw new IOException("Cannot seek to " + offset + " from " + origin);
        }
        return position;
    }

    static void flush(int fd) throws IOException {
        int job = NativeThreadJoinner.newHandle();
        await(job, nativeFlush(fd, job), FLUSHED);
    }

    static void close(int fd) throws IOException {
        int job = NativeThreadJoinner.newHandle();
        await(job, nativeClose(fd, job), CLOSED);
    }

    private static native boolean nativeIsExternalSupported();

    private static native int nativeGetExternalState();

    private static native boolean nativeFindInvalidChar(String text);

    private static native int nativeExists(String path);

    private static native int nativeOpenFolder(String path);

    private static native String nativeReadFolder(int listing) throws IOException;

    private static native int nativeCloseFolder(int listing);

    private static native int nativeGetType(String path);

    private static native boolean nativeGetLengthIsInternalUse();

    private static native long nativeGetLength(String path);

    private static native int nativeIsCopyrighted(String path);

    private static native int nativeCheckPath(String path);

    private static native int nativeCreateFolder(String parent, String name, int job);

    private static native int nativeCreateFile(String parent, String name, int job);

    private static native int nativeRename(String path, String newName, int job);

    private static native int nativeDelete(String path, int job);

    private static native int nativeOpenForRead(String path, boolean allowProtected);

    private static native int nativeOpenForWrite(String path);

    private static native int nativeRead(int fd, byte[] buffer, int offset, int length, int job);

    private static native int nativeWrite(int fd, byte[] buffer, int offset, int length, int job);

    private static native int nativeSeek(int fd, int offset, int origin);

    private static native int nativeFlush(int fd, int job);

    private static native int nativeClose(int fd, int job);

    private static native void nativePostRead();

    private static native void nativePostWrite();

    private static native int nativeGetCopyrightedVersion(String path);

    private static native String nativeGetCopyrightedContentType(String path) throws IOException;

    private static native String nativeGetCopyrightedHeader(String path, String name) throws IOException;

    private static native String nativeGetApplicationDescription(String path, int key) throws IOException;
}
