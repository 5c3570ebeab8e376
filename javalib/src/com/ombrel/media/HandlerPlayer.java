package com.ombrel.media;

import com.ombrel.media.core.MediaBuffer;
import com.ombrel.media.core.MediaCHVolumeController;
import com.ombrel.media.core.MediaControl;
import com.ombrel.media.core.MediaCvclAudio3DController;
import com.ombrel.media.core.MediaCvclExtendedAudioController;
import com.ombrel.media.core.MediaCvclReverbController;
import com.ombrel.media.core.MediaMultiController;
import com.ombrel.media.core.MediaPitchController;
import com.ombrel.media.core.MediaCvclBarcodeController;
import com.ombrel.media.core.MediaEventController;
import com.ombrel.media.core.MediaFrameController;
import com.ombrel.media.core.MediaHVVolumeController;
import com.ombrel.media.core.MediaMIDIController;
import com.ombrel.media.core.MediaMapiPlayEndController;
import com.ombrel.media.core.MediaMetaDataController;
import com.ombrel.media.core.MediaSpeedController;
import com.ombrel.media.core.MediaType;
import com.ombrel.media.core.MediaVideoController;
import com.ombrel.media.core.MediaVolumeController;
import com.ombrel.micro.event.MediaEventThread;
import java.io.IOException;
import java.util.Hashtable;
import java.util.Vector;
import javax.microedition.media.Control;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.FramePositioningControl;
import javax.microedition.media.control.ToneControl;
import javax.microedition.media.control.VideoControl;
import javax.microedition.media.control.VolumeControl;
import javax.microedition.media.protocol.DataSource;

/**
 * A player over a media handler, whatever the handler plays: sound-chip content (SMAF,
 * MIDI, WAV, tone sequences, phrases, voice scripts), still images and MNG animations, and
 * the capture devices (camera, barcode reader). The handler's operations drive it through
 * MediaControl; its events come from the media event thread.
 *
 * <p>getControl offers PitchControl (the handler's pitch table) and the controllers by class
 * name ("com.ombrel.media.core.MediaCvclAudio3DController" and the extended audio, reverb
 * and multi controllers). When the platform takes the sound device for a call (resource
 * event 5, given back: 6), each started player that the resource code covers pauses
 * natively, leaves the started state (prefetched) and hears deviceUnavailable; while the
 * code is held its start and Manager.playTone throw MediaException. The takes are counted
 * per code, since a call and a voice recognition may overlap. When no taker is left the
 * player hears deviceAvailable and plays on where it paused, with started; one the
 * application stopped, deallocated or closed meanwhile stays as it is. Only then does Java
 * answer (nativeNotifyBlockingComplete). SoundDevice keeps the takes, PlayerRefusals the
 * texts of the refusals.
 */
public final class HandlerPlayer extends PlayerBase {
    private static final int TONE_SEQUENCE_ID = 0x91;
    private static final int CAMERA_ID = 0x10000064;
    private static final int BARCODE_READER_ID = 0x1000006E;
    private static final int MNG_ID = 456;
    private static final int ANY_CHECK = 0x10000;
    private static final int EVENT_END = 3;
    private static final int EVENT_PASS = 128;
    private static final int EVENT_DEVICE_RELEASED = 5;
    private static final int EVENT_DEVICE_ACQUIRED = 6;
    private static final int EVENT_PREPARED = 0x8000;
    private static final int NATIVE_PREFETCHED = 2;
    private static final int NATIVE_PAUSED = 4;
    private static final String DEVICE_NAME = "sound";
    private static final int INCLUDES_PICTURES = 2;
    private static final long PREPARE_WAIT_MS = 5000;
    // Plays nothing: what a tone player without a sequence plays.
    private static final byte[] EMPTY_TONE_SEQUENCE = {-2, 1, -1, 1};

    private static final Hashtable players = new Hashtable();
    private static MediaEventThread eventThread;

    private final MediaType type;
    private final boolean toneDevice;
    private final boolean captureDevice;
    private int sourceWidth;
    private int sourceHeight;
    private Control[] pictureControls = new Control[0];
    private byte[] data;
    private DataSource source;
    private long duration = TIME_UNKNOWN;
    private int contentInfo;
    private MediaBuffer buffer;
    private MediaControl control;
    private int player;
    private int eventFunctions;
    private int loopCount = 1;
    // Paused because the platform took its sound device: it plays on when the device is back.
    private boolean interrupted;
    private boolean prepared;
    private Volume volume;
    private Tones tones;
    private PlaybackControls.StopTime stopTime;
    // The handler's further controls, by name: null where the handler lacks one.
    private final Hashtable extras = new Hashtable();

