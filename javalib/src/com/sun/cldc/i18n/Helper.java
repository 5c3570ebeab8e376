package com.sun.cldc.i18n;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.Reader;
import java.io.UnsupportedEncodingException;
import java.io.Writer;
import com.ombrel.util.i18n.UTF8_Reader;
import com.ombrel.util.i18n.UTF8_Writer;
import com.sun.cldc.i18n.j2me.ISO8859_1_Reader;
import com.sun.cldc.i18n.j2me.ISO8859_1_Writer;

/**
 * Finds the reader or writer of an encoding by name (case-insensitive; "UTF-8", "UTF8"
 * and "UTF_8" are one encoding, as are the ISO 8859-1 spellings) and converts whole
 * arrays through them.
 */
public class Helper {
    /** The handset's encoding for UTF-8 applications, used until the property is read. */
    private static final String DEFAULT_ENCODING = "UTF_8";

    private static final int ISO8859_1 = 1;
    private static final int UTF_8 = 2;

    private Helper() {
    }

    public static String getDefaultEncoding() {
        return DEFAULT_ENCODING;
    }

    private static boolean same(String a, String b) {
        if (a.length() != b.length()) {
            return false;
        }
        for (int i = 0; i < a.length(); i++) {
            char x = a.charAt(i);
            char y = b.charAt(i);
            if (x >= 'a' && x <= 'z') {
                x -= 32;
            }
            if (y >= 'a' && y <= 'z') {
                y -= 32;
            }
            if (x != y) {
                return false;
            }
        }
        return true;
    }

    private static int kind(String name) throws UnsupportedEncodingException {
        if (name == null) {
            throw new NullPointerException();
        }
        if (same(name, "UTF-8") || same(name, "UTF8") || same(name, "UTF_8")) {
            return UTF_8;
        }
        if (same(name, "ISO8859_1") || same(name, "ISO-8859-1") || same(name, "ISO_8859_1")
            || same(name, "ISO8859-1") || same(name, "8859_1") || same(name, "ISO-8859_1")) {
            return ISO8859_1;
        }
        throw new UnsupportedEncodingException(name);
    }

    public static Reader getStreamReader(InputStream is) {
        try {
            return getStreamReader(is, DEFAULT_ENCODING);
        } catch (UnsupportedEncodingException e) {
            throw new RuntimeException(e.getMessage());
        }
    }

    public static Reader getStreamReader(InputStream is, String name) throws UnsupportedEncodingException {
        if (is == null) {
            throw new NullPointerException();
        }
        StreamReader reader;
        if (kind(name) == UTF_8) {
            reader = new UTF8_Reader();
        } else {
            reader = new ISO8859_1_Reader();
        }
        return reader.open(is, name);
    }

    public static Writer getStreamWriter(OutputStream os) {
        try {
            return getStreamWriter(os, DEFAULT_ENCODING);
        } catch (UnsupportedEncodingException e) {
            throw new RuntimeException(e.getMessage());
        }
    }

    public static Writer getStreamWriter(OutputStream os, String name) throws UnsupportedEncodingException {
        if (os == null) {
            throw new NullPointerException();
        }
        StreamWriter writer;
        if (kind(name) == UTF_8) {
            writer = new UTF8_Writer();
        } else {
            writer = new ISO8859_1_Writer();
        }
        return writer.open(os, name);
    }

    /** Decodes length bytes from offset in the named encoding. */
    public static char[] byteToCharArray(byte[] buffer, int offset, int length, String enc)
        throws UnsupportedEncodingException {
        Reader reader = getStreamReader(new ByteArrayInputStream(buffer, offset, length), enc);
        char[] chars = new char[length];
        int n = 0;
        try {
            int got;
            while (n < length && (got = reader.read(chars, n, length - n)) > 0) {
                n += got;
            }
        } catch (IOException e) {
            // A byte-array source does not fail.
        }
        char[] result = new char[n];
        for (int i = 0; i < n; i++) {
            result[i] = chars[i];
        }
        return result;
    }

    /** Encodes length characters from offset in the named encoding. */
    public static byte[] charToByteArray(char[] buffer, int offset, int length, String enc)
        throws UnsupportedEncodingException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(length);
        Writer writer = getStreamWriter(bytes, enc);
        try {
            writer.write(buffer, offset, length);
            writer.close();
        } catch (IOException e) {
            // A byte-array sink does not fail.
        }
        return bytes.toByteArray();
    }
}
