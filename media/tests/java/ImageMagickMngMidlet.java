/** MngMidlet over imagemagick.mng, which ImageMagick wrote: red, lime and blue, 200 ms a frame. */
public class ImageMagickMngMidlet extends MngMidlet {
    public ImageMagickMngMidlet() {
        super("/imagemagick.mng", 2);
    }
}
