import com.ombrel.media.CustomSourcePlayerFactory;
import com.ombrel.media.DataSinkFactory;
import com.ombrel.media.core.MediaInputDeviceControl;
import com.ombrel.media.core.MediaProfile;
import com.ombrel.media.core.MediaStream;
import com.ombrel.media.core.MediaStreamControl;
import com.ombrel.media.core.MediaStreamType;
import com.ombrel.media.core.MediaType;
import javax.microedition.midlet.MIDlet;

/** What the handset answers about streamed and device sources, media types and profiles. */
public class SourcesMidlet extends MIDlet {
    protected void startApp() {
        int[] media = {1, 128, 131, 456, 356, 0x1000006E, 0x80, 7};
        StringBuffer profiles = new StringBuffer("profiles");
        for (int i = 0; i < media.length; i++) {
            profiles.append(" " + MediaProfile.nativeGetSupportedProfiles(media[i]));
        }
        System.out.println(profiles.toString());
        System.out.println("factories " + CustomSourcePlayerFactory.nativeGetCount() + " ["
                + CustomSourcePlayerFactory.nativeGetScheme(0) + "][" + CustomSourcePlayerFactory.nativeGetCreator() + "] "
                + DataSinkFactory.nativeGetCount() + " [" + DataSinkFactory.nativeGetScheme(0) + "]["
                + DataSinkFactory.nativeGetCreator() + "]");
        System.out.println("stream types " + MediaStreamType.nativeGetCount() + " " + MediaStreamType.nativeGetControl(0)
                + " " + MediaStreamType.nativeGetProtocolName(0));
        int smaf = MediaType.forId(0x80).getHandler();
        System.out.println("smaf streams " + MediaStreamControl.nativeCanStream(smaf) + " "
                + MediaStreamControl.nativeSet(smaf, 1, 1, 0) + " " + MediaStream.nativeCheckOpen(smaf, 1, 1) + " "
                + MediaStream.nativeCheckClose(smaf, 1));
        System.out.println("no stream control " + MediaStream.nativeCreate(0, "http://x/") + " "
                + MediaStream.nativeConnect(0, 1) + " " + MediaStream.nativeGetPermission(0, 1) + " "
                + MediaStream.nativeGetMIMEType(0, 1) + " " + MediaStream.nativeDestroy(0, 1));
        try {
            new MediaStream(0, "http://x/", 0x80);
            System.out.println("stream made");
        } catch (Exception e) {
            System.out.println("stream refused: " + e.getMessage());
        }
        int camera = MediaType.forId(0x10000064) == null ? 0 : MediaType.forId(0x10000064).getHandler();
        System.out.println("input device on an unknown player " + MediaInputDeviceControl.nativeSet(camera, 12345));
        System.out.println("sources done");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
