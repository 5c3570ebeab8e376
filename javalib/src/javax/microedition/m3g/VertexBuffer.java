package javax.microedition.m3g;

/** The vertex arrays of a mesh: positions, normals, colours and texture coordinates. */
public class VertexBuffer extends Object3D {
    public VertexBuffer() {
        attach(makeI());
    }

    VertexBuffer(int peer) {
        super(peer);
    }

    public int getVertexCount() {
        return NTVgetVertexCount();
    }

    /** Arrays of one buffer share their vertex count. */
    private void checkCount(VertexArray array, VertexArray replaced) {
        int count = getVertexCount();
        if (array != null && count != 0 && array.getVertexCount() != count && !onlyArray(replaced)) {
            throw new IllegalArgumentException();
        }
    }

    /** Whether the array being replaced is the only one set, so any count fits. */
    private boolean onlyArray(VertexArray replaced) {
        if (replaced == null) {
            return false;
        }
        int set = 0;
        if (getPositions(null) != null) {
            set++;
        }
        if (getNormals() != null) {
            set++;
        }
        if (getColors() != null) {
            set++;
        }
        for (int i = 0; i < Graphics3DLimits.TEXTURE_UNITS; i++) {
            if (getTexCoords(i, null) != null) {
                set++;
            }
        }
        return set == 1;
    }

    public void setPositions(VertexArray positions, float scale, float[] bias) {
        if (positions != null) {
            if (positions.getComponentCount() != 3 || (bias != null && bias.length < 3)) {
                throw new IllegalArgumentException();
            }
            checkCount(positions, getPositions(null));
        }
        NTVsetPositions(positions, scale, bias);
    }

    public void setTexCoords(int index, VertexArray texCoords, float scale, float[] bias) {
        checkUnit(index);
        if (texCoords != null) {
            int components = texCoords.getComponentCount();
            if (components > 3 || (bias != null && bias.length < components)) {
                throw new IllegalArgumentException();
            }
            checkCount(texCoords, getTexCoords(index, null));
        }
        NTVsetTexCoords(index, texCoords, scale, bias);
    }

    public void setNormals(VertexArray normals) {
        if (normals != null) {
            if (normals.getComponentCount() != 3) {
                throw new IllegalArgumentException();
            }
            checkCount(normals, getNormals());
        }
        NTVsetNormals(normals);
    }

    public void setColors(VertexArray colors) {
        if (colors != null) {
            if (colors.getComponentCount() < 3 || colors.getComponentType() != 1) {
                throw new IllegalArgumentException();
            }
            checkCount(colors, getColors());
        }
        NTVsetColors(colors);
    }

    public VertexArray getPositions(float[] scaleBias) {
        if (scaleBias != null && scaleBias.length < 4) {
            throw new IllegalArgumentException();
        }
        return (VertexArray) wrap(NTVgetPositions(scaleBias));
    }

    public VertexArray getTexCoords(int index, float[] scaleBias) {
        checkUnit(index);
        int peer = NTVgetTexCoords(index, null);
        if (peer != 0 && scaleBias != null) {
            if (scaleBias.length < ((VertexArray) wrap(peer)).getComponentCount() + 1) {
                throw new IllegalArgumentException();
            }
            NTVgetTexCoords(index, scaleBias);
        }
        return (VertexArray) wrap(peer);
    }

    public VertexArray getNormals() {
        return (VertexArray) wrap(NTVgetNormals());
    }

    public VertexArray getColors() {
        return (VertexArray) wrap(NTVgetColors());
    }

    public void setDefaultColor(int argb) {
        NTVsetDefaultColor(argb);
    }

    public int getDefaultColor() {
        return NTVgetDefaultColor();
    }

    private static void checkUnit(int index) {
        if (index < 0 || index >= Graphics3DLimits.TEXTURE_UNITS) {
            throw new IndexOutOfBoundsException();
        }
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native int NTVgetVertexCount();

    native void NTVsetPositions(VertexArray positions, float scale, float[] bias);

    native void NTVsetTexCoords(int unit, VertexArray texCoords, float scale, float[] bias);

    native void NTVsetNormals(VertexArray normals);

    native void NTVsetColors(VertexArray colors);

    native int NTVgetPositions(float[] scaleBias);

    native int NTVgetTexCoords(int unit, float[] scaleBias);

    native int NTVgetNormals();

    native int NTVgetColors();

    native void NTVsetDefaultColor(int argb);

    native int NTVgetDefaultColor();
}
