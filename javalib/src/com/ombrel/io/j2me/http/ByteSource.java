package com.ombrel.io.j2me.http;

import java.io.IOException;

/** Where response bytes come from: up to length bytes, -1 at the end. */
public interface ByteSource {
    int read(byte[] buffer, int offset, int length) throws IOException;
}