    private HandlerPlayer(MediaType type, byte[] data, boolean toneDevice, boolean captureDevice) {
        this.type = type;
        this.data = data;
        this.toneDevice = toneDevice;
        this.captureDevice = captureDevice;
    }

    /** "capture://video" (the camera) or "capture://barcode" (the barcode reader); null for others. */
    public static Player forCapture(String locator) throws MediaException {
        int id = locator.equals("capture://video") ? CAMERA_ID : locator.equals("capture://barcode") ? BARCODE_READER_ID : 0;
        if (id == 0) {
            return null;
        }
        MediaType type = MediaType.forId(id);
        if (type == null) {
            throw new MediaException("no device for " + locator);
        }
        return new HandlerPlayer(type, null, false, true);
    }

    public static Player forToneDevice() throws MediaException {
        MediaType type = MediaType.forId(TONE_SEQUENCE_ID);
        if (type == null) {
            throw new MediaException("no tone sequence player");
        }
        return new HandlerPlayer(type, null, true, false);
    }

    public static Player forData(byte[] data, String mime) throws MediaException {
        MediaType type = mime == null ? MediaType.fromData(data) : MediaType.fromMimeType(mime);
        if (type == null) {
            throw new MediaException(mime == null ? "unknown content" : "unsupported content type " + mime);
        }
        return new HandlerPlayer(type, data, false, false);
    }

    /** A player of content read from a data source, which it disconnects when it closes. */
    public static Player forSource(byte[] data, DataSource source) throws MediaException {
        HandlerPlayer p = (HandlerPlayer) forData(data, source.getContentType());
        p.source = source;
        return p;
    }

    /**
     * The content an "http:", "https:" or "resource:" locator names, typed by what its
     * server says when this handset plays that type, else by the bytes.
     */
    public static Player forLocator(String locator) throws IOException, MediaException {
        ContentReader.Content content = ContentReader.fetch(locator);
        String mime = content.type != null && MediaType.fromMimeType(content.type) != null ? content.type : null;
        if (mime == null && MediaType.fromData(content.bytes) == null) {
            throw new MediaException("no player for " + locator + ": unknown content"
                    + (content.type == null ? "" : " of type " + content.type));
        }
        return forData(content.bytes, mime);
    }

    /** An event of the media event thread. */
    public static void dispatch(int player, int mediaType, int code, int micros) {
        if (player == 0 && (code == EVENT_DEVICE_RELEASED || code == EVENT_DEVICE_ACQUIRED)) {
            SoundDevice.handOver(mediaType, code == EVENT_DEVICE_RELEASED, allPlayers());
            return;
        }
        HandlerPlayer p = (HandlerPlayer) players.get(key(mediaType, player));
        if (p != null) {
            p.handleEvent(code, micros);
        }
    }

    /**
     * Before a single tone: the media event thread runs, so that a call reaches the tones;
     * while a call holds the sequencer no tone sounds.
     */
    public static void checkSingleTone() throws MediaException {
        startEventThread();
        if (SoundDevice.taken(TONE_SEQUENCE_ID)) {
            throw new MediaException(PlayerRefusals.DEVICE_TAKEN);
        }
    }

    /** A player the platform's hand-over covers pauses, and plays on when it is over. */
    synchronized void followSoundDevice() {
        boolean taken = SoundDevice.taken(type.getId());
        if (taken && state == STARTED) {
            MediaControl.nativePause(handler(), player);
            state = PREFETCHED;
            interrupted = true;
            post(PlayerListener.DEVICE_UNAVAILABLE, DEVICE_NAME);
        } else if (!taken && interrupted) {
            interrupted = false;
            post(PlayerListener.DEVICE_AVAILABLE, DEVICE_NAME);
            play();
        }
    }

    /** Every player that holds content now. */
    private static Vector allPlayers() {
        Vector all = new Vector();
        synchronized (players) {
            for (java.util.Enumeration e = players.elements(); e.hasMoreElements();) {
                all.addElement(e.nextElement());
            }
        }
        return all;
    }

