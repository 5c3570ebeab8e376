import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.MIDIControl;

/**
 * A real-time MIDI device: A4 on and off, then E5 on with a system exclusive message in
 * one long event and off again; the times between the sends are printed.
 */
public class MidiDeviceMidlet extends PlayingMidlet {
    private long origin;

    public MidiDeviceMidlet() {
        super("device done");
    }

    // The time of a send: the middle of the call, from the first send.
    private long send(MIDIControl midi, int status, int key, int velocity) {
        long before = System.currentTimeMillis();
        midi.shortMidiEvent(status, key, velocity);
        long at = (before + System.currentTimeMillis()) / 2;
        if (origin == 0) {
            origin = at;
        }
        return at - origin;
    }

    protected void play() throws Exception {
        Player p = Manager.createPlayer(Manager.MIDI_DEVICE_LOCATOR);
        p.start();
        MIDIControl midi = (MIDIControl) p.getControl("MIDIControl");
        System.out.println("channel volume " + midi.getChannelVolume(0));
        midi.setProgram(0, -1, 80);
        Thread.sleep(300);
        long on1 = send(midi, 0x90, 69, 100);
        Thread.sleep(400);
        long off1 = send(midi, 0x80, 69, 0);
        Thread.sleep(300);
        byte[] noteAndVolume = {(byte) 0x90, 76, 100, (byte) 0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, (byte) 0xF7};
        long before = System.currentTimeMillis();
        int sent = midi.longMidiEvent(noteAndVolume, 0, noteAndVolume.length);
        long on2 = (before + System.currentTimeMillis()) / 2 - origin;
        Thread.sleep(250);
        long off2 = send(midi, 0x80, 76, 0);
        System.out.println("long event " + sent + ", a lone status " + midi.longMidiEvent(noteAndVolume, 0, 1));
        System.out.println("sent at " + on1 + " " + off1 + " " + on2 + " " + off2);
        Thread.sleep(300);
        p.close();
        try {
            midi.shortMidiEvent(0x90, 60, 100);
            System.out.println("closed device took a message");
        } catch (IllegalStateException e) {
            System.out.println("closed device refused");
        }
    }
}
