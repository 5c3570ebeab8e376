package com.ombrel.graphics.j3d;

/** How figures and primitives are shaded: light, normal or toon shading, semi-transparency, sphere map. */
public class Effect3D {
    public static final int NORMAL_SHADING = 0;
    public static final int TOON_SHADING = 1;

    Light light;
    int shading;
    boolean semiTransparent;
    Texture sphereMap;
    int threshold;
    int high;
    int low;

    public Effect3D() {
    }

    public Effect3D(Light light, int shading, boolean semiTransparent, Texture sphereMap) {
        setLight(light);
        setShading(shading);
        setSemiTransparent(semiTransparent);
        setSphereMap(sphereMap);
    }

    public Light getLight() {
        return light;
    }

    public void setLight(Light light) {
        this.light = light;
    }

    public int getShading() {
        return shading;
    }

    public void setShading(int shading) {
        if (shading != NORMAL_SHADING && shading != TOON_SHADING) {
            throw new IllegalArgumentException();
        }
        this.shading = shading;
    }

    public void setToonParams(int threshold, int high, int low) {
        this.threshold = threshold;
        this.high = high;
        this.low = low;
    }

    public boolean isSemiTransparent() {
        return semiTransparent;
    }

    public void setSemiTransparent(boolean semiTransparent) {
        this.semiTransparent = semiTransparent;
    }

    public Texture getSphereMap() {
        return sphereMap;
    }

    public void setSphereMap(Texture sphereMap) {
        if (sphereMap != null && sphereMap.isForModel) {
            throw new IllegalArgumentException();
        }
        this.sphereMap = sphereMap;
    }
}
