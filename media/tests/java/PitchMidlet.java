import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.PitchControl;

/** A4 of 400 ms three times: as written, seven semitones up, five semitones down. */
public class PitchMidlet extends PlayingMidlet {
    public PitchMidlet() {
        super("pitch done");
    }

    protected void play() throws Exception {
        Player p = Manager.createPlayer(getClass().getResourceAsStream("/note.mid"), "audio/midi");
        Ends ends = new Ends("note");
        p.addPlayerListener(ends);
        p.realize();
        PitchControl pitch = (PitchControl) p.getControl("PitchControl");
        System.out.println("range " + pitch.getMinPitch() + " " + pitch.getMaxPitch());
        int[] shifts = {0, 7000, -5000};
        for (int i = 0; i < shifts.length; i++) {
            System.out.println("pitch " + pitch.setPitch(shifts[i]));
            p.start();
            ends.await(5000);
            Thread.sleep(300);
        }
        System.out.println("pitch 20000 gives " + pitch.setPitch(20000));
        p.close();
    }
}
