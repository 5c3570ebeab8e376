import com.ombrel.graphics.j3d.AffineTrans;
import com.ombrel.graphics.j3d.Effect3D;
import com.ombrel.graphics.j3d.Figure;
import com.ombrel.graphics.j3d.FigureLayout;
import com.ombrel.graphics.j3d.Graphics3D;
import com.ombrel.graphics.j3d.Texture;
import com.ombrel.graphics.j3d.Util3D;
import com.ombrel.graphics.j3d.Vector3D;
import javax.microedition.lcdui.Image;

/**
 * The 3D natives' checks under vmrun: every array a drawing hands on is checked against
 * what the primitive kind and count need, bad values and missing objects are refused with
 * the exception of their kind, and untrusted bytes and names are refused without harm.
 */
public class J3dRules {
    static Graphics3D g = (Graphics3D) Image.createImage(64, 64).getGraphics();
    static FigureLayout layout = new FigureLayout();
    static Effect3D effect = new Effect3D();

    interface Case {
        void run() throws Exception;
    }

    static void expect(String name, Case c) {
        String result;
        try {
            c.run();
            result = "ok";
        } catch (Throwable e) {
            result = e.getClass().getName();
        }
        System.out.println(name + ": " + result);
    }

    /** As expect, with the exception's message. */
    static void expectMessage(String name, Case c) {
        String result;
        try {
            c.run();
            result = "ok";
        } catch (Throwable e) {
            result = e.toString();
        }
        System.out.println(name + ": " + result);
    }

    static void primitives(int command, int count, int[] v, int[] n, int[] t, int[] c) {
        g.renderPrimitives(null, 0, 0, layout, effect, command, count, v, n, t, c);
    }

    public static void main(String[] args) {
        layout.setPerspective(1, 4000, 512);
        layout.setCenter(32, 32);
        AffineTrans ahead = new AffineTrans();
        ahead.m23 = 400;
        layout.setAffineTrans(ahead);
        expect("5 points, a colour each", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_POINTS | Graphics3D.PDATA_COLOR_PER_FACE, 5, new int[15], null, null,
                        new int[5]);
            }
        });
        expect("5 points from 14 ints", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_POINTS | Graphics3D.PDATA_COLOR_PER_FACE, 5, new int[14], null, null,
                        new int[5]);
            }
        });
        expect("5 points, 4 colours", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_POINTS | Graphics3D.PDATA_COLOR_PER_FACE, 5, new int[15], null, null,
                        new int[4]);
            }
        });
        expect("a triangle with one texture coordinate set for all", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_TRIANGLES | 0x1000, 1, new int[9], null, new int[8], null);
            }
        });
        expect("a triangle with texture coordinates but no texture", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_TRIANGLES | 0x3000, 1, new int[9], null, new int[6], null);
            }
        });
        expect("a quad with normals of mode 0x100", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_QUADS | 0x100, 1, new int[12], new int[3], null, null);
            }
        });
        expect("a quad with a normal per vertex from 11 ints", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_QUADS | Graphics3D.PDATA_NORMAL_PER_VERTEX, 1, new int[12],
                        new int[11], null, null);
            }
        });
        expect("kind 0", new Case() {
            public void run() {
                primitives(0, 1, new int[3], null, null, null);
            }
        });
        expect("kind 6", new Case() {
            public void run() {
                primitives(0x06000000, 1, new int[3], null, null, null);
            }
        });
        expect("0 lines", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_LINES, 0, new int[6], null, null, null);
            }
        });
        expect("256 points, past the command word's count bits", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_POINTS, 256, new int[768], null, null, null);
            }
        });
        expect("300 points from 899 ints", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_POINTS, 300, new int[899], null, null, null);
            }
        });
        expect("300 triangles, a colour each, 299 colours", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_TRIANGLES | Graphics3D.PDATA_COLOR_PER_FACE, 300, new int[2700], null,
                        null, new int[299]);
            }
        });
        expect("300 triangles, a colour each", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_TRIANGLES | Graphics3D.PDATA_COLOR_PER_FACE, 300, new int[2700], null,
                        null, new int[300]);
            }
        });
        expect("-1 points", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_POINTS, -1, new int[3], null, null, null);
            }
        });
        expect("no vertices", new Case() {
            public void run() {
                primitives(Graphics3D.PRIMITVE_POINTS, 1, null, null, null, null);
            }
        });
        expect("flush", new Case() {
            public void run() {
                g.flush();
            }
        });
        final int[] list = {0xFE000001, 0x80000000};
        expect("command list without textures", new Case() {
            public void run() {
                g.drawCommandList((Texture[]) null, 0, 0, layout, effect, list);
            }
        });
        expect("command list with an empty texture array", new Case() {
            public void run() {
                g.drawCommandList(new Texture[0], 0, 0, layout, effect, list);
            }
        });
        expect("command list with a null texture", new Case() {
            public void run() {
                g.drawCommandList(new Texture[1], 0, 0, layout, effect, list);
            }
        });
        expect("no command list", new Case() {
            public void run() {
                g.drawCommandList((Texture[]) null, 0, 0, layout, effect, null);
            }
        });
        expect("command list over an empty transform array", new Case() {
            public void run() {
                FigureLayout empty = new FigureLayout();
                empty.setAffineTrans(new AffineTrans[0]);
                g.drawCommandList((Texture[]) null, 0, 0, empty, effect, list);
            }
        });
        expect("command list over a transform array with a null", new Case() {
            public void run() {
                FigureLayout holed = new FigureLayout();
                holed.setAffineTrans(new AffineTrans[] {new AffineTrans(), null});
                g.drawCommandList((Texture[]) null, 0, 0, holed, effect, list);
            }
        });
        expect("a figure from 3 bytes", new Case() {
            public void run() {
                new Figure(new byte[] {0x4D, 0x42, 3});
            }
        });
        expect("a texture from no bytes", new Case() {
            public void run() {
                new Texture(new byte[0], true);
            }
        });
        expectMessage("a sphere texture from a bitmap of 128x128", new Case() {
            public void run() throws Exception {
                new Texture("/square128.bmp", false);
            }
        });
        expectMessage("a model texture from a bitmap of 128x128", new Case() {
            public void run() throws Exception {
                new Texture("square128.bmp", true);
            }
        });
        expectMessage("a sphere texture from a bitmap that is not one", new Case() {
            public void run() throws Exception {
                new Texture("/J3dRules.class", false);
            }
        });
        expect("a figure from a missing resource", new Case() {
            public void run() throws Exception {
                new Figure("/missing.mbac");
            }
        });
        expect("a figure from a name of 300 characters", new Case() {
            public void run() throws Exception {
                StringBuffer name = new StringBuffer();
                for (int i = 0; i < 300; i++) {
                    name.append('a');
                }
                new Figure(name.toString());
            }
        });
        expect("unit of the zero vector", new Case() {
            public void run() {
                new Vector3D().unit();
            }
        });
        expect("sqrt(-1)", new Case() {
            public void run() {
                Util3D.sqrt(-1);
            }
        });
        expect("view with look parallel to up", new Case() {
            public void run() {
                new AffineTrans().setViewTrans(new Vector3D(), new Vector3D(0, 0, 4096), new Vector3D(0, 0, 10));
            }
        });
        AffineTrans moved = new AffineTrans();
        moved.m03 = 10;
        moved.m13 = 20;
        moved.m23 = 30;
        moved.rotationX(1024);
        System.out.println("rotationX keeps the translation: " + moved.m03 + " " + moved.m13 + " " + moved.m23
                + ", m00 " + moved.m00);
    }
}
