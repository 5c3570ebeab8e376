package com.ombrel.wex;

/** A framed, scrolling list with one focused item that the up and down keys move. */
public abstract class WexListBox extends WexList {
    public native void setFocusedIndex(int index);

    public native int getFocusedIndex();
}
