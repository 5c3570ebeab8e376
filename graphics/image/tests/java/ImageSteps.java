import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;

import javax.microedition.lcdui.Image;

/**
 * Makes images the ways an application does (resources, bytes, streams, ARGB arrays,
 * regions, mutable images) and prints their sizes and pixels, then the exceptions that
 * bad requests raise, and finally makes far more image memory than the platform holds.
 */
public class ImageSteps {
    static void print(String name, Image image) {
        StringBuffer line = new StringBuffer(name);
        line.append(' ').append(image.getWidth()).append('x').append(image.getHeight());
        line.append(image.isMutable() ? " mutable" : " immutable");
        System.out.println(line.toString());
    }

    static void printPixels(String name, Image image) {
        print(name, image);
        int w = image.getWidth();
        int h = image.getHeight();
        int[] argb = new int[w * h];
        image.getRGB(argb, 0, w, 0, 0, w, h);
        for (int y = 0; y < h; y++) {
            StringBuffer line = new StringBuffer();
            for (int x = 0; x < w; x++) {
                if (x > 0) {
                    line.append(' ');
                }
                line.append(Integer.toHexString(argb[y * w + x]));
            }
            System.out.println(line.toString());
        }
    }

    static byte[] resource(String name) throws IOException {
        InputStream in = ImageSteps.class.getResourceAsStream(name);
        byte[] buffer = new byte[65536];
        int n = 0;
        for (int r; (r = in.read(buffer, n, buffer.length - n)) > 0;) {
            n += r;
        }
        byte[] bytes = new byte[n];
        System.arraycopy(buffer, 0, bytes, 0, n);
        return bytes;
    }

    interface Step {
        void run() throws Exception;
    }

    static void expect(String name, Step step) {
        try {
            step.run();
            System.out.println(name + ": nothing thrown");
        } catch (Exception e) {
            System.out.println(name + ": " + e.getClass().getName());
        } catch (Error e) {
            System.out.println(name + ": " + e.getClass().getName());
        }
    }

    public static void main(String[] args) throws Exception {
        final Image png = Image.createImage("/rgba.png");
        printPixels("resource png", png);
        printPixels("resource jpeg", Image.createImage("/photo.jpg"));

        byte[] bytes = resource("/rgba.png");
        byte[] padded = new byte[bytes.length + 7];
        System.arraycopy(bytes, 0, padded, 3, bytes.length);
        printPixels("bytes at offset 3", Image.createImage(padded, 3, bytes.length));
        printPixels("stream", Image.createImage(new ByteArrayInputStream(bytes)));

        int[] argb = {0x00112233, 0x80445566, 0xff778899, 0x12abcdef, 0x7f000000, 0xffffffff};
        printPixels("rgb alpha", Image.createRGBImage(argb, 3, 2, true));
        printPixels("rgb opaque", Image.createRGBImage(argb, 3, 2, false));
        printPixels("region turned 5", Image.createImage(png, 1, 0, 3, 2, 5));
        System.out.println("same immutable: " + (Image.createImage(png) == png));

        Image mutable = Image.createImage(4, 3);
        print("mutable", mutable);
        System.out.println("graphics: " + (mutable.getGraphics() != null));
        print("snapshot", Image.createImage(mutable));

        int[] wide = new int[4 * 2];
        for (int i = 0; i < wide.length; i++) {
            wide[i] = 0x5a5a5a5a;
        }
        png.getRGB(wide, 4, -4, 0, 0, 2, 2);
        StringBuffer line = new StringBuffer("negative scan");
        for (int i = 0; i < wide.length; i++) {
            line.append(' ').append(Integer.toHexString(wide[i]));
        }
        System.out.println(line.toString());

        expect("missing resource", new Step() {
            public void run() throws Exception {
                Image.createImage("/missing.png");
            }
        });
        expect("garbage bytes", new Step() {
            public void run() throws Exception {
                Image.createImage(new byte[] {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 9);
            }
        });
        expect("empty stream", new Step() {
            public void run() throws Exception {
                Image.createImage(new ByteArrayInputStream(new byte[0]));
            }
        });
        expect("bytes past the end", new Step() {
            public void run() throws Exception {
                Image.createImage(new byte[4], 2, 3);
            }
        });
        expect("null name", new Step() {
            public void run() throws Exception {
                Image.createImage((String) null);
            }
        });
        expect("region outside", new Step() {
            public void run() throws Exception {
                Image.createImage(png, 3, 0, 3, 1, 0);
            }
        });
        expect("bad transform", new Step() {
            public void run() throws Exception {
                Image.createImage(png, 0, 0, 1, 1, 8);
            }
        });
        expect("rgb short array", new Step() {
            public void run() throws Exception {
                Image.createRGBImage(new int[5], 3, 2, true);
            }
        });
        expect("rgb zero width", new Step() {
            public void run() throws Exception {
                Image.createRGBImage(new int[5], 0, 2, true);
            }
        });
        expect("getRGB outside", new Step() {
            public void run() throws Exception {
                png.getRGB(new int[100], 0, 10, 1, 1, 5, 1);
            }
        });
        expect("getRGB short scan", new Step() {
            public void run() throws Exception {
                png.getRGB(new int[100], 0, 2, 0, 0, 3, 1);
            }
        });
        expect("getRGB past the array", new Step() {
            public void run() throws Exception {
                png.getRGB(new int[5], 0, 5, 0, 0, 5, 2);
            }
        });
        expect("immutable graphics", new Step() {
            public void run() throws Exception {
                png.getGraphics();
            }
        });
        expect("mutable zero size", new Step() {
            public void run() throws Exception {
                Image.createImage(0, 5);
            }
        });
        expect("mutable 40000 wide", new Step() {
            public void run() throws Exception {
                Image.createImage(40000, 1);
            }
        });
        expect("rgb 40000 high", new Step() {
            public void run() throws Exception {
                Image.createRGBImage(new int[40000], 1, 40000, false);
            }
        });

        // 3,000 images of 100 × 100 ARGB pixels: 120 MB, twice what the platform holds.
        int[] block = new int[100 * 100];
        for (int i = 0; i < 3000; i++) {
            Image.createRGBImage(block, 100, 100, true);
        }
        System.out.println("many images made");
    }
}
