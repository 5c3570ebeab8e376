import javax.microedition.midlet.MIDlet;

/**
 * The system properties of the optional APIs (media, Bluetooth, messaging, 3D graphics,
 * location) as an application reads them before it uses the API, one line a property.
 */
public class ApiPropertiesMidlet extends MIDlet {
    private static final String[] KEYS = {
        "microedition.media.version", "supports.mixing", "supports.audio.capture", "supports.video.capture",
        "supports.recording", "video.encodings", "video.snapshot.encodings",
        "bluetooth.master.switch", "bluetooth.sd.attr.retrievable.max", "bluetooth.connected.devices.max",
        "bluetooth.l2cap.receiveMTU.max", "bluetooth.sd.trans.max", "bluetooth.connected.inquiry.scan",
        "bluetooth.connected.page.scan", "bluetooth.connected.inquiry", "bluetooth.connected.page",
        "wireless.messaging.sms.smsc", "microedition.m3g.version", "microedition.location.version",
    };

    protected void startApp() {
        for (int i = 0; i < KEYS.length; i++) {
            System.out.println(KEYS[i] + "=" + System.getProperty(KEYS[i]));
        }
        System.out.println("properties read");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
