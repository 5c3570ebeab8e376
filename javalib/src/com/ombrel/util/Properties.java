package com.ombrel.util;

import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.Reader;
import java.util.Enumeration;

/**
 * String properties with defaults. load() reads "key=value" or "key: value" lines in
 * UTF-8 (or a given encoding): blank lines and lines starting with '#' or '!' are
 * skipped, a line ending in an odd number of backslashes goes on in the next line,
 * and \t, \n, \r, \f and \\uXXXX escapes are decoded in keys and values.
 */
public class Properties extends StringKeyHashtable {
    protected Properties defaults;

    public Properties() {
    }

    public Properties(Properties defaults) {
        this.defaults = defaults;
    }

    public String getProperty(String key) {
        Object value = get(key);
        if (value instanceof String) {
            return (String) value;
        }
        return defaults == null ? null : defaults.getProperty(key);
    }

    public String getProperty(String key, String defaultValue) {
        String value = getProperty(key);
        return value == null ? defaultValue : value;
    }

    /** Stores the pair and answers the previous value, or null. */
    public synchronized Object setProperty(String key, String value) {
        if (key == null || value == null) {
            throw new NullPointerException();
        }
        return put(key, value);
    }

    /** The keys of this table and of its defaults, each once. */
    public Enumeration propertyNames() {
        StringKeyHashtable all = new StringKeyHashtable();
        collect(all);
        return all.keys();
    }

    private void collect(StringKeyHashtable all) {
        if (defaults != null) {
            defaults.collect(all);
        }
        for (Enumeration e = keys(); e.hasMoreElements();) {
            Object key = e.nextElement();
            all.put(key, key);
        }
    }

    public void load(InputStream in) throws IOException {
        load(in, "UTF-8");
    }

    public synchronized void load(InputStream in, String encoding) throws IOException {
        if (in == null) {
            throw new NullPointerException();
        }
        Reader reader = new InputStreamReader(in, encoding);
        StringBuffer line = new StringBuffer();
        boolean more = true;
        while (more) {
            line.setLength(0);
            more = readLogicalLine(reader, line);
            parseLine(line);
        }
    }

    /** One line with its continuations joined; false at the end of the input. */
    private static boolean readLogicalLine(Reader reader, StringBuffer line) throws IOException {
        boolean skippingIndent = true;
        while (true) {
            int c = reader.read();
            if (c < 0) {
                return false;
            }
            if (skippingIndent && (c == ' ' || c == '\t' || c == '\f')) {
                continue;
            }
            skippingIndent = false;
            if (c == '\r') {
                continue;
            }
            if (c == '\n') {
                int backslashes = 0;
                for (int i = line.length() - 1; i >= 0 && line.charAt(i) == '\\'; i--) {
                    backslashes++;
                }
                if (backslashes % 2 == 0 || isComment(line)) {
                    return true;
                }
                line.setLength(line.length() - 1);
                skippingIndent = true;
                continue;
            }
            line.append((char) c);
        }
    }

    private static boolean isComment(StringBuffer line) {
        return line.length() > 0 && (line.charAt(0) == '#' || line.charAt(0) == '!');
    }

    private void parseLine(StringBuffer line) {
        int n = line.length();
        if (n == 0 || isComment(line)) {
            return;
        }
        int i = 0;
        StringBuffer key = new StringBuffer();
        while (i < n) {
            char c = line.charAt(i);
            if (c == '=' || c == ':' || c == ' ' || c == '\t' || c == '\f') {
                break;
            }
            i = unescape(line, i, key);
        }
        while (i < n && (line.charAt(i) == ' ' || line.charAt(i) == '\t' || line.charAt(i) == '\f')) {
            i++;
        }
        if (i < n && (line.charAt(i) == '=' || line.charAt(i) == ':')) {
            i++;
            while (i < n && (line.charAt(i) == ' ' || line.charAt(i) == '\t' || line.charAt(i) == '\f')) {
                i++;
            }
        }
        StringBuffer value = new StringBuffer();
        while (i < n) {
            i = unescape(line, i, value);
        }
        put(key.toString(), value.toString());
    }

    /** Appends the character at i, decoding an escape; answers the next index. */
    private static int unescape(StringBuffer line, int i, StringBuffer out) {
        char c = line.charAt(i++);
        if (c != '\\' || i >= line.length()) {
            out.append(c);
            return i;
        }
        c = line.charAt(i++);
        if (c == 'u' && i + 4 <= line.length()) {
            int v = 0;
            for (int k = 0; k < 4; k++) {
                int d = Character.digit(line.charAt(i + k), 16);
                if (d < 0) {
                    out.append('u');
                    return i;
                }
                v = v * 16 + d;
            }
            out.append((char) v);
            return i + 4;
        }
        out.append(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'f' ? '\f' : c);
        return i;
    }
}
