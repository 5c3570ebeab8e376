package com.ombrel.security.midp20;

import com.ombrel.micro.lcdui.UiStatuses;
import com.ombrel.security.DefaultPermission;
import com.ombrel.security.UserConfirmDialog;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexConfirm;

/**
 * The MIDP 2.0 permission question: a full-screen confirmation dialog with the answers
 * the permission's interaction modes allow, the current mode's answer preselected. Up
 * and down move among the answers, select answers with the focused one, the OK soft key
 * with the selected one. The
 * asking thread reads the dialog's own queues until the answer comes.
 */
public final class UserConfirmDialogImpl extends UserConfirmDialog {
    private static final int EVENT_KEY = 0;
    private static final int EVENT_POINTER = 1;
    private static final int EVENT_GUI = 2;
    private static final int GUI_REPAINT = 0x10000;
    private static final int GUI_REPAINT_SCREEN = 0x10002;
    private static final int MARGIN = 4;
    private static final Object LOCK = new Object();

    private int queue;

    public int ask(int permission, String title, String question, int modes, int initialMode) {
        return show(WexConfirm.DIALOG_TYPE_NORMAL, permission, title, question, modes, initialMode, null, null);
    }

    public void alert(String title, String message) {
        show(WexConfirm.DIALOG_TYPE_ALERT, -1, title, message, 0, 0, null, null);
    }

    public int choose(String title, String message, String first, String second) {
        return show(WexConfirm.DIALOG_TYPE_EXCLUSIVE, -1, title, message, 0, 0, first, second);
    }

    /** Puts one dialog on the screen, owns the input until it is answered, and gives the answer. */
    private int show(int type, int permission, String title, String question, int modes, int initialMode,
            String first, String second) {
        synchronized (LOCK) {
            Object occupier = UiStatuses.occupyScreenObject;
            boolean fullScreen = false;
            WexConfirm dialog = null;
            boolean owned = false;
            // Everything from the first change of the screen on lies in the try: a failure
            // on the way (no memory for the dialog) must still give the screen, its
            // videos and its full-screen mode back.
            try {
                // The question owns the display until it is answered: the application's own
                // paints (from any of its threads) stay off the LCD meanwhile.
                UiStatuses.occupyScreenObject = this;
                // No video of the application's screen draws over the question.
                UiStatuses.cover();
                // The question shows its soft-key labels: a full-screen application gives
                // the bar back while it is asked.
                fullScreen = nativeGetFullScreenMode();
                if (fullScreen) {
                    nativeSetFullScreenMode(false);
                }
                WexComponent.nativeUIGraphicsInit();
                if (queue == 0) {
                    queue = nativeInitEventQueue();
                }
                dialog = new WexConfirm();
                prepare(dialog, permission, title, question, modes, initialMode);
                if (type != WexConfirm.DIALOG_TYPE_NORMAL) {
                    dialog.setDialogType(type);
                    if (type == WexConfirm.DIALOG_TYPE_EXCLUSIVE) {
                        dialog.setTextExclusiveChoices(first, second);
                    }
                }
                obtainEventQueue();
                owned = true;
                int graphics = WexComponent.getGraphics();
                dialog.show(graphics);
                dialog.setState(WexComponent.ACTIVE);
                WexConfirm.paintToRealScreen(graphics, dialog.getHandle());
                return waitForAnswer(dialog);
            } finally {
                if (owned) {
                    releaseEventQueue();
                }
                if (dialog != null) {
                    dialog.hide();
                    dialog.dispose();
                }
                if (fullScreen) {
                    nativeSetFullScreenMode(true);
                    WexComponent.nativeUIGraphicsInit();
                }
                UiStatuses.occupyScreenObject = occupier;
                UiStatuses.uncover();
                // The application's own frame and soft keys come back.
                nativePostRepaint();
            }
        }
    }

    private static void prepare(WexConfirm dialog, int permission, String title, String question, int modes,
            int initialMode) {
        // Full screen first: later changes lay the dialog out again at its current size.
        dialog.setLocation(0, 0);
        dialog.setSize(dialog.getPreferredWidth(), dialog.getPreferredHeight());
        WexConfirm.setClientInsets(MARGIN, MARGIN, MARGIN, MARGIN);
        dialog.setPermissionIndex(permission);
        dialog.setDialogType(WexConfirm.DIALOG_TYPE_NORMAL);
        dialog.setTitle(title);
        dialog.setMessage(question);
        dialog.setTextOk("OK");
        dialog.setTextCancel("Cancel");
        dialog.setOkKeyPos(nativeGetOkKeyIndex());
        dialog.setCancelKeyPos(nativeGetCancelKeyIndex());
        dialog.setForegroundColor(0xFF000000);
        dialog.setBackgroundColor(0xFFFFFFFF);
        dialog.setInteractionModes(modes);
        dialog.setInitialInteractionMode(initialMode);
    }

    private int waitForAnswer(WexConfirm dialog) {
        int[] event = new int[16];
        int graphics = WexComponent.getGraphics();
        for (;;) {
            nativeWaitEvent(queue);
            int length = nativeGetNextEvent(queue, event);
            if (length <= 0) {
                continue;
            }
            if (event[0] == EVENT_KEY) {
                dialog.processKeyEvent(event[1], event[2], (char) event[3]);
            } else if (event[0] == EVENT_POINTER) {
                dialog.processPointerEvent(event[1], 0, event[3], event[4]);
            } else if (event[0] == EVENT_GUI && length >= 10) {
                int id = event[3];
                notifyGUIEventDone(event[1], 0, event[2], event[4], event[5], event[6], event[7], id, event[9]);
                if (id == GUI_REPAINT || id == GUI_REPAINT_SCREEN) {
                    WexConfirm.paintToRealScreen(graphics, dialog.getHandle());
                } else if (id == WexConfirm.RESPONSE && event[1] == dialog.getHandle()) {
                    int mode = event[5] == 0 ? DefaultPermission.ONESHOT : event[5];
                    return mode | (event[4] == 1 ? GRANTED : REFUSED);
                } else if (id == WexConfirm.CHOICE && event[1] == dialog.getHandle()) {
                    return event[4];
                } else if (id == WexConfirm.CANCEL_RESPONSE && event[1] == dialog.getHandle()) {
                    return -1;
                }
            }
        }
    }

    private static native void nativeSystemExit();

    private static native int nativeGetOkKeyIndex();

    private static native int nativeGetCancelKeyIndex();

    private static native int[] nativeGetCommandTypePriority();

    private static native void notifyGUIEventDone(int handle, int unused, int type, int p1, int p2, int p3, int p4,
            int eventId, int response);

    private static native void nativeStartDraw();

    private static native void nativeEndDraw();

    private static native void nativePostRepaint();

    private static native void nativePostShowNotify();

    private static native void nativePostHideNotify();

    private static native void nativeClearScreen(int graphics, int x, int y, int width, int height);

    private static native boolean nativeIsTrusted();

    private static native boolean nativeSetFullScreenMode(boolean fullScreen);

    private static native boolean nativeGetFullScreenMode();

    private static native boolean nativeCheckPaintMethod();

    private static native int nativeInitEventQueue();

    private static native boolean nativeWaitEvent(int queue);

    private static native int nativeGetNextEvent(int queue, int[] event);
}
