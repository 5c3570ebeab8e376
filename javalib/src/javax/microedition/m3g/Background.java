package javax.microedition.m3g;

/** How the viewport is cleared: colour, depth and an optional image with its crop. */
public class Background extends Object3D {
    public static final int BORDER = 32;
    public static final int REPEAT = 33;

    public Background() {
        attach(makeI());
    }

    Background(int peer) {
        super(peer);
    }

    public void setColorClearEnable(boolean enable) {
        NTVsetColorClearEnable(enable);
    }

    public void setDepthClearEnable(boolean enable) {
        NTVsetDepthClearEnable(enable);
    }

    public boolean isColorClearEnabled() {
        return NTVisColorClearEnabled();
    }

    public boolean isDepthClearEnabled() {
        return NTVisDepthClearEnabled();
    }

    public void setColor(int argb) {
        NTVsetColor(argb);
    }

    public int getColor() {
        return NTVgetColor();
    }

    public void setImage(Image2D image) {
        if (image != null && image.getFormat() != Image2D.RGB && image.getFormat() != Image2D.RGBA) {
            throw new IllegalArgumentException();
        }
        NTVsetImage(image);
    }

    public Image2D getImage() {
        return (Image2D) wrap(NTVgetImage());
    }

    public void setImageMode(int modeX, int modeY) {
        if ((modeX != BORDER && modeX != REPEAT) || (modeY != BORDER && modeY != REPEAT)) {
            throw new IllegalArgumentException();
        }
        NTVsetImageMode(modeX, modeY);
    }

    public int getImageModeX() {
        return NTVgetImageModeX();
    }

    public int getImageModeY() {
        return NTVgetImageModeY();
    }

    public void setCrop(int cropX, int cropY, int width, int height) {
        if (width < 0 || height < 0 || width > Graphics3DLimits.MAX_VIEWPORT || height > Graphics3DLimits.MAX_VIEWPORT) {
            throw new IllegalArgumentException();
        }
        NTVsetCrop(cropX, cropY, width, height);
    }

    public int getCropX() {
        return NTVgetCropX();
    }

    public int getCropY() {
        return NTVgetCropY();
    }

    public int getCropWidth() {
        return NTVgetCropWidth();
    }

    public int getCropHeight() {
        return NTVgetCropHeight();
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetColorClearEnable(boolean enable);

    native boolean NTVisColorClearEnabled();

    native void NTVsetDepthClearEnable(boolean enable);

    native boolean NTVisDepthClearEnabled();

    native void NTVsetColor(int argb);

    native int NTVgetColor();

    native void NTVsetImage(Image2D image);

    native int NTVgetImage();

    native void NTVsetImageMode(int modeX, int modeY);

    native int NTVgetImageModeX();

    native int NTVgetImageModeY();

    native void NTVsetCrop(int x, int y, int width, int height);

    native int NTVgetCropX();

    native int NTVgetCropY();

    native int NTVgetCropWidth();

    native int NTVgetCropHeight();
}
