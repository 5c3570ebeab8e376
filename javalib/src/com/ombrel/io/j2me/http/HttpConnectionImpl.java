package com.ombrel.io.j2me.http;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Vector;

import javax.microedition.io.HttpConnection;

import com.ombrel.io.GenericConnection;

import jp.co.dovra.cldc.io.j2me.http.HttpNativeConnection;

/**
 * HttpConnection over the HTTP engine. Setting up collects the method, the request
 * properties and the body; the first call that needs the response sends the request
 * (with a Content-Length for a body) and reads the status line and header fields.
 */
public class HttpConnectionImpl implements HttpConnection, ByteSource {
    private static final int SETUP = 0;
    private static final int CONNECTED = 1;
    private static final int CLOSED = 2;

    private final String url;
    private final String protocol;
    private final String host;
    private final int port;
    private final String file;
    private final String query;
    private final String ref;

    private int state = SETUP;
    private String method = GET;
    private final Vector propertyKeys = new Vector();
    private final Vector propertyValues = new Vector();
    /**
     * The request body in blocks that grow to BODY_BLOCK bytes, sent one by one: a large
     * body never needs one array of its whole size, nor a copy of it.
     */
    private static final int BODY_BLOCK = 65536;
    private Vector body;
    private int bodyLength;
    private int lastBlockUsed;
    private boolean outputOpen;
    private boolean inputOpen;
    private boolean closeRequested;

    protected final HttpNativeConnection engine = new HttpNativeConnection();
    private HttpResponse response;
    private boolean engineOpen;
    private final boolean timeouts;

    /**
     * name: the URL after "scheme:", for example "//host:8080/path?q"; timeouts: reads
     * end with InterruptedIOException after the read time-out.
     */
    public HttpConnectionImpl(String scheme, String name, int defaultPort, boolean timeouts) throws IOException {
        this.timeouts = timeouts;
        if (!name.startsWith("//")) {
            throw new IllegalArgumentException("invalid URL: " + scheme + ":" + name);
        }
        protocol = scheme;
        url = scheme + ":" + name;
        String rest = name.substring(2);
        int hash = rest.indexOf('#');
        ref = hash >= 0 ? rest.substring(hash + 1) : null;
        if (hash >= 0) {
            rest = rest.substring(0, hash);
        }
        int question = rest.indexOf('?');
        query = question >= 0 ? rest.substring(question + 1) : null;
        if (question >= 0) {
            rest = rest.substring(0, question);
        }
        int slash = rest.indexOf('/');
        String authority = slash >= 0 ? rest.substring(0, slash) : rest;
        file = slash >= 0 ? rest.substring(slash) : null;
        int colon = authority.lastIndexOf(':');
        if (colon >= 0) {
            host = authority.substring(0, colon);
            port = parsePort(authority.substring(colon + 1));
        } else {
            host = authority;
            port = defaultPort;
        }
        if (host.length() == 0) {
            throw new IllegalArgumentException("invalid URL: no host");
        }
        GenericConnection.checkHostLength(host);
    }

