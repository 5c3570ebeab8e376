package com.ombrel.media;

import com.ombrel.media.core.MediaFrameController;
import com.ombrel.media.core.MediaSnapshotController;
import com.ombrel.media.core.MediaVideoController;
import com.ombrel.micro.lcdui.UiStatuses;
import java.util.Vector;
import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.Graphics;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.control.FramePositioningControl;
import javax.microedition.media.control.VideoControl;

/** The controls of the picture players (camera, still images, MNG, SMAF with pictures): video, frames and snapshots. */
final class PictureControls {
    private PictureControls() {
    }

    /** The player closed: its pictures are drawn no more, whatever screen comes and goes. */
    static void playerClosed(Object[] controls) {
        for (int i = 0; controls != null && i < controls.length; ++i) {
            if (controls[i] instanceof Video) {
                ((Video) controls[i]).closed();
            }
        }
    }

    /**
     * The preview of a picture player on the display, drawn by its handler; stopped while a
     * system screen covers the application's screen.
     */
    static final class Video implements VideoControl, UiStatuses.Picture {
        private final int handler;
        private final int player;
        private final int functions;
        private final int snapshots;
        private final int sourceWidth;
        private final int sourceHeight;
        private int x;
        private int y;
        private int width;
        private int height;
        private boolean initialised;
        private boolean visible;
        private VideoItem item;  // in the GUI primitive mode
        private boolean shown;  // the item is on the screen
        private boolean running;  // the handler draws the picture
        // The item's mode: the part of the screen its Form shows (the clip it was painted with).
        private int clipX;
        private int clipY;
        private int clipWidth;
        private int clipHeight;
        // Whether the handler's offsets give the picture's position at the rectangle's left
        // and top edge (the sound chip's pictures) rather than where in the rectangle the
        // picture's edges lie.
        private final boolean offsetsInPicture;

        Video(int handler, int player, int functions, int sourceWidth, int sourceHeight, boolean offsetsInPicture) {
            this.handler = handler;
            this.offsetsInPicture = offsetsInPicture;
            this.player = player;
            this.functions = functions;
            this.snapshots = MediaSnapshotController.nativeGetFuncID(handler);
            this.sourceWidth = sourceWidth;
            this.sourceHeight = sourceHeight;
            this.width = sourceWidth;
            this.height = sourceHeight;
        }

        private void applyBounds() {
            int zoomX = sourceWidth > 0 ? width * 256 / sourceWidth : 256;
            int zoomY = sourceHeight > 0 ? height * 256 / sourceHeight : 256;
            if (item == null) {
                MediaVideoController.nativeSetBounds(functions, player, x, y, width, height, zoomX, zoomY);
                return;
            }
            // The item draws only the part of it that its Form shows: the rectangle shrinks to
            // that part and the offsets keep the picture where the whole item puts it.
            int left = Math.max(x, clipX);
            int top = Math.max(y, clipY);
            int right = Math.min(x + width, clipX + clipWidth);
            int bottom = Math.min(y + height, clipY + clipHeight);
            MediaVideoController.nativeSetBounds(functions, player, left, top, Math.max(0, right - left),
                    Math.max(0, bottom - top), zoomX, zoomY);
            int sign = offsetsInPicture ? 1 : -1;
            MediaVideoController.nativeSetOffset(functions, player, sign * (left - x), sign * (top - y));
        }

        /** The handler draws the picture, unless a system screen covers the application's. */
        private void start() {
            if (UiStatuses.pictureShown(this)) {
                MediaVideoController.nativeStartUpdate(functions, player);
                running = true;
            }
        }

        private void stop() {
            UiStatuses.pictureGone(this);
            MediaVideoController.nativeStopUpdate(functions, player);
            running = false;
        }

        synchronized void closed() {
            UiStatuses.pictureGone(this);
            visible = false;
            running = false;
        }

        public synchronized void covered(boolean by) {
            if (by) {
                MediaVideoController.nativeStopUpdate(functions, player);
                running = false;
            } else if (visible && (item == null || shown)) {
                start();
                repaint();
            }
        }

