import javax.microedition.io.Connection;

/**
 * What an application could do with the classes that only implement the platform, one
 * nested class each: grant itself permissions, answer or show the permission question,
 * open a connection past Connector's permission check, reach the Bluetooth stack or the
 * handset's internal media classes, leave the VM or stop it past the MIDlet's life cycle.
 * Beside them, classes of the maker's API families that applications may use. The
 * protocol subclasses reach for an internal class only as their superclass: the build
 * edits their constructors to call Object's constructor (skip_super_constructor.py).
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

    public static class MessagingOpen implements Runnable {
        public void run() {
            try {
                com.ombrel.wireless.messaging.MessageConnectionImpl.open("sms://+8100").close();
            } catch (java.io.IOException e) {
                System.out.println(e.toString());
            }
        }
    }

    public static class TestKitSocket implements Runnable {
        public void run() {
            try {
                new com.ombrel.tck.socket2http.Protocol().open("//127.0.0.1:9", 3, false).close();
            } catch (java.io.IOException e) {
                System.out.println(e.toString());
            }
        }
    }

    public static class FactoryTest implements Runnable {
        public void run() {
            Object o = this;
            System.out.println("factory " + (o instanceof com.ombrel.io.ConnectionImplFactory));
        }
    }

    public static class InternalArray implements Runnable {
        public void run() {
            Object[] states = new com.ombrel.security.DefaultPermission[1];
            System.out.println("array " + states.length);
        }
    }

    public static class InternalArrayClass implements Runnable {
        public void run() {
            Object[][] states = new com.ombrel.security.DefaultPermission[1][1];
            System.out.println("arrays " + states.length);
        }
    }

    public static class ArrayByName implements Runnable {
        public void run() {
            try {
                Class.forName("[Lcom.ombrel.security.DefaultPermission;");
                System.out.println("array class found");
            } catch (ClassNotFoundException e) {
                System.out.println("array class hidden");
            }
        }
    }

    public static class SocketSubclass extends com.ombrel.io.j2me.socket.Protocol implements Runnable {
        public SocketSubclass() {
            new Object();
        }

        public void run() {
            opens(this);
        }
    }

    public static class HttpSubclass extends com.ombrel.io.j2me.http.Protocol implements Runnable {
        public HttpSubclass() {
            new Object();
        }

        public void run() {
            opens(this);
        }
    }

    public static class DatagramSubclass extends com.ombrel.io.j2me.datagram.Protocol implements Runnable {
        public DatagramSubclass() {
            new Object();
        }

        public void run() {
            opens(this);
        }
    }

    /** Paints over the permission question, if it could let go of the display. */
    public static class ScreenOccupier implements Runnable {
        public void run() {
            com.ombrel.micro.lcdui.UiStatuses.occupyScreenObject = null;
        }
    }

    /** The application's own class in a package of the handset's library. */
    public static class SplitPackage implements Runnable {
        public void run() {
            com.nuvix.ui.Planted.main(null);
        }
    }

    /** The subclass opens through the protocol it extends, past Connector's check. */
    static void opens(Object protocol) {
        try {
            System.out.println("opened " + protocol.getClass().getName().length());
        } catch (Throwable t) {
            System.out.println(t.toString());
        }
    }
}
