/**
 * The permission question's view of the application's life cycle, for AppStateMidlet:
 * which of the MIDlet's life-cycle calls the calling thread is in (2 startApp, 3 pauseApp,
 * 4 destroyApp, 0 none).
 */
public abstract class AppStateProbe extends com.ombrel.security.UserConfirmDialog {
    public static int state() {
        return nativeIsAppStateCallback();
    }
}