    private static String key(int mediaType, int player) {
        return mediaType + ":" + player;
    }

    private static synchronized void startEventThread() {
        if (eventThread == null) {
            eventThread = new MediaEventThread();
            eventThread.startAndWait();
        }
    }

    private int handler() {
        return type.getHandler();
    }

    private synchronized void handleEvent(int code, int micros) {
        if (code == EVENT_PREPARED) {
            prepared = true;
            notifyAll();
        } else if (code == EVENT_END && state == STARTED) {
            state = PREFETCHED;
            post(PlayerListener.END_OF_MEDIA, new Long(duration == TIME_UNKNOWN ? micros : duration));
        } else if (code == EVENT_PASS && state == STARTED) {
            // A loop back: the pass ends, and the next one starts from the beginning.
            post(PlayerListener.END_OF_MEDIA, new Long(duration == TIME_UNKNOWN ? micros : duration));
            post(PlayerListener.STARTED, new Long(0));
        } else if (code >= MediaEventController.USER_EVENT && code <= MediaEventController.LAST_USER_EVENT) {
            postUserEvent(code);
        }
    }

    /**
     * A user event of the content: the listeners hear it as an event of the type its handler
     * names ("jp.co.dravol.smaf.User" for SMAF), its parameter as the data (an Integer).
     */
    private void postUserEvent(int code) {
        if (eventFunctions == 0) {
            return;
        }
        String name = MediaEventController.nativeGetUserType(eventFunctions, player, code);
        if (name == null || name.length() == 0) {
            return;
        }
        Object data = MediaEventController.nativeGetUserParamType(eventFunctions, player, code) == MediaEventController.PARAMETER_INT
                ? (Object) new Integer(MediaEventController.nativeGetUserParamInt(eventFunctions, player, code))
                : MediaEventController.nativeGetUserParamString(eventFunctions, player, code);
        post(name, data);
    }

    /**
     * Checks the bytes and hands them to the player: false for content the handler refuses.
     * The handler's content record belongs to a buffer, so it goes with the buffer when the
     * player does not take it.
     */
    private boolean setContent(byte[] content) {
        int check = MediaBuffer.nativeCheckOpen(handler(), content);
        if (check == PlayerRefusals.MNG_LOOPS_BEYOND_BOUND && type.getId() == MNG_ID) {
            throw new IllegalStateException(PlayerRefusals.MNG_LOOPS_LIMIT);
        }
        if (check == 0) {
            if (content != null && content.length > 0) {
                // A check takes a record of the family's pool, as a player does.
                throw new IllegalStateException(PlayerRefusals.poolExhausted(type.getMimeType()));
            }
            return false;
        }
        int[] io = new int[1];
        int result = MediaBuffer.nativeCheck(handler(), check, io);
        long length = result == 0 ? MediaBuffer.nativeGetDuration(handler(), check) : TIME_UNKNOWN;
        int[] size = new int[2];
        boolean sized = result == 0 && MediaBuffer.nativeGetMediaSize(handler(), check, size) >= 0;
        MediaBuffer.nativeCheckClose(handler(), check);
        if (result != 0) {
            return false;
        }
        MediaBuffer checked = new MediaBuffer(type.getId(), content);
        checked.setExtraDataID(io[0]);
        if (MediaControl.nativeSet(handler(), player, content, io[0]) != 0) {
            return false;
        }
        if (length == TIME_UNKNOWN) {
            // Some handlers know the duration only once the player holds the content.
            length = MediaBuffer.nativeGetDuration(handler(), player);
        }
        releaseContentInfo();
        buffer = checked;
        contentInfo = io[0];
        duration = length;
        data = content;
        if (sized) {
            sourceWidth = size[0];
            sourceHeight = size[1];
        }
        return true;
    }

    private void releaseContentInfo() {
        if (buffer != null) {
            buffer.setExtraDataID(0);
            buffer = null;
        }
        contentInfo = 0;
    }

