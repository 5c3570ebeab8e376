import com.nuvix.util.ImageEncoder;
import com.nuvix.util.JPEGImageEncoder;
import com.nuvix.util.PNGImageEncoder;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/** The image encoder classes from Java: each step prints what an application would see. */
public class EncoderSteps {
    public static void main(String[] args) {
        System.out.println("png " + ImageEncoder.isSupported(ImageEncoder.FORMAT_PNG) + " jpeg "
                + ImageEncoder.isSupported(ImageEncoder.FORMAT_JPEG) + " other " + ImageEncoder.isSupported(7));
        try {
            new PNGImageEncoder();
            System.out.println("png encoder made");
        } catch (NullPointerException e) {
            System.out.println("png encoder: NullPointerException");
        }

        Image image = Image.createImage(16, 8);
        Graphics g = image.getGraphics();
        g.setColor(0xff0000);
        g.fillRect(0, 0, 8, 8);
        g.setColor(0x0000ff);
        g.fillRect(8, 0, 8, 8);

        JPEGImageEncoder encoder = new JPEGImageEncoder();
        byte[] whole = encoder.encode(image, 0, 0, 16, 8);
        print("whole", whole);
        print("right half", encoder.encode(image, 8, 0, 8, 8));
        encoder.setQuality(3);
        byte[] high = encoder.encode(image, 0, 0, 16, 8);
        System.out.println("high quality larger " + (high.length > whole.length));
        Image decoded = Image.createImage(whole, 0, whole.length);
        System.out.println("decoded " + decoded.getWidth() + "x" + decoded.getHeight());

        int[] bad = {5, -1};
        for (int i = 0; i < bad.length; i++) {
            try {
                encoder.setQuality(bad[i]);
                System.out.println("quality " + bad[i] + " taken");
            } catch (IllegalArgumentException e) {
                System.out.println("quality " + bad[i] + ": IllegalArgumentException");
            }
        }
        int[][] regions = {{0, 0, 17, 8}, {-1, 0, 4, 4}, {0, 0, 0, 8}, {12, 4, 8, 2}};
        for (int i = 0; i < regions.length; i++) {
            int[] r = regions[i];
            try {
                encoder.encode(image, r[0], r[1], r[2], r[3]);
                System.out.println("region " + i + " encoded");
            } catch (IllegalArgumentException e) {
                System.out.println("region " + i + ": IllegalArgumentException");
            }
        }
        try {
            encoder.encode(null, 0, 0, 1, 1);
        } catch (NullPointerException e) {
            System.out.println("null image: NullPointerException");
        }
        encoder.dispose();
        encoder.dispose();
        try {
            encoder.encode(image, 0, 0, 1, 1);
        } catch (IllegalStateException e) {
            System.out.println("after dispose: IllegalStateException");
        }
        System.out.println("done");
        System.exit(0);  // the joiner queue's reader thread would keep the VM running
    }

    private static void print(String label, byte[] bytes) {
        StringBuffer hex = new StringBuffer();
        for (int i = 0; i < bytes.length; i++) {
            int b = bytes[i] & 0xff;
            hex.append("0123456789abcdef".charAt(b >> 4)).append("0123456789abcdef".charAt(b & 15));
        }
        System.out.println(label + " " + hex);
    }
}
