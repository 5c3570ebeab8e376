package com.ombrel.wex;

/**
 * The list model of the toolkit's list widgets: items with a text, a font, an image and
 * a selected flag, single or multiple selection, a wrap policy and a title. The
 * widgets built on it (WexListBox and its subclasses) create the engine component.
 */
public abstract class WexList extends WexComponent {
    public static final int WRAP_DEFAULT = nativeGetWrapDefault();
    public static final int WRAP_ON = nativeGetWrapOn();
    public static final int WRAP_OFF = nativeGetWrapOff();
    /** The event of a changed selection: (index, new flag, old flag). */
    public static final int SELECTION_CHANGED = nativeGetSelectionChanged();

    public native void insertItem(int index);

    public native void removeItem(int index);

    public native int getSize();

    public native void setText(int index, String text);

    public native void setFont(int index, int font);

    public native void setImage(int index, int image);

    public native void setOffScreen(int index, int image);

    public native void setSelected(int index, boolean selected);

    public native boolean isSelected(int index);

    public native int getSelectedIndex();

    public native void setWrapPolicy(int policy);

    public native int getWrapPolicy();

    public native void setTitle(String title);

    public static native int getPrefImageWidth();

    public static native int getPrefImageHeight();

    private static native int nativeGetWrapDefault();

    private static native int nativeGetWrapOn();

    private static native int nativeGetWrapOff();

    private static native int nativeGetSelectionChanged();
}
