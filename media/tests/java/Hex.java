/** Bytes as lines "name: hex" of 64 bytes, then "name end N". */
final class Hex {
    private static final char[] DIGITS = "0123456789abcdef".toCharArray();

    private Hex() {
    }

    static void print(String name, byte[] bytes) {
        for (int at = 0; at < bytes.length; at += 64) {
            StringBuffer line = new StringBuffer(name).append(": ");
            for (int i = at; i < bytes.length && i < at + 64; i++) {
                line.append(DIGITS[(bytes[i] >> 4) & 15]).append(DIGITS[bytes[i] & 15]);
            }
            System.out.println(line.toString());
        }
        System.out.println(name + " end " + bytes.length);
    }
}
