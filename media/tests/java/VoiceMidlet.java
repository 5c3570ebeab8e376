import com.nuvix.io.VoiceRecognition;
import com.nuvix.io.VoiceRecognitionDictionary;
import com.nuvix.io.VoiceRecognitionListener;
import javax.microedition.midlet.MIDlet;

/**
 * Voice recognition through the window's dialog: the languages, a recognition whose
 * candidates the dialog answers, a second start refused while it runs, and a second
 * recognition stopped as soon as it listens.
 */
public class VoiceMidlet extends MIDlet implements VoiceRecognitionListener {
    private VoiceRecognitionDictionary dictionary;
    private int round;

    protected void startApp() {
        String[] languages = VoiceRecognition.getAvailableLanguages();
        StringBuffer line = new StringBuffer("languages");
        for (int i = 0; i < languages.length; i++) {
            line.append(' ').append(languages[i]);
        }
        System.out.println(line.toString());
        System.out.println("set Eng " + VoiceRecognition.setLanguage("Eng") + " English "
                + VoiceRecognition.setLanguage("English"));
        dictionary = new VoiceRecognitionDictionary();
        dictionary.addWord(5, "yes");
        dictionary.addWord(6, "no");
        dictionary.addWord(7, "maybe");
        VoiceRecognition.setListener(this);
        // The first event waits for both answers, so the console shows them in this order.
        synchronized (this) {
            System.out.println("start " + VoiceRecognition.start(dictionary, 100, 100, 2));
            System.out.println("again " + VoiceRecognition.start(dictionary, 100, 100, 2));
        }
    }

    public synchronized void voiceRecognitionEvent(int result) {
        System.out.println("round " + round + " event " + result);
        if (result == VoiceRecognition.LISTENING) {
            if (round == 1) {
                VoiceRecognition.stop();
            }
            return;
        }
        for (int i = 1; i <= result; i++) {
            System.out.println("candidate " + i + " " + VoiceRecognition.getCandidateWord(i) + " "
                    + VoiceRecognition.getCandidateScore(i));
        }
        if (round++ == 0) {
            int started;
            while ((started = VoiceRecognition.start(dictionary, 0, 0, 1)) == VoiceRecognition.BUSY) {
                // the dialog of the first round is still closing
                try {
                    Thread.sleep(50);
                } catch (InterruptedException e) {
                    return;
                }
            }
            System.out.println("restart " + started);
        } else {
            System.out.println("voice done");
            notifyDestroyed();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
