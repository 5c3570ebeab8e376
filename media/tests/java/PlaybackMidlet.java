import java.io.ByteArrayInputStream;
import javax.microedition.media.Control;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.MIDIControl;
import javax.microedition.media.control.MetaDataControl;
import javax.microedition.media.control.RateControl;
import javax.microedition.media.control.StopTimeControl;
import javax.microedition.media.control.TempoControl;

/**
 * The playback controls of the sequence players, one after the other: tune.mid (A4 300
 * ms, C5 300 ms, E5 600 ms) at half rate, then at the highest tempo (130 %); long.mid
 * (A4 2400 ms) stopped at 1 s by its stop time; C5 sent through the MIDI control for
 * 400 ms; then the metadata of a SMAF, a MIDI and a WAV file printed; last a SMAF file
 * with a compressed score track (G4 250 ms, B4 250 ms, D5 500 ms), found by its content.
 */
public class PlaybackMidlet extends PlayingMidlet {
    public PlaybackMidlet() {
        super("playback done");
    }

    protected void play() throws Exception {
        rate();
        stopTime();
        midi();
        metadata();
        compressed();
    }

    private Player player(String resource, String type) throws Exception {
        return Manager.createPlayer(getClass().getResourceAsStream(resource), type);
    }

    private void rate() throws Exception {
        Player p = player("/tune.mid", "audio/midi");
        Ends ends = new Ends("tune");
        p.addPlayerListener(ends);
        p.realize();
        RateControl rate = (RateControl) p.getControl("RateControl");
        TempoControl tempo = (TempoControl) p.getControl("javax.microedition.media.control.TempoControl");
        System.out.println("rate range " + rate.getMinRate() + " " + rate.getMaxRate());
        System.out.println("tempo " + tempo.getTempo() + " same control " + (tempo == p.getControl("RateControl")));
        System.out.println("rate set " + rate.setRate(50000) + " and 500000 gives " + rate.setRate(500000));
        rate.setRate(50000);
        p.start();
        ends.await(8000);
        Thread.sleep(300);
        rate.setRate(100000);
        System.out.println("tempo set " + tempo.setTempo(300000));
        p.start();
        ends.await(8000);
        Thread.sleep(300);
        p.close();
        Player wav = player("/tone.wav", "audio/x-wav");
        wav.realize();
        System.out.println("wav rate control " + (wav.getControl("RateControl") != null));
        wav.close();
    }

    private void stopTime() throws Exception {
        Player p = player("/long.mid", "audio/midi");
        final Object lock = new Object();
        final long[] stoppedAt = {-1};
        p.addPlayerListener(new PlayerListener() {
            public void playerUpdate(Player player, String event, Object data) {
                if (event.equals(PlayerListener.STOPPED_AT_TIME)) {
                    synchronized (lock) {
                        stoppedAt[0] = ((Long) data).longValue();
                        lock.notifyAll();
                    }
                }
            }
        });
        p.realize();
        StopTimeControl stop = (StopTimeControl) p.getControl("StopTimeControl");
        System.out.println("stop time unset " + (stop.getStopTime() == StopTimeControl.RESET));
        stop.setStopTime(1000000);
        p.start();
        synchronized (lock) {
            long until = System.currentTimeMillis() + 5000;
            while (stoppedAt[0] < 0 && System.currentTimeMillis() < until) {
                lock.wait(until - System.currentTimeMillis());
            }
        }
        System.out.println("stopped at time near 1 s: " + (stoppedAt[0] >= 1000000 && stoppedAt[0] < 1100000));
        System.out.println("state after stop time " + p.getState() + ", stop time reset "
                + (stop.getStopTime() == StopTimeControl.RESET));
        Thread.sleep(500);
        p.close();
    }

    private void midi() throws Exception {
        Player p = player("/note.mid", "audio/midi");
        p.prefetch();
        MIDIControl midi = (MIDIControl) p.getControl("MIDIControl");
        midi.setChannelVolume(0, 90);
        System.out.println("channel volume " + midi.getChannelVolume(0));
        System.out.println("short long event gives " + midi.longMidiEvent(new byte[] {(byte) 0x90, 0x40}, 0, 2));
        midi.shortMidiEvent(0xC0, 80, 0);
        midi.setChannelVolume(0, 127);
        midi.shortMidiEvent(0x90, 72, 100);
        Thread.sleep(400);
        System.out.println("note off sent " + midi.longMidiEvent(new byte[] {0, (byte) 0x80, 72, 0}, 1, 3));
        Thread.sleep(500);
        p.close();
    }

    private static byte[] titledMidi() {
        byte[] title = "Scale".getBytes();
        byte[] copyright = "Quor".getBytes();
        byte[] end = {0, (byte) 0xFF, 0x2F, 0};
        int length = 4 + copyright.length + 4 + title.length + end.length;
        byte[] file = new byte[22 + length];
        byte[] header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, (byte) 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0,
            (byte) length};
        System.arraycopy(header, 0, file, 0, header.length);
        int at = 22;
        file[at++] = 0;
        file[at++] = (byte) 0xFF;
        file[at++] = 0x02;
        file[at++] = (byte) copyright.length;
        System.arraycopy(copyright, 0, file, at, copyright.length);
        at += copyright.length;
        file[at++] = 0;
        file[at++] = (byte) 0xFF;
        file[at++] = 0x03;
        file[at++] = (byte) title.length;
        System.arraycopy(title, 0, file, at, title.length);
        at += title.length;
        System.arraycopy(end, 0, file, at, end.length);
        return file;
    }

    private void metadata() throws Exception {
        print("smaf", player("/tune.mmf", "application/x-smaf"));
        print("midi", Manager.createPlayer(new ByteArrayInputStream(titledMidi()), "audio/midi"));
        print("wav", player("/tone.wav", "audio/x-wav"));
    }

    private static void print(String name, Player p) throws Exception {
        p.prefetch();
        MetaDataControl meta = (MetaDataControl) p.getControl("MetaDataControl");
        String[] keys = meta.getKeys();
        StringBuffer line = new StringBuffer(name + " keys " + keys.length + ":");
        for (int i = 0; i < keys.length; i++) {
            String value = meta.getKeyValue(keys[i]);
            if (value != null) {
                line.append(" " + keys[i] + "=" + value);
            }
        }
        System.out.println(line.toString());
        System.out.println(name + " last key " + keys[keys.length - 1]);
        Control[] controls = p.getControls();
        boolean listed = false;
        for (int i = 0; i < controls.length; i++) {
            listed |= controls[i] == meta;
        }
        System.out.println(name + " metadata listed " + listed);
        p.close();
    }

    private void compressed() throws Exception {
        Player p = Manager.createPlayer(getClass().getResourceAsStream("/tune_compressed.mmf"), null);
        Ends ends = new Ends("compressed");
        p.addPlayerListener(ends);
        p.realize();
        System.out.println("compressed type " + p.getContentType() + " duration " + p.getDuration());
        p.prefetch();
        MetaDataControl meta = (MetaDataControl) p.getControl("MetaDataControl");
        System.out.println("phrases " + meta.getKeyValue("startMelodyA") + " " + meta.getKeyValue("endMelodyA") + " "
                + meta.getKeyValue("startRefrain") + " " + meta.getKeyValue("endRefrain") + " "
                + meta.getKeyValue("startIntro"));
        p.start();
        ends.await(5000);
        Thread.sleep(300);
        p.close();
    }
}
