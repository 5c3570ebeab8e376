public class NativeMissing {
    static native void nothing();

    public static void main(String[] args) {
        System.out.println("before");
        nothing();
    }
}
