package com.ombrel.media;

import com.ombrel.media.core.MediaFrameController;
import com.ombrel.media.core.MediaSnapshotController;
import com.ombrel.media.core.MediaVideoController;
import java.util.Vector;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.control.FramePositioningControl;
import javax.microedition.media.control.VideoControl;

/** The controls of the picture players (camera, still images, MNG, SMAF with pictures): video, frames and snapshots. */
final class PictureControls {
    private PictureControls() {
    }

    /** The preview of a picture player on the display, drawn by its handler. */
    static final class Video implements VideoControl {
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

        Video(int handler, int player, int functions, int sourceWidth, int sourceHeight) {
            this.handler = handler;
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
            MediaVideoController.nativeSetBounds(functions, player, x, y, width, height, zoomX, zoomY);
        }

        public synchronized Object initDisplayMode(int mode, Object arg) {
            if (initialised) {
                throw new IllegalStateException("display mode already set");
            }
            if (mode != USE_DIRECT_VIDEO) {
                throw new IllegalArgumentException("only USE_DIRECT_VIDEO is supported");
            }
            if (!(arg instanceof javax.microedition.lcdui.Canvas)) {
                throw new IllegalArgumentException("USE_DIRECT_VIDEO needs a Canvas");
            }
            initialised = true;
            // Direct video stays hidden until setVisible(true).
            MediaVideoController.nativeStopUpdate(functions, player);
            applyBounds();
            return null;
        }

        private void checkInitialised() {
            if (!initialised) {
                throw new IllegalStateException("initDisplayMode not called");
            }
        }

        public synchronized void setDisplayLocation(int newX, int newY) {
            checkInitialised();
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
            if (show) {
                MediaVideoController.nativeStartUpdate(functions, player);
                repaint();
            } else {
                MediaVideoController.nativeStopUpdate(functions, player);
            }
        }

        private void repaint() {
            if (visible) {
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
