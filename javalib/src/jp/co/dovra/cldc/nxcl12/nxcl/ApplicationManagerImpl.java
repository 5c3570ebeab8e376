package jp.co.dovra.cldc.nxcl12.nxcl;

/** The handset's application manager as NXCL applications reach it. */
public final class ApplicationManagerImpl {
    private ApplicationManagerImpl() {
    }

    /**
     * Asks the handset to move to one of its own menus (1 function menu, 2 web-service
     * menu, 3 mail menu, 4 web screen); true when the handset showed the notice.
     */
    public static native boolean nativeSetMenu(int menu);
}
