package com.nuvix.ui;

import jp.co.dovra.cldc.nxcl12.ui.FEPBase;

/** The earliest class library's front-end-processor control: text entry in the input-method window. */
public class FEPControl extends FEPBase {
    protected FEPControl() {
    }

    /** Tells the display that the control is shown. */
    protected static native void nativeNotifyShow();

    /** Asks for a repaint of the whole screen. */
    protected static native void nativeNotifyRepaint();
}
