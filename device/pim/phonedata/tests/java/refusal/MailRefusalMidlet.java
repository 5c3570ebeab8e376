import com.nuvix.phonedata.MailBox;
import com.nuvix.phonedata.MailData;
import com.nuvix.phonedata.PhoneDataConnector;
import java.io.IOException;
import java.util.Enumeration;
import java.util.Vector;

/**
 * Reads every received mail whole: its subject, its body, and the name and data of each
 * attachment, one past the last too. A mail from an address that begins "deleted" is
 * deleted first and read after. Prints "read FROM: OP" for what was read,
 * "refused FROM OP: MESSAGE" for each IOException, then "mails N" and "done".
 */
public class MailRefusalMidlet extends ConsoleRunMidlet {
    private interface Read {
        String read() throws IOException;
    }

    private static void attempt(String from, String what, Read read) {
        try {
            System.out.println("read " + from + ": " + what + " " + read.read());
        } catch (IOException e) {
            System.out.println("refused " + from + " " + what + ": " + e.getMessage());
        }
    }

    void run() throws IOException {
        MailBox box = (MailBox) PhoneDataConnector.open(PhoneDataConnector.RECEIVED_MAIL);
        Vector mails = new Vector();
        for (Enumeration e = box.elements(MailBox.OLDEST_FIRST); e.hasMoreElements();) {
            mails.addElement(e.nextElement());
        }
        for (int m = 0; m < mails.size(); m++) {
            final MailData mail = (MailData) mails.elementAt(m);
            String from = mail.getFrom();
            if (from != null && from.indexOf("deleted") >= 0) {
                box.delete(mail);
            }
            attempt(from, "subject", new Read() {
                public String read() throws IOException {
                    String subject = mail.getSubject();
                    return subject == null ? "null" : "" + subject.length();
                }
            });
            attempt(from, "body", new Read() {
                public String read() throws IOException {
                    String body = mail.getBody();
                    return body == null ? "null" : "" + body.length();
                }
            });
            int count = mail.getAttachedFileCount();
            for (int i = 1; i <= count + 1; i++) {
                final int number = i;
                attempt(from, "name " + i, new Read() {
                    public String read() throws IOException {
                        return mail.getAttachedFileName(number);
                    }
                });
                attempt(from, "data " + i, new Read() {
                    public String read() throws IOException {
                        return "" + mail.getAttachedFileData(number).length;
                    }
                });
            }
        }
        System.out.println("mails " + mails.size());
        box.close();
    }
}