    public synchronized void realize() throws MediaException {
        checkOpen();
        if (state != UNREALIZED) {
            return;
        }
        startEventThread();
        int id = MediaControl.nativeCreate(type.getId(), handler());
        if (id == 0 || id == -1) {
            throw new MediaException(PlayerRefusals.poolExhausted(type.getMimeType()));
        }
        player = id;
        control = new MediaControl(type.getId(), id);
        String refused = null;
        try {
            if (data != null && !setContent(data)) {
                refused = "content not playable as " + type.getMimeType();
            }
        } catch (IllegalStateException e) {
            refused = e.getMessage();
        }
        if (refused != null) {
            control.destroy();
            control = null;
            throw new MediaException(refused);
        }
        players.put(key(type.getId(), player), this);
        volume = new Volume();
        volume.apply();
        if (toneDevice) {
            tones = new Tones();
        }
        addExtra("PitchControl", MediaPitchController.forPlayer(handler(), player));
        addExtra("com.ombrel.media.core.MediaCvclAudio3DController",
                MediaCvclAudio3DController.forPlayer(handler(), player));
        addExtra("com.ombrel.media.core.MediaCvclExtendedAudioController",
                MediaCvclExtendedAudioController.forPlayer(handler(), player));
        addExtra("com.ombrel.media.core.MediaCvclReverbController",
                MediaCvclReverbController.forPlayer(handler(), player));
        addExtra("com.ombrel.media.core.MediaMultiController", MediaMultiController.forPlayer(handler(), player));
        addTypedControl("com.ombrel.media.core.MediaCHVolumeController", MediaCHVolumeController.forPlayer(handler(), player),
                MediaCHVolumeController.nativeGetTypeID());
        addTypedControl("com.ombrel.media.core.MediaHVVolumeController", MediaHVVolumeController.forPlayer(handler(), player),
                MediaHVVolumeController.nativeGetTypeID());
        addTypedControl("com.ombrel.media.core.MediaMapiPlayEndController",
                MediaMapiPlayEndController.forPlayer(handler(), player), MediaMapiPlayEndController.nativeGetTypeID());
        eventFunctions = MediaEventController.nativeGetFuncID(handler());
        addPlaybackControls();
        if (captureDevice) {
            int[] size = new int[2];
            if (MediaBuffer.nativeGetMediaSize(handler(), ANY_CHECK, size) >= 0) {
                sourceWidth = size[0];
                sourceHeight = size[1];
            }
        }
        pictureControls = makePictureControls();
        state = REALIZED;
    }

    public synchronized void prefetch() throws MediaException {
        realize();
        if (state != REALIZED) {
            return;
        }
        if (data == null && !captureDevice) {
            boolean taken;
            try {
                taken = setContent(EMPTY_TONE_SEQUENCE);
            } catch (IllegalStateException e) {
                throw new MediaException(e.getMessage());
            }
            if (!taken) {
                throw new MediaException("tone sequence refused");
            }
        }
        prepared = false;
        int result = MediaControl.nativeLoad(handler(), player);
        if (result < 0) {
            throw new MediaException(PlayerRefusals.loadRefusal(captureDevice, type.getId() == CAMERA_ID));
        }
        long until = System.currentTimeMillis() + PREPARE_WAIT_MS;
        while (result == 1 && !prepared && System.currentTimeMillis() < until) {
            try {
                wait(PREPARE_WAIT_MS);
            } catch (InterruptedException e) {
                break;
            }
        }
        state = PREFETCHED;
    }

    public synchronized void start() throws MediaException {
        prefetch();
        if (state == STARTED) {
            return;
        }
        if (SoundDevice.taken(type.getId())) {
            throw new MediaException(PlayerRefusals.DEVICE_TAKEN);
        }
        if (!play()) {
            if (SoundDevice.onSequencer(type.getId()) && stillLoaded()) {
                throw new MediaException(PlayerRefusals.PLAYING_LIMIT);
            }
            state = REALIZED;
            throw new MediaException("the player did not start");
        }
    }

    /** The native player kept its content after a refused start: it only found no room to play. */
    private boolean stillLoaded() {
        int nativeState = MediaControl.nativeGetState(handler(), player);
        return nativeState == NATIVE_PREFETCHED || nativeState == NATIVE_PAUSED;
    }

    /** Starts the native player, or restarts it where it paused: STARTED with its event. */
    private boolean play() {
        int result = MediaControl.nativeGetState(handler(), player) == NATIVE_PAUSED
                ? MediaControl.nativeRestart(handler(), player)
                : MediaControl.nativeStart(handler(), player, loopCount);
        if (result != 0) {
            return false;
        }
        state = STARTED;
        post(PlayerListener.STARTED, new Long(getMediaTime()));
        if (stopTime != null) {
            stopTime.watch();
        }
        return true;
    }

