import java.io.IOException;
import java.io.InputStream;

// Loaded from the current folder: prints the resources named by its arguments, their
// text or "missing".
public class FolderResources {
    public static void main(String[] args) throws IOException {
        for (int i = 0; i < args.length; ++i) {
            InputStream in = FolderResources.class.getResourceAsStream(args[i]);
            if (in == null) {
                System.out.println(args[i] + ": missing");
                continue;
            }
            StringBuffer text = new StringBuffer();
            for (int c = in.read(); c >= 0; c = in.read()) {
                text.append((char) c);
            }
            in.close();
            System.out.println(args[i] + ": " + text);
        }
    }
}
