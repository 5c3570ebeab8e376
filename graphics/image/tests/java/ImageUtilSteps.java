import com.nuvix.util.ImageUtil;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/** The handset image utilities from Java: each step prints what a MIDlet would see. */
public class ImageUtilSteps {
    static final int[] ARGB = {0xff112233, 0xff445566, 0xff778899, 0xffabcdef, 0xff000000, 0xffffffff};

    public static void main(String[] args) {
        Image source = Image.createRGBImage(ARGB, 3, 2, false);
        Image painted = Image.createImage(4, 3);
        Graphics g = painted.getGraphics();
        g.setColor(0x00ff00);
        g.fillRect(0, 0, 4, 3);
        g.setColor(0x0000ff);
        g.fillRect(1, 1, 2, 1);

        effect("brightness", source, ImageUtil.adjustBrightness(source, 40));
        effect("reverse", source, ImageUtil.reverseColor(source));
        effect("monotone", source, ImageUtil.createMonotone(source, 3));
        effect("gray", source, ImageUtil.createGrayScale(source));
        effect("overwrap", source, ImageUtil.overwrapColor(source, 0x123456));
        Image copy = ImageUtil.adjustBrightness(painted, -10);
        effect("painted brightness", painted, copy);
        System.out.println("painted copy mutable: " + copy.isMutable());

        byte[] png = {(byte) 0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13};
        Image masked = ImageUtil.createMaskedImage(source, png);
        effect("masked", source, masked);
        System.out.println("masked mutable: " + masked.isMutable());
        effect("masked again", source, ImageUtil.createMaskedImage(source, png));

        byte[] seven = {(byte) 0x89, 'P', 'N', 'G', 13, 10, 26};
        thrown("seven-byte mask", source, seven);
        thrown("gif mask", source, new byte[] {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0});
        thrown("null image", null, png);
        thrown("null mask", source, null);
        try {
            ImageUtil.reverseColor(null);
            System.out.println("null source: no exception");
        } catch (RuntimeException e) {
            System.out.println("null source: " + e.getClass().getName());
        }
        effect("after failures", source, ImageUtil.createMaskedImage(source, png));
        // The joiner's reader thread runs on, as a MIDlet's event threads do.
        System.exit(0);
    }

    static void effect(String name, Image source, Image result) {
        int[] expected = pixels(source);
        int[] got = pixels(result);
        boolean same = expected.length == got.length;
        for (int i = 0; same && i < got.length; i++) {
            same = expected[i] == got[i];
        }
        StringBuffer row = new StringBuffer(name + " " + result.getWidth() + "x" + result.getHeight() + " same: " + same);
        if (result.getWidth() == 3) {
            for (int i = 0; i < got.length; i++) {
                row.append(' ').append(Integer.toHexString(got[i]));
            }
        }
        System.out.println(row.toString());
    }

    static int[] pixels(Image image) {
        int[] argb = new int[image.getWidth() * image.getHeight()];
        image.getRGB(argb, 0, image.getWidth(), 0, 0, image.getWidth(), image.getHeight());
        return argb;
    }

    static void thrown(String name, Image image, byte[] mask) {
        try {
            ImageUtil.createMaskedImage(image, mask);
            System.out.println(name + ": no exception");
        } catch (RuntimeException e) {
            System.out.println(name + ": " + e.getClass().getName());
        }
    }
}