    private static int parsePort(String text) {
        int value = 0;
        if (text.length() == 0 || text.length() > 5) {
            throw new IllegalArgumentException("invalid port");
        }
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9') {
                throw new IllegalArgumentException("invalid port");
            }
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) {
            throw new IllegalArgumentException("invalid port");
        }
        return value;
    }

    // ---- Request -------------------------------------------------------------------

    public String getURL() {
        return url;
    }

    public String getProtocol() {
        return protocol;
    }

    public String getHost() {
        return host;
    }

    public int getPort() {
        return port;
    }

    public String getFile() {
        return file;
    }

    public String getQuery() {
        return query;
    }

    public String getRef() {
        return ref;
    }

    public String getRequestMethod() {
        return method;
    }

    public void setRequestMethod(String method) throws IOException {
        checkSetup();
        if (!GET.equals(method) && !HEAD.equals(method) && !POST.equals(method)) {
            throw new IOException("unsupported method: " + method);
        }
        if (outputOpen && !POST.equals(method)) {
            return;
        }
        this.method = method;
    }

    public String getRequestProperty(String key) {
        int i = propertyIndex(key);
        return i >= 0 ? (String) propertyValues.elementAt(i) : null;
    }

    public void setRequestProperty(String key, String value) throws IOException {
        checkSetup();
        if (key == null || value == null) {
            throw new NullPointerException();
        }
        int i = propertyIndex(key);
        if (i >= 0) {
            propertyValues.setElementAt(value, i);
        } else {
            propertyKeys.addElement(key);
            propertyValues.addElement(value);
        }
    }

    private int propertyIndex(String key) {
        for (int i = 0; key != null && i < propertyKeys.size(); i++) {
            if (key.equalsIgnoreCase((String) propertyKeys.elementAt(i))) {
                return i;
            }
        }
        return -1;
    }

    private void checkSetup() throws IOException {
        if (state == CLOSED) {
            throw new IOException("connection closed");
        }
        if (state != SETUP) {
            throw new IOException("request already sent");
        }
    }

    // ---- Streams -------------------------------------------------------------------

    public OutputStream openOutputStream() throws IOException {
        checkSetup();
        if (outputOpen || body != null) {
            throw new IOException("output stream already opened");
        }
        outputOpen = true;
        body = new Vector();
        if (GET.equals(method)) {
            method = POST;
        }
        return new OutputStream() {
            private boolean closed;
            private final byte[] one = new byte[1];

            public void write(int b) throws IOException {
                check();
                one[0] = (byte) b;
                appendBody(one, 0, 1);
            }

            public void write(byte[] b, int offset, int length) throws IOException {
                check();
                if (offset < 0 || length < 0 || offset > b.length - length) {
                    throw new IndexOutOfBoundsException();
                }
                appendBody(b, offset, length);
            }

            public void flush() throws IOException {
                check();
            }

            public void close() throws IOException {
                if (!closed) {
                    closed = true;
                    outputOpen = false;
                    closeIfDone();
                }
            }

            private void check() throws IOException {
                if (closed || state != SETUP) {
                    throw new IOException("output stream closed");
                }
            }
        };
    }

    private void appendBody(byte[] b, int offset, int length) {
        while (length > 0) {
            byte[] last = body.isEmpty() ? null : (byte[]) body.lastElement();
            if (last == null || lastBlockUsed == last.length) {
                // Small bodies stay small: blocks double from 256 bytes up to BODY_BLOCK.
                last = new byte[last == null ? 256 : Math.min(BODY_BLOCK, last.length * 2)];
                body.addElement(last);
                lastBlockUsed = 0;
            }
            int n = Math.min(length, last.length - lastBlockUsed);
            System.arraycopy(b, offset, last, lastBlockUsed, n);
            lastBlockUsed += n;
            bodyLength += n;
            offset += n;
            length -= n;
        }
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    public InputStream openInputStream() throws IOException {
        if (inputOpen) {
            throw new IOException("input stream already opened");
        }
        connect();
        inputOpen = true;
        final InputStream bodyStream = response.bodyStream();
        return new InputStream() {
            private boolean closed;

            public int read() throws IOException {
                check();
                return bodyStream.read();
            }

            public int read(byte[] b, int offset, int length) throws IOException {
                check();
                return bodyStream.read(b, offset, length);
            }

            public int available() throws IOException {
                check();
                return bodyStream.available();
            }

            public void close() {
                if (!closed) {
                    closed = true;
                    inputOpen = false;
                    closeIfDone();
                }
            }

            private void check() throws IOException {
                if (closed) {
                    throw new IOException("input stream closed");
                }
            }
        };
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public void close() {
        if (state == CLOSED || closeRequested) {
            return;
        }
        closeRequested = true;
        closeIfDone();
    }

    // The connection goes once the application closed it and every stream.
    private void closeIfDone() {
        if (closeRequested && !inputOpen && !outputOpen && state != CLOSED) {
            state = CLOSED;
            if (engineOpen) {
                engineOpen = false;
                engine.close();
            }
        }
    }

    // ---- Response ------------------------------------------------------------------

    /** Sends the request and reads the response head, once. */
    protected void connect() throws IOException {
        if (state == CLOSED) {
            throw new IOException("connection closed");
        }
        if (state == CONNECTED) {
            return;
        }
        state = CONNECTED;
        int code = POST.equals(method) ? HttpNativeConnection.POST
                   : HEAD.equals(method) ? HttpNativeConnection.HEAD : HttpNativeConnection.GET;
        engine.open(url, host + ":" + port, code, timeouts);
        engineOpen = true;
        try {
            sendRequest();
            afterHandshake();
            response = new HttpResponse(this, HEAD.equals(method));
        } catch (IOException e) {
            engineOpen = false;
            engine.close();
            throw e;
        }
    }

    /** After the request went out: HTTPS looks at its server here. */
    protected void afterHandshake() throws IOException {
    }

    private void sendRequest() throws IOException {
        Vector keys = new Vector();
        Vector contents = new Vector();
        for (int i = 0; i < propertyKeys.size(); i++) {
            keys.addElement(propertyKeys.elementAt(i));
            contents.addElement(propertyValues.elementAt(i));
        }
        if (body != null && propertyIndex("Content-Length") < 0) {
            keys.addElement("Content-Length");
            contents.addElement(String.valueOf(bodyLength));
        }
        byte[][] names = new byte[keys.size()][];
        byte[][] values = new byte[keys.size()][];
        for (int i = 0; i < names.length; i++) {
            names[i] = ((String) keys.elementAt(i)).getBytes("ISO-8859-1");
            values[i] = ((String) contents.elementAt(i)).getBytes("ISO-8859-1");
        }
        engine.writeHeaders(names, values);
        for (int i = 0; body != null && i < body.size(); i++) {
            byte[] block = (byte[]) body.elementAt(i);
            engine.write(block, 0, i == body.size() - 1 ? lastBlockUsed : block.length);
        }
        if (body != null) {
            body.removeAllElements();  // sent: the heap has it back before the response is read
        }
        engine.finishRequest();
    }

    /** ByteSource: the engine's reads; -1 at the end of the response. */
    public int read(byte[] buffer, int offset, int length) throws IOException {
        int n = engine.read(buffer, offset, length);
        return n == 0 ? -1 : n;
    }

    public int getResponseCode() throws IOException {
        connect();
        return response.getCode();
    }

    public String getResponseMessage() throws IOException {
        connect();
        return response.getMessage();
    }

    public String getHeaderField(String name) throws IOException {
        connect();
        return response.getHeaderField(name);
    }

    public String getHeaderField(int n) throws IOException {
        connect();
        return response.getValue(n);
    }

    public String getHeaderFieldKey(int n) throws IOException {
        connect();
        return response.getKey(n);
    }

    public int getHeaderFieldInt(String name, int def) throws IOException {
        String value = getHeaderField(name);
        try {
            return value == null ? def : Integer.parseInt(value.trim());
        } catch (NumberFormatException e) {
            return def;
        }
    }

    public long getHeaderFieldDate(String name, long def) throws IOException {
        String value = getHeaderField(name);
        long date = value == null ? -1 : HttpDate.parse(value.trim());
        return date < 0 ? def : date;
    }

    public long getDate() throws IOException {
        return getHeaderFieldDate("Date", 0);
    }

    public long getExpiration() throws IOException {
        return getHeaderFieldDate("Expires", 0);
    }

    public long getLastModified() throws IOException {
        return getHeaderFieldDate("Last-Modified", 0);
    }

    public String getType() {
        return headerOrNull("Content-Type");
    }

    public String getEncoding() {
        return headerOrNull("Content-Encoding");
    }

    /** The length the response's framing gives its body: -1 for a chunked body or none named. */
    public long getLength() {
        try {
            connect();
        } catch (IOException e) {
            return -1;
        }
        return response.getLength();
    }

    private String headerOrNull(String name) {
        try {
            return getHeaderField(name);
        } catch (IOException e) {
            return null;
        }
    }
}
