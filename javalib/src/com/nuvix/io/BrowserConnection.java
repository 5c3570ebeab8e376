package com.nuvix.io;

import java.io.IOException;

import javax.microedition.io.Connection;

/** "url:" followed by a URL: the handset's browser, opened on that URL by connect(). */
public interface BrowserConnection extends Connection {
    String getURL();

    /**
     * Hands the URL to the browser and returns when the user has left it. A URL the
     * browser cannot take raises IllegalArgumentException, a failed launch IOException.
     */
    void connect() throws IOException;
}
