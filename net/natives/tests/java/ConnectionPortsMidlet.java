import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;

/** Opens each URL of its arguments and prints "URL: opened" or "URL: " and the exception's class. */
public class ConnectionPortsMidlet extends MIDlet {
    private static String[] urls;

    public static void main(String[] args) throws Exception {
        urls = args;
        MIDlet.main(new String[] {"ConnectionPortsMidlet"});
    }

    protected void startApp() {
        for (int i = 0; i < urls.length; i++) {
            try {
                Connector.open(urls[i]).close();
                System.out.println(urls[i] + ": opened");
            } catch (Exception e) {
                System.out.println(urls[i] + ": " + e.getClass().getName());
            }
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
