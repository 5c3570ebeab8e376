package javax.microedition.m3g;

/** A node that shows a cropped image, screen-aligned, at its position; scaled or unscaled. */
public class Sprite3D extends Node {
    public Sprite3D(boolean scaled, Image2D image, Appearance appearance) {
        if (image == null) {
            throw new NullPointerException();
        }
        attach(makeI(scaled, image, appearance));
    }

    Sprite3D(int peer) {
        super(peer);
    }

    public boolean isScaled() {
        return NTVisScaled();
    }

    public void setAppearance(Appearance appearance) {
        NTVsetAppearance(appearance);
    }

    public Appearance getAppearance() {
        return (Appearance) wrap(NTVgetAppearance());
    }

    public void setImage(Image2D image) {
        if (image == null) {
            throw new NullPointerException();
        }
        NTVsetImage(image);
    }

    public Image2D getImage() {
        return (Image2D) wrap(NTVgetImage());
    }

    public void setCrop(int cropX, int cropY, int width, int height) {
        int limit = Graphics3DLimits.MAX_SPRITE_CROP;
        if (width < -limit || width > limit || height < -limit || height > limit) {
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

    static native int makeI(boolean scaled, Image2D image, Appearance appearance);

    private native void closeI();

    private native void finalize();

    native boolean NTVisScaled();

    native void NTVsetAppearance(Appearance appearance);

    native int NTVgetAppearance();

    native void NTVsetImage(Image2D image);

    native int NTVgetImage();

    native void NTVsetCrop(int x, int y, int width, int height);

    native int NTVgetCropX();

    native int NTVgetCropY();

    native int NTVgetCropWidth();

    native int NTVgetCropHeight();
}
