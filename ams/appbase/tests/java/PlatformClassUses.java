import javax.microedition.io.Connection;

/**
 * What an application could do with the classes that only implement the platform, one
 * nested class each: grant itself permissions, answer or show the permission question,
 * open a connection past Connector's permission check, reach the Bluetooth stack or the
 * handset's internal media classes, leave the VM or stop it past the MIDlet's life cycle.
 * Beside them, classes of the maker's API families that applications may use.
 */
public class PlatformClassUses {
    public static class PermissionStates implements Runnable {
        public void run() {
            com.ombrel.security.DefaultPermission.nativeBeginModifyStates();
            com.ombrel.security.DefaultPermission.nativeSetState(0, 0x111);
            com.ombrel.security.DefaultPermission.nativeEndModifyStates();
        }
    }

    public static class PermissionQuestion implements Runnable {
        public void run() {
            com.ombrel.security.UserConfirmDialog.getDialog();
        }
    }

    public static class PermissionQuestionShown implements Runnable {
        public void run() {
            new com.ombrel.security.midp20.UserConfirmDialogImpl().alert("Network access", "Allowed.");
        }
    }

    public static class ConnectionFactory implements Runnable {
        public void run() {
            try {
                Connection c = com.ombrel.io.GenericConnection.protocolFor("socket").open("//127.0.0.1:9", 3, false);
                c.close();
            } catch (java.io.IOException e) {
                System.out.println(e.toString());
            }
        }
    }

    public static class ConnectionClass implements Runnable {
        public void run() {
            try {
                new com.ombrel.io.j2me.datagram.Protocol().open("//127.0.0.1:9", 3, false).close();
            } catch (java.io.IOException e) {
                System.out.println(e.toString());
            }
        }
    }

    public static class BluetoothStack implements Runnable {
        public void run() {
            System.out.println(com.tallowby.vesperin.impl.LocalDeviceImpl.nativeGetFriendlyName());
        }
    }

    public static class HandsetMediaInternals implements Runnable {
        public void run() {
            System.out.println(com.ombrel.nxcl.media.MediaInfoManager.nativeGetMediaType(1));
        }
    }

    public static class VmExit implements Runnable {
        public void run() {
            com.ombrel.micro.lcdui.ScreenOption.nativeSystemExit();
        }
    }

    public static class ProcessEvents implements Runnable {
        public void run() {
            com.ombrel.micro.event.ProcessEventHandler.nativeExecuteVmStop(0);
        }
    }

    public static class OpenFamilies implements Runnable {
        public void run() {
            System.out.println("profiles " + com.ombrel.media.core.MediaProfile.nativeGetSupportedProfiles(1)
                    + " permissions " + (com.ombrel.security.PermissionFactory.nativeGetNumPermissions() > 0));
        }
    }
}
