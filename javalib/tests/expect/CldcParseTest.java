/** CLDC 1.1 number parsing: only a leading '-' is a sign (the desktop also takes '+'). */
public class CldcParseTest {
    public static void main(String[] args) {
        String[] inputs = {"+10", "-10", "10", "+", "-", "+0", "7f", "+7f"};
        for (int i = 0; i < inputs.length; i++) {
            String s = inputs[i];
            StringBuffer line = new StringBuffer(s);
            line.append(':');
            for (int kind = 0; kind < 8; kind++) {
                line.append(' ');
                try {
                    long value;
                    switch (kind) {
                        case 0: value = Integer.parseInt(s); break;
                        case 1: value = Integer.parseInt(s, 16); break;
                        case 2: value = Long.parseLong(s); break;
                        case 3: value = Long.parseLong(s, 16); break;
                        case 4: value = Short.parseShort(s); break;
                        case 5: value = Short.parseShort(s, 16); break;
                        case 6: value = Byte.parseByte(s); break;
                        default: value = Byte.parseByte(s, 16); break;
                    }
                    line.append(value);
                } catch (NumberFormatException e) {
                    line.append("NFE");
                }
            }
            System.out.println(line);
        }
        try {
            Integer.valueOf("+5");
            System.out.println("valueOf +5 accepted");
        } catch (NumberFormatException e) {
            System.out.println("valueOf +5: NumberFormatException");
        }
    }
}
