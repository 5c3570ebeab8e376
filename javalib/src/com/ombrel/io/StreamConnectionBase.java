package com.ombrel.io;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.StreamConnection;

/**
 * What the stream connections (sockets, serial ports) share: one input and one output
 * stream each, and the transport closed once the connection and both of its streams are.
 */
public abstract class StreamConnectionBase implements StreamConnection {
    private int openStreams;
    private boolean connectionClosed, inputTaken, outputTaken, transportClosed;

    /** Up to len bytes into b: the count, or -1 at the end of the stream. */
    protected abstract int readBytes(byte[] b, int off, int len) throws IOException;

    protected abstract void writeBytes(byte[] b, int off, int len) throws IOException;

    protected abstract int availableBytes() throws IOException;

    /** The output stream is being closed (a socket half-closes here). */
    protected void outputClosing() throws IOException {
    }

    /** Closes the connection's transport; called once. */
    protected abstract void closeTransport() throws IOException;

    /** IOException once the connection is closed. */
    protected synchronized void checkOpen() throws IOException {
        if (transportClosed || connectionClosed && openStreams == 0) {
            throw new IOException("Connection closed");
        }
    }

    public synchronized InputStream openInputStream() throws IOException {
        checkOpen();
        if (inputTaken) {
            throw new IOException("Input stream already opened");
        }
        inputTaken = true;
        openStreams++;
        return new Input();
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public synchronized OutputStream openOutputStream() throws IOException {
        checkOpen();
        if (outputTaken) {
            throw new IOException("Output stream already opened");
        }
        outputTaken = true;
        openStreams++;
        return new Output();
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    public void close() throws IOException {
        boolean last;
        synchronized (this) {
            if (connectionClosed) {
                return;
            }
            connectionClosed = true;
            last = openStreams == 0;
        }
        if (last) {
            finish();
        }
    }

    /** Closes the transport now (a failed open), whatever streams there are. */
    protected void finish() throws IOException {
        synchronized (this) {
            if (transportClosed) {
                return;
            }
            transportClosed = true;
        }
        closeTransport();
    }

    private void streamClosed() throws IOException {
        boolean last;
        synchronized (this) {
            openStreams--;
            last = connectionClosed && openStreams == 0;
        }
        if (last) {
            finish();
        }
    }

    private static void checkRange(byte[] b, int off, int len) {
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new IndexOutOfBoundsException();
        }
    }

    private class Input extends InputStream {
        private boolean closed;

        public int read() throws IOException {
            byte[] one = new byte[1];
            return read(one, 0, 1) <= 0 ? -1 : one[0] & 0xFF;
        }

        public int read(byte[] b, int off, int len) throws IOException {
            if (closed) {
                throw new IOException("Stream closed");
            }
            checkRange(b, off, len);
            return readBytes(b, off, len);
        }

        public int available() throws IOException {
            if (closed) {
                throw new IOException("Stream closed");
            }
            return availableBytes();
        }

        public void close() throws IOException {
            if (!closed) {
                closed = true;
                streamClosed();
            }
        }
    }

    private class Output extends OutputStream {
        private boolean closed;

        public void write(int b) throws IOException {
            write(new byte[] {(byte) b}, 0, 1);
        }

        public void write(byte[] b, int off, int len) throws IOException {
            if (closed) {
                throw new IOException("Stream closed");
            }
            checkRange(b, off, len);
            writeBytes(b, off, len);
        }

        public void close() throws IOException {
            if (!closed) {
                closed = true;
                try {
                    outputClosing();
                } finally {
                    streamClosed();
                }
            }
        }
    }
}
