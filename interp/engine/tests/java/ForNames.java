/** Class.forName of names no class can have: the handset's messages. */
public class ForNames {
    static void show(String label, String name) {
        try {
            System.out.println(label + ": " + Class.forName(name).getName());
        } catch (ClassNotFoundException e) {
            System.out.println(label + ": " + e.getClass().getName() + ": " + e.getMessage());
        }
    }

    public static void main(String[] args) {
        show("java/lang/Object", "java/lang/Object");
        StringBuffer longName = new StringBuffer();
        for (int i = 0; i < 300; i++) {
            longName.append('a');
        }
        show("long", longName.toString());
        show("Missing.Thing", "Missing.Thing");
        show("[I", "[I");
    }
}