    public synchronized void stop() throws MediaException {
        checkOpen();
        interrupted = false;  // stopped by the application: it stays stopped after a call
        if (state != STARTED) {
            return;
        }
        MediaControl.nativePause(handler(), player);
        state = PREFETCHED;
        post(PlayerListener.STOPPED, new Long(getMediaTime()));
    }

    public synchronized void deallocate() {
        checkOpen();
        interrupted = false;
        if (state == STARTED) {
            try {
                stop();
            } catch (MediaException e) {
                // stopping a started player does not fail
            }
        }
        if (state == PREFETCHED) {
            MediaControl.nativeUnload(handler(), player);
            state = REALIZED;
        }
    }

    public synchronized void close() {
        if (state == CLOSED) {
            return;
        }
        interrupted = false;
        if (state != UNREALIZED) {
            if (state == STARTED) {
                MediaControl.nativePause(handler(), player);
            }
            MediaControl.nativeUnload(handler(), player);
            MediaControl.nativeSet(handler(), player, null, contentInfo == 0 ? 1 : contentInfo);
            releaseContentInfo();
            players.remove(key(type.getId(), player));
            control.destroy();
            control = null;
        }
        state = CLOSED;
        PictureControls.playerClosed(pictureControls);
        if (source != null) {
            source.disconnect();
            source = null;
        }
        post(PlayerListener.CLOSED, null);
    }

    public synchronized long setMediaTime(long now) throws MediaException {
        checkRealized();
        if (now < 0) {
            now = 0;
        }
        if (MediaControl.nativeSetTime(handler(), player, now) != 0) {
            throw new MediaException("position not reachable");
        }
        return getMediaTime();
    }

    public synchronized long getMediaTime() {
        checkOpen();
        if (state == UNREALIZED) {
            return TIME_UNKNOWN;
        }
        long micros = MediaControl.nativeGetTime(handler(), player);
        return micros < 0 ? 0 : micros;
    }

    public synchronized long getDuration() {
        checkOpen();
        return duration;
    }

    public String getContentType() {
        checkRealized();
        return type.getMimeType();
    }

    public synchronized void setLoopCount(int count) {
        checkOpen();
        if (state == STARTED) {
            throw new IllegalStateException("player started");
        }
        if (count == 0 || count < -1) {
            throw new IllegalArgumentException("loop count " + count);
        }
        loopCount = count == -1 ? 0 : count;
    }

    /** Rate (and tempo for MIDI content), metadata, MIDI and stop time, as the handler allows. */
    private void addPlaybackControls() {
        int speed = MediaSpeedController.nativeGetFuncID(handler());
        if (speed != 0) {
            PlaybackControls.Rate rate = new PlaybackControls.Rate(speed, player, PlaybackControls.midiTempo(data));
            addExtra("RateControl", rate);
            if (rate.hasTempo()) {
                addExtra("TempoControl", rate);
            }
        }
        int metadata = MediaMetaDataController.nativeGetFuncID(handler());
        if (metadata != 0) {
            addExtra("MetaDataControl", new PlaybackControls.MetaData(metadata, player));
        }
        int midi = MediaMIDIController.nativeGetFuncID(handler());
        if (midi != 0) {
            addExtra("MIDIControl", new PlaybackControls.Midi(this, midi, player));
        }
        if (!captureDevice) {
            stopTime = new PlaybackControls.StopTime(this);
            addExtra("StopTimeControl", stopTime);
        }
    }

    boolean isPrefetched() {
        int now = state;
        return now == PREFETCHED || now == STARTED;
    }

    boolean isStarted() {
        return state == STARTED;
    }

    /** The stop time was reached: stopped there, with its event; false when not playing. */
    synchronized boolean stopAtTime(long at) {
        if (state != STARTED) {
            return false;
        }
        MediaControl.nativePause(handler(), player);
        state = PREFETCHED;
        post(PlayerListener.STOPPED_AT_TIME, new Long(getMediaTime()));
        return true;
    }

    private void addExtra(String name, Control control) {
        if (control != null) {
            extras.put(name, control);
        }
    }

    /** A control of the handler's typed list, by its class name and by its type's name ("HVVolume"). */
    private void addTypedControl(String className, Control control, int type) {
        if (control == null) {
            return;
        }
        addExtra(className, control);
        String typeName = MediaControl.nativeGetControlName(handler(), type);
        if (typeName != null) {
            addExtra(typeName, control);
        }
    }

