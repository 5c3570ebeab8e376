package com.sun.cldc.i18n;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.Reader;
import java.io.UnsupportedEncodingException;
import java.io.Writer;
import com.ombrel.util.i18n.SJIS_Reader;
import com.ombrel.util.i18n.SJIS_Writer;
import com.ombrel.util.i18n.UTF8_Reader;
import com.ombrel.util.i18n.UTF8_Writer;
import com.sun.cldc.i18n.j2me.ISO8859_1_Reader;
import com.sun.cldc.i18n.j2me.ISO8859_1_Writer;

/**
 * Finds the reader or writer of an encoding by name and converts whole arrays through
 * them. A name is first compared, ignoring case, with the internal names "SJIS",
 * "UTF8" (also "UTF_8") and "ISO8859_1"; any other name is normalised (upper case,
 * '-' as '_', a leading digit behind '_') and looked up as the system property
 * NAME_InternalEncodingName, whose value is an internal name ("Shift_JIS",
 * "UTF-8", "ISO-8859-1", "LATIN1" and their spellings all work this way).
 * The default encoding is the property microedition.encoding, ISO 8859-1 without it.
 */
public class Helper {
    private static final int ISO8859_1 = 1;
    private static final int UTF_8 = 2;
    private static final int SJIS = 3;

    private static String defaultEncoding;

    private Helper() {
    }

    public static synchronized String getDefaultEncoding() {
        if (defaultEncoding == null) {
            String name = System.getProperty("microedition.encoding");
            defaultEncoding = name == null || name.length() == 0 ? "ISO8859_1" : name;
        }
        return defaultEncoding;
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

    private static int internalKind(String name) {
        if (same(name, "UTF8") || same(name, "UTF_8")) {
            return UTF_8;
        }
        if (same(name, "ISO8859_1")) {
            return ISO8859_1;
        }
        if (same(name, "SJIS")) {
            return SJIS;
        }
        return 0;
    }

    /** The property key under which the internal name of an encoding name is found. */
    private static String propertyKey(String name) {
        StringBuffer key = new StringBuffer(name.length() + 24);
        if (name.length() > 0 && name.charAt(0) >= '0' && name.charAt(0) <= '9') {
            key.append('_');
        }
        for (int i = 0; i < name.length(); i++) {
            char c = name.charAt(i);
            if (c >= 'a' && c <= 'z') {
                c -= 32;
            } else if (c == '-') {
                c = '_';
            }
            key.append(c);
        }
        return key.append("_InternalEncodingName").toString();
    }

    private static int kind(String name) throws UnsupportedEncodingException {
        if (name == null) {
            throw new NullPointerException();
        }
        int kind = internalKind(name);
        if (kind == 0 && name.length() > 0) {
            String internal = System.getProperty(propertyKey(name));
            if (internal != null) {
                kind = internalKind(internal);
            }
        }
        if (kind == 0) {
            throw new UnsupportedEncodingException(name);
        }
        return kind;
    }

    private static StreamReader newReader(int kind) {
        if (kind == UTF_8) {
            return new UTF8_Reader();
        }
        if (kind == SJIS) {
            return new SJIS_Reader();
        }
        return new ISO8859_1_Reader();
    }

    private static StreamWriter newWriter(int kind) {
        if (kind == UTF_8) {
            return new UTF8_Writer();
        }
        if (kind == SJIS) {
            return new SJIS_Writer();
        }
        return new ISO8859_1_Writer();
    }

    public static Reader getStreamReader(InputStream is) {
        try {
            return getStreamReader(is, getDefaultEncoding());
        } catch (UnsupportedEncodingException e) {
            throw new RuntimeException(e.getMessage());
        }
    }

    public static Reader getStreamReader(InputStream is, String name) throws UnsupportedEncodingException {
        if (is == null) {
            throw new NullPointerException();
        }
        return newReader(kind(name)).open(is, name);
    }

    public static Writer getStreamWriter(OutputStream os) {
        try {
            return getStreamWriter(os, getDefaultEncoding());
        } catch (UnsupportedEncodingException e) {
            throw new RuntimeException(e.getMessage());
        }
    }

    public static Writer getStreamWriter(OutputStream os, String name) throws UnsupportedEncodingException {
        if (os == null) {
            throw new NullPointerException();
        }
        return newWriter(kind(name)).open(os, name);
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
