import jp.co.dovra.cldc.cvcl20.PlatformEventThread;

/** The second class library's telephony queries, as its own classes make them. */
public class CvclSteps {
    public static void main(String[] args) {
        PlatformEventThread.ensureStarted();
        System.out.println("calling " + PlatformEventThread.nativeGetCallingInfo(0) + " "
                           + PlatformEventThread.nativeGetCallingName() + " " + PlatformEventThread.nativeGetCallingNumber());
        System.out.println("received " + PlatformEventThread.nativeGetReceivedInfo(2) + " "
                           + PlatformEventThread.nativeGetReceivedName() + " " + PlatformEventThread.nativeGetReceivedAddr()
                           + " " + PlatformEventThread.nativeGetReceivedDetail());
        System.out.println("alarm " + PlatformEventThread.nativeGetAlarmInfo(0) + " "
                           + PlatformEventThread.nativeGetAlarmComment());
        // The event thread would keep the run alive.
        System.exit(0);
    }
}
