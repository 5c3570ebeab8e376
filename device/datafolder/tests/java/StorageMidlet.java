import com.nuvix.io.FileUtility;
import com.nuvix.io.InputRandomAccess;
import com.nuvix.io.RandomAccess;
import com.nuvix.io.StorageConnection;
import com.nuvix.system.PlatformEventHandler;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Enumeration;

import javax.microedition.io.Connector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * Works the data folders through the storage connection and FileUtility and prints what
 * it sees: on both stores a folder and a 1 MB file written, sought, read back, renamed,
 * listed and deleted; a listing with types, sizes and protection; a copyrighted file's
 * information; the stored applications' descriptions; free space, the memory card and
 * the save pre-check; hostile paths. Memory-card events print the new answers; '#'
 * leaves a file open and ends the MIDlet.
 */
public class StorageMidlet extends MIDlet {
    private static final int MEGABYTE = 1024 * 1024;
    private static final int CHUNK = 32 * 1024;

    private int shown;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Screen());
        PlatformEventHandler.setHandler(new PlatformEventHandler() {
            public void handlePlatformEvent(int type, int value) {
                if (type == 370) {
                    System.out.println("card event " + value + " " + cardAnswers() + " precheck "
                            + FileUtility.precheckStorable("/mc/Pictures/new.jpg", 1));
                }
            }
        });
        new Thread() {
            public void run() {
                try {
                    exercise("/ms/");
                    exercise("/mc/");
                    listPictures();
                    printCopyrighted();
                    printApplications();
                    System.out.println("storage " + cardAnswers());
                    printPrecheck();
                    System.out.println("length folder " + open("/ms/Pictures/", Connector.READ).length() + " missing "
                            + open("/ms/Pictures/none.jpg", Connector.READ).length());
                    System.out.println("launch empty " + FileUtility.launchAppFromFile("") + " missing "
                            + FileUtility.launchAppFromFile("/ms/Pictures/none.jpg") + " unknown type "
                            + FileUtility.launchAppFromByte(new byte[] {1, 2, 3}, 99));
                    printHostile();
                } catch (Throwable t) {
                    System.out.println("failed " + t);
                }
                System.out.println("ready");
            }
        }.start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private static StorageConnection open(String path, int mode) throws IOException {
        return (StorageConnection) Connector.open("file://" + path, mode);
    }

    private static byte patternByte(int position) {
        return (byte) (position * 7 + (position >> 16));
    }

    private void exercise(String root) throws IOException {
        String pictures = root + "Pictures/";
        StorageConnection folder = open(pictures, Connector.READ_WRITE);
        folder.createFolder("Work");
        StorageConnection work = open(pictures + "Work/", Connector.READ_WRITE);
        work.createFile("data.bin");
        System.out.println(root + " created " + work.exists() + " " + open(pictures + "Work/data.bin", Connector.READ).exists());

        StorageConnection file = open(pictures + "Work/data.bin", Connector.READ_WRITE);
        RandomAccess out = file.openRandomAccess();
        byte[] chunk = new byte[CHUNK];
        for (int at = 0; at < MEGABYTE; at += CHUNK) {
            for (int i = 0; i < CHUNK; i++) {
                chunk[i] = patternByte(at + i);
            }
            out.write(chunk, 0, CHUNK);
        }
        out.flush();
        out.close();
        System.out.println(root + " written " + file.length());

        InputRandomAccess in = file.openInputRandomAccess(false);
        int position = in.seek(MEGABYTE / 2 + 3, InputRandomAccess.SEEK_SET);
        byte[] few = new byte[4];
        int got = in.read(few, 0, 4);
        boolean fewOk = got == 4;
        for (int i = 0; i < 4 && fewOk; i++) {
            fewOk = few[i] == patternByte(position + i);
        }
        int end = in.seek(0, InputRandomAccess.SEEK_END);
        int atEnd = in.read(few, 0, 4);
        String beyond;
        try {
            in.seek(1, InputRandomAccess.SEEK_END);
            beyond = "allowed";
        } catch (IOException e) {
            beyond = "refused";
        }
        in.seek(0, InputRandomAccess.SEEK_SET);
        int total = 0;
        boolean allOk = true;
        while ((got = in.read(chunk, 0, CHUNK)) > 0) {
            for (int i = 0; i < got && allOk; i++) {
                allOk = chunk[i] == patternByte(total + i);
            }
            total += got;
        }
        in.close();
        System.out.println(root + " seek " + position + " " + fewOk + " end " + end + " " + atEnd + " beyond " + beyond
                + " read " + total + " " + allOk);
        System.out.println(root + " closed" + afterClose(in, out));

        file.rename("moved.bin");
        StringBuffer names = new StringBuffer();
        for (Enumeration e = work.list(); e.hasMoreElements();) {
            String name = (String) e.nextElement();
            StorageConnection entry = open(pictures + "Work/" + name, Connector.READ);
            names.append(' ').append(name).append(' ').append(entry.getType()).append(' ').append(entry.length())
                    .append(' ').append(entry.isCopyrighted());
        }
        System.out.println(root + " renamed" + names + " old " + open(pictures + "Work/data.bin", Connector.READ).exists());

        work.delete();
        System.out.println(root + " deleted " + work.exists());

        folder.createFile("kept.txt");
        OutputStream kept = open(pictures + "kept.txt", Connector.WRITE).openOutputStream();
        kept.write(("kept on " + root).getBytes());
        kept.close();
    }

    // Closed streams: a second close does nothing, every other use is refused; a bad range is
    // refused before the stream is looked at.
    private static String afterClose(InputRandomAccess in, RandomAccess out) {
        StringBuffer outcome = new StringBuffer();
        try {
            in.close();
            out.close();
            outcome.append(" again");
        } catch (IOException e) {
            outcome.append(" again:").append(e.getMessage());
        }
        outcome.append(' ').append(refused(in, out, 0)).append(' ').append(refused(in, out, 1)).append(' ')
                .append(refused(in, out, 2)).append(' ').append(refused(in, out, 3)).append(' ')
                .append(refused(in, out, 4)).append(' ').append(refused(in, out, 5));
        return outcome.toString();
    }

    private static String refused(InputRandomAccess in, RandomAccess out, int use) {
        try {
            switch (use) {
                case 0: in.read(new byte[1], 0, 1); break;
                case 1: in.seek(0, InputRandomAccess.SEEK_SET); break;
                case 2: out.write(new byte[1], 0, 1); break;
                case 3: out.flush(); break;
                case 4: out.write(new byte[1], 1, 1); break;
                default: in.read(null, 0, 1); break;
            }
            return "allowed";
        } catch (IOException e) {
            return e.getMessage();
        } catch (IndexOutOfBoundsException e) {
            return "range";
        } catch (NullPointerException e) {
            return "null";
        }
    }

    private void listPictures() throws IOException {
        StringBuffer line = new StringBuffer("pictures");
        StorageConnection folder = open("/ms/Pictures/", Connector.READ);
        for (Enumeration e = folder.list(); e.hasMoreElements();) {
            String name = (String) e.nextElement();
            line.append(' ').append(name).append('=');
            try {
                StorageConnection entry = open("/ms/Pictures/" + name, Connector.READ);
                line.append(entry.getType()).append(',').append(entry.length()).append(',')
                        .append(entry.isCopyrighted());
            } catch (IllegalArgumentException refused) {
                line.append("refused");
            }
        }
        System.out.println(line.toString());
    }

    private void printCopyrighted() throws IOException {
        StorageConnection song = open("/ms/Pictures/song.dcf", Connector.READ);
        System.out.println("dcf version " + song.getCopyrightedVersion() + " type " + song.getCopyrightedContentType()
                + " Title " + song.getCopyrightedHeader("Title") + " Artist [" + song.getCopyrightedHeader("Artist")
                + "] Missing " + song.getCopyrightedHeader("Missing"));
        String plain;
        try {
            open("/mc/Pictures/", Connector.READ).getCopyrightedContentType();
            plain = "answered";
        } catch (IOException e) {
            plain = "IOException";
        }
        System.out.println("dcf none " + plain);
    }

    private void printApplications() throws IOException {
        String folder = "/ms/Games and More/";
        for (Enumeration e = open(folder, Connector.READ).list(); e.hasMoreElements();) {
            String name = (String) e.nextElement();
            String path = folder + name.substring(0, name.length() - 1);
            StorageConnection app = open(path, Connector.READ);
            System.out.println("app " + name + " type " + app.getType() + " copyrighted " + app.isCopyrighted()
                    + " name " + app.getApplicationDescription(StorageConnection.APP_NAME) + " vendor "
                    + app.getApplicationDescription(StorageConnection.APP_VENDOR) + " version "
                    + app.getApplicationDescription(StorageConnection.APP_VERSION) + " description "
                    + app.getApplicationDescription(StorageConnection.APP_DESCRIPTION));
        }
    }

    private static String cardAnswers() {
        String cardFree;
        try {
            cardFree = String.valueOf(FileUtility.getFreeSpace(FileUtility.STORAGE_EXTERNAL));
        } catch (IOException e) {
            cardFree = "IOException";
        }
        String free;
        try {
            free = String.valueOf(FileUtility.getFreeSpace(FileUtility.STORAGE_INTERNAL));
        } catch (IOException e) {
            free = "IOException";
        }
        return "supported " + FileUtility.isExternalStorageSupported() + " state "
                + FileUtility.getExternalStorageState() + " free " + free + " " + cardFree;
    }

    private void printPrecheck() {
        String bad;
        try {
            FileUtility.precheckStorable("/xx/a.jpg", 1);
            bad = "answered";
        } catch (IllegalArgumentException e) {
            bad = "IllegalArgumentException";
        }
        System.out.println("precheck root " + FileUtility.precheckStorable("/ms/a.jpg", 10) + " exists "
                + FileUtility.precheckStorable("/ms/Pictures/locked.jpg", 10) + " bad " + bad);
        System.out.println("precheck asked " + FileUtility.precheckStorable("/ms/Pictures/new.jpg", 30530));
    }

    private void printHostile() {
        String[] paths = {
            "/ms/../outside/secret.txt", "/ms/Pictures/../../outside/secret.txt", "/ms/Pictures/..",
            "/ms/./Pictures/", "/ms/Pictures\\..\\..\\outside\\secret.txt", "/ms/Pictures/out/secret.txt",
            "/ms/Pictures/out/", "/ms/Pictures/up/secret.txt", "/ms/Pictures//x.txt", "/ms/C:/secret.txt",
            "/ms/Pictures/a|b.txt", "/xx/secret.txt", "/outside/secret.txt", "../outside/secret.txt",
            "/ms/Pictures/" + repeat('n', 600) + ".txt",
        };
        int refused = 0;
        for (int i = 0; i < paths.length; i++) {
            try {
                StorageConnection c = open(paths[i], Connector.READ);
                System.out.println("hostile opened " + paths[i] + " " + c.exists());
            } catch (IllegalArgumentException e) {
                refused++;
            } catch (IOException e) {
                refused++;
            }
        }
        String[] names = {"../../../outside/planted.txt", "..", "a/b", "x\\..\\y", ""};
        for (int i = 0; i < names.length; i++) {
            try {
                open("/ms/Pictures/", Connector.READ_WRITE).createFile(names[i]);
                System.out.println("hostile created " + names[i]);
            } catch (IllegalArgumentException e) {
                refused++;
            } catch (IOException e) {
                refused++;
            }
        }
        try {
            open("/ms/Pictures/locked.jpg", Connector.READ_WRITE).rename("../../outside/moved.jpg");
            System.out.println("hostile renamed");
        } catch (IllegalArgumentException e) {
            refused++;
        } catch (IOException e) {
            refused++;
        }
        System.out.println("hostile refused " + refused + " of " + (paths.length + names.length + 1));
    }

    private static String repeat(char c, int count) {
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < count; i++) {
            text.append(c);
        }
        return text.toString();
    }

    private class Screen extends Canvas {
        protected void paint(Graphics g) {
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, getWidth(), getHeight());
            g.setColor(0x0000FF);
            g.fillRect(0, 0, getWidth(), 40);
            if (shown++ == 0) {
                System.out.println("shown");
            }
        }

        protected void keyPressed(int keyCode) {
            if (keyCode != Canvas.KEY_POUND) {
                return;
            }
            try {
                InputStream left = Connector.openInputStream("file:///ms/Pictures/dcf.csv");
                System.out.println("left open " + left.read());
            } catch (IOException e) {
                System.out.println("left open failed " + e);
            }
            System.out.println("exit");
            notifyDestroyed();
        }
    }
}
