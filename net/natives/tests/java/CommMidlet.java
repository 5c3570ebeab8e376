import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.CommConnection;
import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;

/** Writes to COM1 and reads what the test sends back over the pseudo-terminal. */
public class CommMidlet extends MIDlet {
    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"CommMidlet"});
    }

    protected void startApp() {
        try {
            CommConnection comm = (CommConnection) Connector.open("comm:COM1;baudrate=19200;bitsperchar=8;parity=none");
            System.out.println("baud " + comm.getBaudRate());
            OutputStream out = comm.openOutputStream();
            InputStream in = comm.openInputStream();
            out.write("AT\r".getBytes());
            byte[] answer = new byte[4];
            int got = in.read(answer, 0, 4);
            System.out.println("answer " + new String(answer, 0, got).trim());
            in.close();
            out.close();
            comm.close();
            try {
                Connector.open("comm:COM9");
                System.out.println("COM9 opened");
            } catch (Exception e) {
                System.out.println("COM9 " + e.getClass().getName());
            }
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
