/** Parsing and printing of the integer boxes in every radix; Character rules. */
public class NumbersTest {
    static void parse(String s, int radix) {
        String r;
        try {
            r = Integer.toString(Integer.parseInt(s, radix));
        } catch (NumberFormatException e) {
            r = "NumberFormatException " + e.getMessage();
        }
        String l;
        try {
            l = Long.toString(Long.parseLong(s, radix));
        } catch (NumberFormatException e) {
            l = "NumberFormatException " + e.getMessage();
        }
        System.out.println("parse " + s + " radix " + radix + ": " + r + " / " + l);
    }

    static void small(String s, int radix) {
        String a;
        try {
            a = Integer.toString(Short.parseShort(s, radix));
        } catch (NumberFormatException e) {
            a = "NumberFormatException " + e.getMessage();
        }
        String b;
        try {
            b = Integer.toString(Byte.parseByte(s, radix));
        } catch (NumberFormatException e) {
            b = "NumberFormatException " + e.getMessage();
        }
        System.out.println("short/byte " + s + " radix " + radix + ": " + a + " / " + b);
    }

    public static void main(String[] args) {
        int[] ints = {0, 1, -1, 255, -255, Integer.MIN_VALUE, Integer.MAX_VALUE, 123456789};
        for (int i = 0; i < ints.length; i++) {
            StringBuffer b = new StringBuffer();
            for (int radix = 1; radix <= 37; radix += 4) {
                b.append(Integer.toString(ints[i], radix)).append(' ');
            }
            b.append(Integer.toHexString(ints[i])).append(' ').append(Integer.toOctalString(ints[i]));
            b.append(' ').append(Integer.toBinaryString(ints[i])).append(' ').append(ints[i]);
            System.out.println(b);
        }
        long[] longs = {0L, -1L, Long.MIN_VALUE, Long.MAX_VALUE, 1234567890123456789L};
        for (int i = 0; i < longs.length; i++) {
            StringBuffer b = new StringBuffer();
            for (int radix = 2; radix <= 36; radix += 7) {
                b.append(Long.toString(longs[i], radix)).append(' ');
            }
            b.append(Long.toString(longs[i], 99)).append(' ').append(longs[i]);
            System.out.println(b);
        }
        // A leading '+' is CLDC's NumberFormatException and the desktop's sign: expect/CldcParseTest.
        String[] inputs = {"0", "-0", "2147483647", "2147483648", "-2147483648", "-2147483649",
            "7fffffff", "80000000", "-80000000", "zz", "ZZ", "", "-", "+", "1_0", " 1",
            "9223372036854775807", "9223372036854775808", "-9223372036854775808"};
        for (int i = 0; i < inputs.length; i++) {
            parse(inputs[i], 10);
            parse(inputs[i], 16);
            parse(inputs[i], 36);
        }
        parse(null, 10);
        parse("1", 1);
        parse("1", 37);
        String[] smalls = {"127", "128", "-128", "-129", "32767", "32768", "-32768", "7f", "ff"};
        for (int i = 0; i < smalls.length; i++) {
            small(smalls[i], 10);
            small(smalls[i], 16);
        }
        System.out.println(Integer.valueOf("-123").intValue() + " " + Integer.valueOf("zz", 36).intValue()
            + " " + new Integer(70000).shortValue() + " " + new Integer(300).byteValue()
            + " " + new Integer(5).equals(new Integer(5)) + " " + new Integer(-9).hashCode()
            + " " + new Long(-5L).hashCode() + " " + new Long(1L << 40).hashCode());
        System.out.println(Short.MIN_VALUE + " " + Short.MAX_VALUE + " " + Byte.MIN_VALUE + " " + Byte.MAX_VALUE
            + " " + new Short((short) -3) + " " + new Byte((byte) 200) + " " + Boolean.TRUE + " " + Boolean.FALSE.hashCode());
        StringBuffer c = new StringBuffer();
        char[] chars = {'a', 'Z', '5', '$', '\u00e9', '\u00c9', '\u00df', '\u00ff', '\u0101', '\u0130', '\u03b1', '\u03a3', '\u03c2', '\u0416', '\u0451', '\uff21', '\uff45', '\uff17', '\u0665'};
        for (int i = 0; i < chars.length; i++) {
            char ch = chars[i];
            c.append(Character.isLowerCase(ch) ? 'l' : '-').append(Character.isUpperCase(ch) ? 'u' : '-');
            c.append(Character.isDigit(ch) ? 'd' : '-').append(' ');
            c.append((int) Character.toLowerCase(ch)).append(' ').append((int) Character.toUpperCase(ch)).append(' ');
            c.append(Character.digit(ch, 10)).append(' ').append(Character.digit(ch, 36)).append(" | ");
        }
        System.out.println(c);
    }
}