        private boolean inClip() {
            return x < clipX + clipWidth && clipX < x + width && y < clipY + clipHeight && clipY < y + height;
        }

        /**
         * USE_DIRECT_VIDEO on a Canvas (hidden until setVisible(true)), or USE_GUI_PRIMITIVE
         * with null or "javax.microedition.lcdui.Item": an Item that shows the picture where a
         * Form lays it out, at the display size.
         */
        public synchronized Object initDisplayMode(int mode, Object arg) {
            if (initialised) {
                throw new IllegalStateException("display mode already set");
            }
            if (mode == USE_GUI_PRIMITIVE) {
                if (arg != null && !arg.equals("javax.microedition.lcdui.Item")) {
                    throw new IllegalArgumentException("USE_GUI_PRIMITIVE gives a javax.microedition.lcdui.Item");
                }
                initialised = true;
                visible = true;
                item = new VideoItem(this);
                stop();  // until the item is shown
                return item;
            }
            if (mode != USE_DIRECT_VIDEO) {
                throw new IllegalArgumentException("display mode " + mode);
            }
            if (!(arg instanceof javax.microedition.lcdui.Canvas)) {
                throw new IllegalArgumentException("USE_DIRECT_VIDEO needs a Canvas");
            }
            initialised = true;
            // Direct video stays hidden until setVisible(true).
            stop();
            applyBounds();
            return null;
        }

        /**
         * The item was laid out and painted at (x, y) of its screen, its Form showing the part
         * of the screen that the clip gives: the picture goes there, and only inside the clip.
         */
        synchronized void shownAt(int atX, int atY, int atClipX, int atClipY, int atClipWidth, int atClipHeight) {
            if (!shown || (visible && !running) || atX != x || atY != y || atClipX != clipX || atClipY != clipY
                    || atClipWidth != clipWidth || atClipHeight != clipHeight) {
                x = atX;
                y = atY;
                clipX = atClipX;
                clipY = atClipY;
                clipWidth = atClipWidth;
                clipHeight = atClipHeight;
                if (!inClip()) {
                    hidden();
                    return;
                }
                shown = true;
                applyBounds();
                if (visible) {
                    start();
                }
            }
            repaint();
        }

        /** The item left the screen: the picture is not drawn any more. */
        synchronized void hidden() {
            shown = false;
            stop();
        }

        synchronized int itemWidth() {
            return width;
        }

        synchronized int itemHeight() {
            return height;
        }

        private void checkInitialised() {
            if (!initialised) {
                throw new IllegalStateException("initDisplayMode not called");
            }
        }

        public synchronized void setDisplayLocation(int newX, int newY) {
            checkInitialised();
            if (item != null) {
                return;  // the Form places the item
            }
            x = newX;
            y = newY;
            applyBounds();
            repaint();
        }

        public int getDisplayX() {
            return initialised ? x : 0;
        }

        public int getDisplayY() {
            return initialised ? y : 0;
        }

        public synchronized void setVisible(boolean show) {
            checkInitialised();
            visible = show;
            if (show && (item == null || shown)) {
                start();
                repaint();
            } else {
                stop();
            }
        }

        private void repaint() {
            if (visible && running) {
                MediaVideoController.nativeRepaint(functions, player);
            }
        }

        public synchronized void setDisplaySize(int newWidth, int newHeight) throws MediaException {
            checkInitialised();
            if (newWidth <= 0 || newHeight <= 0) {
                throw new IllegalArgumentException("size not positive");
            }
            width = newWidth;
            height = newHeight;
            applyBounds();
            repaint();
            if (item != null) {
                item.resized();
            }
        }

        public void setDisplayFullScreen(boolean fullScreenMode) throws MediaException {
            checkInitialised();
            if (fullScreenMode) {
                throw new MediaException("full screen not supported");
            }
        }

        public int getSourceWidth() {
            return sourceWidth;
        }

