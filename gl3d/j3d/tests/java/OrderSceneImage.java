import javax.microedition.lcdui.Image;

/**
 * TextureOrderMidlet's scene drawn into a mutable image of the size the arguments give
 * (vmrun's images hold 32-bit pixels), then printed: "image W H", one line of hexadecimal
 * 0xRRGGBB values a row, and "done".
 */
public class OrderSceneImage {
    public static void main(String[] args) throws Exception {
        int width = Integer.parseInt(args[0]), height = Integer.parseInt(args[1]);
        OrderScene scene = new OrderScene();
        scene.load();
        scene.drawImage();
        Image image = Image.createImage(width, height);
        scene.paint(image.getGraphics(), width, height);
        int[] row = new int[width];
        System.out.println("image " + width + " " + height);
        StringBuffer line = new StringBuffer(width * 7);
        for (int y = 0; y < height; y++) {
            image.getRGB(row, 0, width, 0, y, width, 1);
            line.setLength(0);
            for (int x = 0; x < width; x++) {
                String hex = Integer.toHexString(row[x] & 0xFFFFFF);
                for (int pad = hex.length(); pad < 6; pad++) {
                    line.append('0');
                }
                line.append(hex).append(x + 1 < width ? " " : "");
            }
            System.out.println(line.toString());
        }
        System.out.println("done");
    }
}