    /**
     * The video, frame and barcode controls that the handler's tables allow; video only for
     * content with pictures (bit 1 of the included contents).
     */
    private Control[] makePictureControls() {
        Vector controls = new Vector();
        boolean pictures = (MediaControl.nativeGetIncludedContents(handler(), player) & INCLUDES_PICTURES) != 0;
        int video = pictures ? MediaVideoController.nativeGetFuncID(handler()) : 0;
        if (video != 0) {
            controls.addElement(new PictureControls.Video(handler(), player, video, sourceWidth, sourceHeight,
                    SoundDevice.onSequencer(type.getId())));
            int frames = MediaFrameController.nativeGetFuncID(handler());
            if (frames != 0) {
                controls.addElement(new PictureControls.Frames(this, frames, player));
            }
        }
        int barcode = MediaCvclBarcodeController.nativeGetFuncID(handler());
        if (barcode != 0) {
            controls.addElement(new MediaCvclBarcodeController(barcode, player));
        }
        Control[] result = new Control[controls.size()];
        controls.copyInto(result);
        return result;
    }

    public Control[] getControls() {
        checkRealized();
        Vector all = new Vector();
        all.addElement(volume);
        if (tones != null) {
            all.addElement(tones);
        }
        for (java.util.Enumeration e = extras.elements(); e.hasMoreElements();) {
            Object extra = e.nextElement();
            if (!all.contains(extra)) {
                all.addElement(extra);  // one control may serve under two names
            }
        }
        for (int i = 0; i < pictureControls.length; i++) {
            all.addElement(pictureControls[i]);
        }
        Control[] controls = new Control[all.size()];
        all.copyInto(controls);
        return controls;
    }

    private Control pictureControl(String name) {
        for (int i = 0; i < pictureControls.length; i++) {
            Control c = pictureControls[i];
            if (name.equals("VideoControl") && c instanceof VideoControl
                    || name.equals("GUIControl") && c instanceof VideoControl
                    || name.equals("FramePositioningControl") && c instanceof FramePositioningControl
                    || name.equals("CvclBarcode") && c instanceof MediaCvclBarcodeController) {
                return c;
            }
        }
        return null;
    }

    public Control getControl(String name) {
        checkRealized();
        if (name == null) {
            throw new IllegalArgumentException("control type is null");
        }
        String bare = name.startsWith("javax.microedition.media.control.") ? name.substring(33) : name;
        if (bare.equals("VolumeControl")) {
            return volume;
        }
        if (bare.equals("ToneControl")) {
            return tones;
        }
        Control extra = (Control) extras.get(bare);
        return extra != null ? extra : pictureControl(bare);
    }

    private final class Volume implements VolumeControl {
        private int level = 100;
        private boolean muted;

        void apply() {
            int functions = MediaVolumeController.nativeGetFuncID(handler());
            if (functions != 0) {
                MediaVolumeController.nativeSetVolume(functions, player, muted ? 0 : level * 127 / 100);
            }
        }

        public void setMute(boolean mute) {
            synchronized (HandlerPlayer.this) {
                if (mute == muted) {
                    return;
                }
                muted = mute;
                apply();
            }
            post(PlayerListener.VOLUME_CHANGED, this);
        }

        public boolean isMuted() {
            return muted;
        }

        public int setLevel(int newLevel) {
            int clipped = newLevel < 0 ? 0 : newLevel > 100 ? 100 : newLevel;
            synchronized (HandlerPlayer.this) {
                if (clipped == level) {
                    return level;
                }
                level = clipped;
                apply();
            }
            post(PlayerListener.VOLUME_CHANGED, this);
            return clipped;
        }

        /** The level set, muted or not: muting does not change it. */
        public int getLevel() {
            return level;
        }
    }

    private final class Tones implements ToneControl {
        public void setSequence(byte[] sequence) {
            synchronized (HandlerPlayer.this) {
                if (state == PREFETCHED || state == STARTED) {
                    throw new IllegalStateException("player prefetched");
                }
                checkOpen();
                if (sequence == null || !setContent(sequence)) {
                    throw new IllegalArgumentException("not a valid tone sequence");
                }
            }
        }
    }
}
