import com.ombrel.security.midp20.DeclaredPermissions;
import com.ombrel.util.SystemProperties;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;
import jp.co.dovra.cldc.extlib.ExtLibInitializer;
import jp.co.dovra.cldc.nxcl12.nxcl.ApplicationManagerImpl;
import jp.co.dovra.cldc.nxcl12.nxcl.Utility;

/**
 * Prints what the platform tells of itself and of this application, one "name=value"
 * line each, then "done"; the function-transition menu is asked for last.
 */
public class PlatformInfoMidlet extends MIDlet {
    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }
        });
        print("virtual", SystemProperties.nativeGetVirtualWidth() + "x" + SystemProperties.nativeGetVirtualHeight());
        print("full", SystemProperties.nativeGetFullScreenWidth() + "x" + SystemProperties.nativeGetFullScreenHeight());
        print("color", SystemProperties.nativeIsColor() + " " + SystemProperties.nativeNumColors());
        print("input", SystemProperties.hasRepeatEvents() + " " + SystemProperties.hasPointerEvents() + " "
                + SystemProperties.hasPointerMotionEvents() + " " + SystemProperties.nativeGetSoftkeyCount());
        print("vendor", SystemProperties.nativeGetVendorName() + " " + SystemProperties.nativeGetVendorVersion());
        print("types", SystemProperties.nativeGetProfileType() + " " + SystemProperties.nativeGetStartupType());
        print("profile", "[" + SystemProperties.nativeGetProfileVersion(0) + "][" + SystemProperties.nativeGetProfileVersion(8)
                + "][" + SystemProperties.nativeGetProfileVersion(9) + "][" + SystemProperties.nativeGetProfileVersion(-1) + "]");
        print("vm", SystemProperties.nativeGetVMVersion() + " " + SystemProperties.nativeGetVMInformation() + " "
                + SystemProperties.nativeGetVMDetail());
        String longValue = DeclaredPermissions.nativeGetAppProperty("X-Long");
        print("long", longValue == null ? "null" : longValue.length() + " " + longValue.substring(longValue.length() - 4));
        print("permissions", DeclaredPermissions.nativeGetAppProperty("MIDlet-Permissions"));
        print("absent", String.valueOf(DeclaredPermissions.nativeGetAppProperty("X-Absent")));
        try {
            DeclaredPermissions.nativeGetAppProperty(null);
            print("nullName", "answered");
        } catch (NullPointerException e) {
            print("nullName", "NullPointerException");
        }
        print("trusted", String.valueOf(DeclaredPermissions.nativeIsTrusted()));
        print("features", Utility.nativeGetOpglSupport() + " " + Utility.nativeGetDrsSupport());
        print("verify", Utility.nativeVerifyText("me@example.com", 1) + " " + Utility.nativeVerifyText("me\n", 1) + " "
                + Utility.nativeVerifyText("+81(3)1234-5678", 3) + " " + Utility.nativeVerifyText("123", 2) + " "
                + Utility.nativeVerifyText(null, 7));
        print("extlib", ExtLibInitializer.needToInitialize() + " " + ExtLibInitializer.getClassNames());
        print("menu5", String.valueOf(ApplicationManagerImpl.nativeSetMenu(5)));
        print("menu3", String.valueOf(ApplicationManagerImpl.nativeSetMenu(3)));
        System.out.println("done");
    }

    private static void print(String name, String value) {
        System.out.println(name + "=" + value);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
