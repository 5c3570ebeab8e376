public class Props {
    public static void main(String[] args) {
        System.out.println(System.getProperty("microedition.configuration"));
        System.out.println(System.getProperty("microedition.encoding"));
        System.out.println(System.getProperty("no.such.key"));
    }
}