        public int getSourceHeight() {
            return sourceHeight;
        }

        public int getDisplayWidth() {
            checkInitialised();
            return width;
        }

        public int getDisplayHeight() {
            checkInitialised();
            return height;
        }

        /** imageType: "encoding=png" (the default for null), "encoding=jpeg", with width and height pairs. */
        public byte[] getSnapshot(String imageType) throws MediaException {
            checkInitialised();
            if (snapshots == 0) {
                throw new MediaException("no snapshots");
            }
            Vector keys = new Vector();
            Vector values = new Vector();
            parse(imageType == null ? "encoding=png" : imageType, keys, values);
            String[] k = new String[keys.size()];
            String[] v = new String[values.size()];
            keys.copyInto(k);
            values.copyInto(v);
            if (MediaSnapshotController.nativeSetEncodeParams(snapshots, player, k, v) == null) {
                throw new MediaException("image type not supported: " + imageType);
            }
            if (MediaSnapshotController.nativeCapture(snapshots, player) != 0
                    || MediaSnapshotController.nativeEncode(snapshots, player) != 0) {
                throw new MediaException("snapshot failed");
            }
            byte[] image = MediaSnapshotController.nativeGetImage(snapshots, player);
            if (image == null) {
                throw new MediaException("snapshot failed");
            }
            return image;
        }

        private static void parse(String type, Vector keys, Vector values) throws MediaException {
            int at = 0;
            while (at < type.length()) {
                int end = type.indexOf('&', at);
                if (end < 0) {
                    end = type.length();
                }
                String pair = type.substring(at, end);
                int equals = pair.indexOf('=');
                if (equals <= 0 || equals == pair.length() - 1) {
                    throw new MediaException("bad image type: " + type);
                }
                keys.addElement(pair.substring(0, equals));
                values.addElement(pair.substring(equals + 1));
                at = end + 1;
            }
        }
    }

    /**
     * The Item of USE_GUI_PRIMITIVE: it asks the Form for the display size and has the
     * handler draw the picture where the Form paints it, while it is shown.
     */
    static final class VideoItem extends CustomItem {
        private final Video video;

        VideoItem(Video video) {
            super(null);
            this.video = video;
        }

        void resized() {
            invalidate();
        }

        protected int getMinContentWidth() {
            return video.itemWidth();
        }

        protected int getMinContentHeight() {
            return video.itemHeight();
        }

        protected int getPrefContentWidth(int height) {
            return video.itemWidth();
        }

        protected int getPrefContentHeight(int width) {
            return video.itemHeight();
        }

        protected void paint(Graphics g, int w, int h) {
            int x = g.getTranslateX();
            int y = g.getTranslateY();
            video.shownAt(x, y, x + g.getClipX(), y + g.getClipY(), g.getClipWidth(), g.getClipHeight());
        }

        protected void hideNotify() {
            video.hidden();
        }
    }

    /** Frames of an animation player. */
    static final class Frames implements FramePositioningControl {
        private final Player owner;
        private final int functions;
        private final int player;

        Frames(Player owner, int functions, int player) {
            this.owner = owner;
            this.functions = functions;
            this.player = player;
        }

        public int seek(int frameNumber) {
            long time = mapFrameToTime(frameNumber < 0 ? 0 : frameNumber);
            if (time < 0) {
                return current();
            }
            try {
                owner.setMediaTime(time);
            } catch (MediaException e) {
                // the position stays where it was
            }
            return current();
        }

        public int skip(int framesToSkip) {
            int before = current();
            return seek(before + framesToSkip) - before;
        }

        public long mapFrameToTime(int frameNumber) {
            return MediaFrameController.nativeFrameToTime(functions, player, frameNumber);
        }

        public int mapTimeToFrame(long mediaTime) {
            return MediaFrameController.nativeTimeToFrame(functions, player, mediaTime);
        }

        private int current() {
            return MediaFrameController.nativeGetCurFrame(functions, player);
        }
    }
}
