import java.io.InputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

/**
 * Fetches each URL of its arguments and prints, per URL, "code N", the header field names
 * as "fields NAME,NAME...", their values as "values VALUE|VALUE...", "length N" (getLength)
 * and the body's lines as "body LINE", or "failed CLASS: MESSAGE"
 * for what was thrown.
 */
public class HttpProbe {
    public static void main(String[] args) {
        for (int i = 0; i < args.length; i++) {
            try {
                HttpConnection c = (HttpConnection) Connector.open(args[i]);
                try {
                    System.out.println("code " + c.getResponseCode());
                    StringBuffer fields = new StringBuffer("fields ");
                    for (int f = 0; c.getHeaderFieldKey(f) != null; f++) {
                        fields.append(f == 0 ? "" : ",").append(c.getHeaderFieldKey(f));
                    }
                    System.out.println(fields.toString());
                    StringBuffer values = new StringBuffer("values ");
                    for (int f = 0; c.getHeaderFieldKey(f) != null; f++) {
                        values.append(f == 0 ? "" : "|").append(c.getHeaderField(f));
                    }
                    System.out.println(values.toString());
                    System.out.println("length " + c.getLength());
                    InputStream in = c.openInputStream();
                    StringBuffer line = new StringBuffer();
                    for (int b; (b = in.read()) >= 0;) {
                        if (b == '\n') {
                            System.out.println("body " + line.toString().trim());
                            line.setLength(0);
                        } else {
                            line.append((char) b);
                        }
                    }
                    in.close();
                } finally {
                    c.close();
                }
            } catch (Exception e) {
                System.out.println("failed " + e.getClass().getName() + ": " + e.getMessage());
            }
        }
        System.out.println("DONE");
    }
}
