import javax.microedition.rms.RecordStore;

/** Opens the store and closes it again. */
public class QuotaOpen extends QuotaMidlet {
    void run(RecordStore store) throws Exception {
    }
}
