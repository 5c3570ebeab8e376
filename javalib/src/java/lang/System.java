package java.lang;

import java.io.PrintStream;
import com.sun.cldc.io.ConsoleOutputStream;

public final class System {
    public static final PrintStream out = new PrintStream(new ConsoleOutputStream());
    public static final PrintStream err = out;

    private System() {
    }
}
