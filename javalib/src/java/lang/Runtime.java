package java.lang;

public class Runtime {
    private static final Runtime currentRuntime = new Runtime();

    private Runtime() {
    }

    public static Runtime getRuntime() {
        return currentRuntime;
    }

    public void exit(int status) {
        exitInternal(status);
    }

    private native void exitInternal(int status);

    public native long freeMemory();

    public native long totalMemory();

    public native void gc();
}
