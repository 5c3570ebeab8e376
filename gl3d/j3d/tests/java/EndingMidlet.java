import com.ombrel.graphics.j3d.ActionTable;
import com.ombrel.graphics.j3d.Effect3D;
import com.ombrel.graphics.j3d.Figure;
import com.ombrel.graphics.j3d.FigureLayout;
import com.ombrel.graphics.j3d.Graphics3D;
import com.ombrel.graphics.j3d.Light;
import com.ombrel.graphics.j3d.Texture;
import com.ombrel.graphics.j3d.Vector3D;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

/** Renders the figure into an image and ends before the frame is flushed. */
public class EndingMidlet extends MIDlet {
    protected void startApp() {
        try {
            Texture texture = new Texture("/texture.bmp", true);
            Figure figure = new Figure("/figure.mbac");
            ActionTable actions = new ActionTable("/action.mtra");
            figure.setTexture(texture);
            figure.setPosture(actions, 0, 0);
            FigureLayout layout = new FigureLayout();
            layout.setAffineTrans(FigureMidlet.view(7));
            layout.setPerspective(1, 4000, 512);
            layout.setCenter(60, 60);
            Effect3D effect = new Effect3D(new Light(), Effect3D.NORMAL_SHADING, false, null);
            Graphics g = Image.createImage(120, 120).getGraphics();
            ((Graphics3D) g).renderFigure(figure, 0, 0, layout, effect);
            System.out.println("ending mid-frame");
        } catch (Throwable e) {
            System.out.println("failed: " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
