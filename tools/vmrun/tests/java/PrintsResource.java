import java.io.InputStream;

// Prints the resource "/note.txt" found on the class path, or "no note".
public class PrintsResource {
    public static void main(String[] args) throws Exception {
        InputStream in = PrintsResource.class.getResourceAsStream("/note.txt");
        if (in == null) {
            System.out.println("no note");
            return;
        }
        StringBuffer text = new StringBuffer();
        for (int c = in.read(); c >= 0; c = in.read()) text.append((char) c);
        in.close();
        System.out.println(text.toString());
    }
}
