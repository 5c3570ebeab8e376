import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * The handset's devices as an application sees them: the device system properties, a
 * vibration, a backlight flash and a platform request, each reported on the console.
 */
public class DeviceMidlet extends MIDlet implements Runnable {
    private static final String[] KEYS = {
        "nxcl.system.mannermode", "cvcl.system.silentmode", "nxcl.system.offlinemode",
        "nxcl.system.javasetting.volume", "cvcl.system.javasetting.volume", "nxcl.system.javasetting.vibration",
        "cvcl.system.javasetting.vibration", "nxcl.system.wakeupmode", "cvcl.system.wakeupmode",
        "quor.system.push_history", "quor.system.resumemode", "quor.network.configuration",
        "quor.supports.transmissionrate", "nxcl.supports.subdisplay", "nxcl.supports.subdisplay.dualdraw",
        "nxcl.supports.external_storage", "nxcl.supports.barcode", "nxcl.supports.irda", "quor.supports.irsimple",
        "quor.supports.maxobexsize", "nxcl.supports.remote_control", "nxcl.supports.voice_recognition",
        "nxcl.system.display.colordepth", "nxcl.supports.msensor", "nxcl.supports.tv", "nxcl.supports.tv_reserve",
        "nxcl.supports.karaoke", "nxcl.system.btvisibilitysetting", "nxcl.system.btjavasetting",
        "nxcl.system.btswitchsetting", "microedition.platform", "microedition.locale",
    };

    private Display display;

    protected void startApp() {
        display = Display.getDisplay(this);
        display.setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }
        });
        new Thread(this).start();
    }

    public void run() {
        for (int i = 0; i < KEYS.length; i++) {
            System.out.println(KEYS[i] + "=" + System.getProperty(KEYS[i]));
        }
        pause(1000);  // the canvas is shown: the display is in the foreground
        System.out.println("vibrate " + display.vibrate(1500));
        pause(2500);
        System.out.println("flash " + display.flashBacklight(3000));
        pause(3500);
        request("http://example.jp/index.html");
        request("ftp://example.jp/index.html");
        request("HTTP://example.jp/index.html");
        System.out.println("after request");
    }

    /** A MIDP application exits when the answer is true: it goes on here only after false. */
    private void request(String url) {
        try {
            System.out.println("request " + platformRequest(url));
        } catch (Exception e) {
            System.out.println("request failed " + e);
        }
    }

    private static void pause(int ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
