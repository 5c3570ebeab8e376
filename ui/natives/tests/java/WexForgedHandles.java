import com.ombrel.wex.WexLabel;

/**
 * A label whose handle an application forged: its class finalizer meets a handle that
 * names no component. "collect" drops it and collects; "keep" holds it to the end of the
 * run, when the finalizers run at shut-down.
 */
public class WexForgedHandles {
    static class ForgedLabel extends WexLabel {
        ForgedLabel() {
            super(1);
            dispose();
            wexHandle = 0x7FFF0000;
        }
    }

    static Object kept;

    public static void main(String[] args) {
        Object forged = new ForgedLabel();
        if (args.length > 0 && args[0].equals("keep")) {
            kept = forged;
            System.out.println("kept to the end");
            return;
        }
        forged = null;
        System.out.println("collecting");
        System.gc();
        System.out.println("after the collection");
    }
}
