package com.ombrel.graphics.j3d;

/** Where a figure goes: its view transform (or an array of them) and the projection. */
public class FigureLayout {
    AffineTrans trans;
    AffineTrans[] trans_array;
    int trans_array_index;
    boolean isTransArrayMode;
    boolean isPerspectiveMode;
    boolean isSizeMode;
    int x_scale = 4096;
    int y_scale = 4096;
    int cx;
    int cy;
    int perspective_zNear;
    int perspective_zFar;
    int perspective_angle;
    int perspective_width;
    int perspective_height;
    int parallel_width;
    int parallel_height;

    public FigureLayout() {
    }

    public FigureLayout(AffineTrans trans, int scaleX, int scaleY, int centerX, int centerY) {
        setAffineTrans(trans);
        setScale(scaleX, scaleY);
        setCenter(centerX, centerY);
    }

    public AffineTrans getAffineTrans() {
        return trans;
    }

    public void setAffineTrans(AffineTrans trans) {
        this.trans = trans;
        isTransArrayMode = false;
    }

    public void setAffineTrans(AffineTrans[] transforms) {
        if (transforms == null) {
            throw new NullPointerException();
        }
        trans_array = transforms;
        trans_array_index = 0;
        isTransArrayMode = true;
    }

    public void selectAffineTrans(int index) {
        if (trans_array == null || index < 0 || index >= trans_array.length) {
            throw new IllegalArgumentException();
        }
        trans_array_index = index;
    }

    public void setCenter(int cx, int cy) {
        this.cx = cx;
        this.cy = cy;
    }

    public int getCenterX() {
        return cx;
    }

    public int getCenterY() {
        return cy;
    }

    /** Parallel projection with a scale (4096 = 1). */
    public void setScale(int scaleX, int scaleY) {
        x_scale = scaleX;
        y_scale = scaleY;
        isPerspectiveMode = false;
        isSizeMode = false;
    }

    /** Parallel projection showing a width and height of the scene. */
    public void setParallelSize(int width, int height) {
        parallel_width = width;
        parallel_height = height;
        isPerspectiveMode = false;
        isSizeMode = true;
    }

    /** Perspective projection with a field of view (4096 = a full turn). */
    public void setPerspective(int zNear, int zFar, int angle) {
        perspective_zNear = zNear;
        perspective_zFar = zFar;
        perspective_angle = angle;
        isPerspectiveMode = true;
        isSizeMode = false;
    }

    /** Perspective projection showing a width and height at the near plane. */
    public void setPerspective(int zNear, int zFar, int width, int height) {
        perspective_zNear = zNear;
        perspective_zFar = zFar;
        perspective_width = width;
        perspective_height = height;
        isPerspectiveMode = true;
        isSizeMode = true;
    }
}
