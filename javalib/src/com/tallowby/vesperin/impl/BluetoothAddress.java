package com.tallowby.vesperin.impl;

import javax.bluetooth.UUID;

/** Bluetooth addresses and UUIDs between their text and their bytes. */
public final class BluetoothAddress {
    private static final String DIGITS = "0123456789ABCDEF";

    private BluetoothAddress() {
    }

    public static boolean isAddress(String text) {
        return isHex(text, 12);
    }

    static boolean isHex(String text, int length) {
        if (text == null || text.length() != length) {
            return false;
        }
        for (int i = 0; i < length; i++) {
            if (Character.digit(text.charAt(i), 16) < 0) {
                return false;
            }
        }
        return true;
    }

    /** The bytes of hexadecimal digits (an even count), most significant first. */
    public static byte[] toBytes(String text) {
        byte[] bytes = new byte[text.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) Integer.parseInt(text.substring(2 * i, 2 * i + 2), 16);
        }
        return bytes;
    }

    public static String toText(byte[] bytes) {
        return toText(bytes, 0, bytes.length);
    }

    static String toText(byte[] bytes, int offset, int length) {
        StringBuffer text = new StringBuffer(2 * length);
        for (int i = offset; i < offset + length; i++) {
            text.append(DIGITS.charAt((bytes[i] >> 4) & 0xF)).append(DIGITS.charAt(bytes[i] & 0xF));
        }
        return text.toString();
    }

    /** The 16 bytes of a UUID. */
    static byte[] uuidBytes(UUID uuid) {
        String digits = uuid.toString();
        StringBuffer padded = new StringBuffer(32);
        for (int i = digits.length(); i < 32; i++) {
            padded.append('0');
        }
        return toBytes(padded.append(digits).toString());
    }
}
