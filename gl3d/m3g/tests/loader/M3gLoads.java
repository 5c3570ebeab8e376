import java.io.IOException;
import java.io.InputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.m3g.Group;
import javax.microedition.m3g.Image2D;
import javax.microedition.m3g.Loader;
import javax.microedition.m3g.Object3D;

/**
 * Loads M3G files by name, as an application does, and prints what it got. Under vmrun:
 *
 *     M3gLoads http ORIGIN TIMES   loads a missing file, then ORIGIN/group.m3g and
 *                                  ORIGIN/outer.m3g (whose external reference names
 *                                  group.m3g) TIMES times each, then reads group.m3g
 *                                  through an ordinary HttpConnection
 *     M3gLoads names NAME...       loads each name once
 *
 * Each load prints "NAME: " and its roots (class, user ID, and for an image its format
 * and size; for a group its children's), or the exception.
 */
public class M3gLoads {
    public static void main(String[] args) {
        if (args[0].equals("http")) {
            http(args[1], Integer.parseInt(args[2]));
        } else {
            for (int i = 1; i < args.length; i++) {
                System.out.println(args[i] + ": " + describe(args[i]));
            }
        }
        System.out.println("DONE");
    }

    /** Many loads over HTTP, more than the handset has connections; then a plain request. */
    static void http(String origin, int times) {
        System.out.println(origin + "/missing.m3g: " + describe(origin + "/missing.m3g"));
        String[] names = {origin + "/group.m3g", origin + "/outer.m3g"};
        for (int n = 0; n < names.length; n++) {
            String first = null;
            int same = 0;
            for (int i = 0; i < times; i++) {
                String got = describe(names[n]);
                if (first == null) {
                    first = got;
                }
                if (got.equals(first)) {
                    same++;
                } else {
                    System.out.println(names[n] + " load " + (i + 1) + ": " + got);
                }
            }
            System.out.println(names[n] + ": " + same + " of " + times + " loads gave " + first);
        }
        HttpConnection c = null;
        try {
            c = (HttpConnection) Connector.open(origin + "/group.m3g");
            int status = c.getResponseCode();
            InputStream in = c.openInputStream();
            int length = 0;
            while (in.read() >= 0) {
                length++;
            }
            in.close();
            System.out.println("plain: " + status + " " + length + " bytes");
        } catch (IOException e) {
            System.out.println("plain: " + e);
        } finally {
            if (c != null) {
                try {
                    c.close();
                } catch (IOException e) {
                    System.out.println("plain close: " + e);
                }
            }
        }
    }

    static String describe(String name) {
        try {
            Object3D[] roots = Loader.load(name);
            StringBuffer b = new StringBuffer();
            b.append(roots.length);
            for (int i = 0; i < roots.length; i++) {
                b.append(' ').append(describe(roots[i]));
            }
            return b.toString();
        } catch (Throwable t) {
            return t.toString();
        }
    }

    static String describe(Object3D o) {
        String name = o.getClass().getName();
        StringBuffer b = new StringBuffer(name.substring(name.lastIndexOf('.') + 1));
        b.append(':').append(o.getUserID());
        if (o instanceof Image2D) {
            Image2D image = (Image2D) o;
            b.append('(').append(image.getFormat()).append(' ').append(image.getWidth()).append('x')
                    .append(image.getHeight()).append(')');
        }
        if (o instanceof Group) {
            Group group = (Group) o;
            b.append('[');
            for (int i = 0; i < group.getChildCount(); i++) {
                b.append(i > 0 ? " " : "").append(describe(group.getChild(i)));
            }
            b.append(']');
        }
        return b.toString();
    }
}
