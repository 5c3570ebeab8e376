import java.io.IOException;

import jp.co.dovra.cldc.nxcl12.io.j2me.obex.ServerProtocol;

/** The OBEX server steps of a run without an OBEX session: each is refused at once. */
public class ObexServerMain {
    public static void main(String[] args) {
        ServerProtocol server = new ServerProtocol(1);
        for (int step = 0; step < 3; step++) {
            try {
                if (step == 0) {
                    server.accept();
                } else if (step == 1) {
                    server.receiveRequest();
                } else {
                    server.sendResponse(0xA0);
                }
                System.out.println("step " + step + " completed");
            } catch (IOException e) {
                System.out.println("step " + step + " refused: " + e.getMessage());
            }
        }
        System.exit(0);  // the joiner queue's reader thread would keep the VM running
    }
}
