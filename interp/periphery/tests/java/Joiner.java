import com.ombrel.micro.thread.NativeThreadJoinnerEventThread;

public class Joiner {
    public static void main(String[] args) {
        NativeThreadJoinnerEventThread first = new NativeThreadJoinnerEventThread();
        NativeThreadJoinnerEventThread second = new NativeThreadJoinnerEventThread();
        System.out.println("handles " + (first.getEventHandle() > 0) + " "
                + (second.getEventHandle() != first.getEventHandle()));
    }
}
