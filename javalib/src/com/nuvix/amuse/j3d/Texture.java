package com.nuvix.amuse.j3d;

import java.io.IOException;

/** The older texture class: made from bytes it is always a model texture. */
public class Texture extends com.ombrel.graphics.j3d.Texture {
    public Texture(byte[] data, boolean isForModel) {
        super(data, isForModel);
    }

    public Texture(String name, boolean isForModel) throws IOException {
        super(name, isForModel);
    }
}
