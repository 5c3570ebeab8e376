package com.ombrel.graphics.j3d;

/** A directional light and an ambient light; intensities have 4096 = full. */
public class Light {
    Vector3D dir;
    int dirIntensity;
    int ambIntensity;

    public Light() {
        this(new Vector3D(0, 0, 4096), 4096, 0);
    }

    public Light(Vector3D dir, int dirIntensity, int ambIntensity) {
        if (dir == null) {
            throw new NullPointerException();
        }
        this.dir = dir;
        this.dirIntensity = dirIntensity;
        this.ambIntensity = ambIntensity;
    }

    public Vector3D getDirection() {
        return dir;
    }

    public void setDirection(Vector3D dir) {
        if (dir == null) {
            throw new NullPointerException();
        }
        this.dir = dir;
    }

    public int getDirIntensity() {
        return dirIntensity;
    }

    public void setDirIntensity(int intensity) {
        dirIntensity = intensity;
    }

    public int getAmbIntensity() {
        return ambIntensity;
    }

    public void setAmbIntensity(int intensity) {
        ambIntensity = intensity;
    }
}
