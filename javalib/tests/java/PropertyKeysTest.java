/** Property keys of any length and any characters are looked up without harm. */
public class PropertyKeysTest {
    public static void main(String[] args) {
        int[] lengths = {1, 511, 512, 513, 4096};
        for (int i = 0; i < lengths.length; i++) {
            StringBuffer key = new StringBuffer();
            for (int j = 0; j < lengths[i]; j++) {
                key.append('k');
            }
            System.out.println(lengths[i] + " characters: " + System.getProperty(key.toString()));
        }
        // 'a' + 0x100 would read as 'a' if only the low byte of each character were kept.
        System.out.println("wide characters: " + System.getProperty("\u3042\u0161\u0100"));
        System.out.println("low byte alias: " + System.getProperty("microedition.encodin\u0167"));
    }
}
