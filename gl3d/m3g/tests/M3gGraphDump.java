import javax.microedition.m3g.AnimationController;
import javax.microedition.m3g.AnimationTrack;
import javax.microedition.m3g.Appearance;
import javax.microedition.m3g.Background;
import javax.microedition.m3g.Camera;
import javax.microedition.m3g.CompositingMode;
import javax.microedition.m3g.Fog;
import javax.microedition.m3g.Group;
import javax.microedition.m3g.Image2D;
import javax.microedition.m3g.IndexBuffer;
import javax.microedition.m3g.KeyframeSequence;
import javax.microedition.m3g.Light;
import javax.microedition.m3g.Material;
import javax.microedition.m3g.Mesh;
import javax.microedition.m3g.MorphingMesh;
import javax.microedition.m3g.Node;
import javax.microedition.m3g.Object3D;
import javax.microedition.m3g.PolygonMode;
import javax.microedition.m3g.SkinnedMesh;
import javax.microedition.m3g.Sprite3D;
import javax.microedition.m3g.Texture2D;
import javax.microedition.m3g.Transform;
import javax.microedition.m3g.VertexArray;
import javax.microedition.m3g.VertexBuffer;
import javax.microedition.m3g.World;

/**
 * Prints every object of a loaded file, found by user ID from its roots, as
 * "obj ID Class key=value ...": what the public API reads back of each property and
 * link (links as the linked object's user ID, 0 for none), for m3g_milestone.py to
 * compare with the values it wrote.
 */
public class M3gGraphDump {
    private final StringBuffer line = new StringBuffer();

    static void dump(Object3D[] roots, int lastId) {
        for (int id = 1; id <= lastId; id++) {
            Object3D o = null;
            for (int r = 0; r < roots.length && o == null; r++) {
                o = roots[r].find(id);
            }
            if (o != null) {
                new M3gGraphDump().describe(id, o);
            }
        }
        World world = null;
        for (int r = 0; r < roots.length; r++) {
            if (roots[r] instanceof World) {
                world = (World) roots[r];
            }
        }
        if (world != null) {
            world.animate(0);
            Material m = ((Mesh) world.getChild(0)).getAppearance(0).getMaterial();
            System.out.println("animated diffuse=" + m.getColor(Material.DIFFUSE));
        }
    }

    static void describeOne(int id, Object3D o) {
        new M3gGraphDump().describe(id, o);
    }

    private M3gGraphDump put(String key, int value) {
        line.append(' ').append(key).append('=').append(value);
        return this;
    }

    private M3gGraphDump put(String key, boolean value) {
        return put(key, value ? 1 : 0);
    }

    private M3gGraphDump put(String key, float value) {
        line.append(' ').append(key).append('=').append(value);
        return this;
    }

    private M3gGraphDump put(String key, Object3D link) {
        return put(key, link == null ? 0 : link.getUserID());
    }

    private M3gGraphDump put(String key, float[] values) {
        line.append(' ').append(key).append('=');
        for (int i = 0; i < values.length; i++) {
            line.append(i == 0 ? "" : ",").append(values[i]);
        }
        return this;
    }

    private M3gGraphDump put(String key, int[] values) {
        line.append(' ').append(key).append('=');
        for (int i = 0; i < values.length; i++) {
            line.append(i == 0 ? "" : ",").append(values[i]);
        }
        return this;
    }

    private void describe(int id, Object3D o) {
        String n = o.getClass().getName();
        line.append("obj ").append(id).append(' ').append(n.substring(n.lastIndexOf('.') + 1));
        put("refs", o.getReferences(null)).put("tracks", o.getAnimationTrackCount());
        if (o instanceof Image2D) {
            Image2D i = (Image2D) o;
            put("format", i.getFormat()).put("width", i.getWidth()).put("height", i.getHeight()).put("mutable",
                    i.isMutable());
        } else if (o instanceof Texture2D) {
            Texture2D t = (Texture2D) o;
            float[] translation = new float[3];
            t.getTranslation(translation);
            put("image", t.getImage()).put("blendColor", t.getBlendColor()).put("blending", t.getBlending());
            put("wrapS", t.getWrappingS()).put("wrapT", t.getWrappingT()).put("levelFilter", t.getLevelFilter());
            put("imageFilter", t.getImageFilter()).put("translation", translation);
        } else if (o instanceof CompositingMode) {
            CompositingMode c = (CompositingMode) o;
            put("depthTest", c.isDepthTestEnabled()).put("depthWrite", c.isDepthWriteEnabled());
            put("colorWrite", c.isColorWriteEnabled()).put("alphaWrite", c.isAlphaWriteEnabled());
            put("blending", c.getBlending()).put("threshold", c.getAlphaThreshold());
            put("offsetFactor", c.getDepthOffsetFactor()).put("offsetUnits", c.getDepthOffsetUnits());
        } else if (o instanceof Fog) {
            Fog f = (Fog) o;
            put("mode", f.getMode()).put("color", f.getColor()).put("density", f.getDensity());
            put("near", f.getNearDistance()).put("far", f.getFarDistance());
        } else if (o instanceof PolygonMode) {
            PolygonMode p = (PolygonMode) o;
            put("culling", p.getCulling()).put("shading", p.getShading()).put("winding", p.getWinding());
            put("twoSided", p.isTwoSidedLightingEnabled()).put("localCamera", p.isLocalCameraLightingEnabled());
            put("perspective", p.isPerspectiveCorrectionEnabled());
        } else if (o instanceof Material) {
            Material m = (Material) o;
            put("ambient", m.getColor(Material.AMBIENT)).put("diffuse", m.getColor(Material.DIFFUSE));
            put("emissive", m.getColor(Material.EMISSIVE)).put("specular", m.getColor(Material.SPECULAR));
            put("shininess", m.getShininess()).put("tracking", m.isVertexColorTrackingEnabled());
        } else if (o instanceof Appearance) {
            Appearance a = (Appearance) o;
            put("layer", a.getLayer()).put("compositing", a.getCompositingMode()).put("fog", a.getFog());
            put("polygon", a.getPolygonMode()).put("material", a.getMaterial()).put("texture0", a.getTexture(0));
            put("texture1", a.getTexture(1));
        } else if (o instanceof Background) {
            Background b = (Background) o;
            put("color", b.getColor()).put("image", b.getImage()).put("modeX", b.getImageModeX());
            put("modeY", b.getImageModeY()).put("crop", new int[] {b.getCropX(), b.getCropY(), b.getCropWidth(),
                    b.getCropHeight()});
            put("depthClear", b.isDepthClearEnabled()).put("colorClear", b.isColorClearEnabled());
        } else if (o instanceof VertexArray) {
            describeArray((VertexArray) o);
        } else if (o instanceof VertexBuffer) {
            VertexBuffer v = (VertexBuffer) o;
            float[] positions = new float[4];
            float[] texCoords = new float[4];
            put("vertices", v.getVertexCount()).put("defaultColor", v.getDefaultColor());
            put("positions", v.getPositions(positions)).put("positionScaleBias", positions);
            put("normals", v.getNormals()).put("colors", v.getColors()).put("texCoords0", v.getTexCoords(0, texCoords));
            float[] texCoords1 = new float[4];
            put("texScaleBias0", texCoords).put("texCoords1", v.getTexCoords(1, texCoords1));
            put("texScaleBias1", texCoords1);
        } else if (o instanceof IndexBuffer) {
            IndexBuffer b = (IndexBuffer) o;
            int[] indices = new int[b.getIndexCount()];
            b.getIndices(indices);
            put("indices", indices);
        } else if (o instanceof Mesh) {
            describeMesh((Mesh) o);
        } else if (o instanceof Sprite3D) {
            Sprite3D s = (Sprite3D) o;
            put("scaled", s.isScaled()).put("image", s.getImage()).put("appearance", s.getAppearance());
            put("crop", new int[] {s.getCropX(), s.getCropY(), s.getCropWidth(), s.getCropHeight()});
        } else if (o instanceof KeyframeSequence) {
            KeyframeSequence k = (KeyframeSequence) o;
            put("keyframes", k.getKeyframeCount()).put("components", k.getComponentCount());
        } else if (o instanceof AnimationTrack) {
            AnimationTrack t = (AnimationTrack) o;
            put("sequence", t.getKeyframeSequence()).put("controller", t.getController());
            put("property", t.getTargetProperty());
        } else if (o instanceof AnimationController) {
            put("weight", ((AnimationController) o).getWeight());
        } else if (o instanceof Camera) {
            float[] p = new float[4];
            put("projection", ((Camera) o).getProjection(p)).put("parameters", p);
        } else if (o instanceof Light) {
            put("mode", ((Light) o).getMode()).put("color", ((Light) o).getColor());
        }
        if (o instanceof World) {
            World w = (World) o;
            put("camera", w.getActiveCamera()).put("background", w.getBackground());
        }
        if (o instanceof Group) {
            Group g = (Group) o;
            int[] children = new int[g.getChildCount()];
            for (int i = 0; i < children.length; i++) {
                children[i] = g.getChild(i).getUserID();
            }
            put("children", children);
        }
        if (o instanceof Node) {
            put("parent", ((Node) o).getParent());
        }
        System.out.println(line.toString());
    }

    private void describeArray(VertexArray a) {
        int n = a.getVertexCount() * a.getComponentCount();
        int[] values = new int[n];
        if (a.getComponentType() == 1) {
            byte[] b = new byte[n];
            a.get(0, a.getVertexCount(), b);
            for (int i = 0; i < n; i++) {
                values[i] = b[i];
            }
        } else {
            short[] s = new short[n];
            a.get(0, a.getVertexCount(), s);
            for (int i = 0; i < n; i++) {
                values[i] = s[i];
            }
        }
        put("vertices", a.getVertexCount()).put("components", a.getComponentCount());
        put("size", a.getComponentType()).put("values", values);
    }

    private void describeMesh(Mesh m) {
        put("vertexBuffer", m.getVertexBuffer()).put("submeshes", m.getSubmeshCount());
        put("indexBuffer0", m.getIndexBuffer(0)).put("appearance0", m.getAppearance(0));
        if (m instanceof MorphingMesh) {
            MorphingMesh mm = (MorphingMesh) m;
            float[] weights = new float[mm.getMorphTargetCount()];
            mm.getWeights(weights);
            put("targets", weights.length).put("target0", mm.getMorphTarget(0)).put("weights", weights);
        }
        if (m instanceof SkinnedMesh) {
            SkinnedMesh s = (SkinnedMesh) m;
            Group skeleton = s.getSkeleton();
            Node bone = skeleton.getChild(0);
            int count = s.getBoneVertices(bone, null, null);
            int[] indices = new int[count];
            float[] weights = new float[count];
            s.getBoneVertices(bone, indices, weights);
            Transform rest = new Transform();
            s.getBoneTransform(bone, rest);
            float[] matrix = new float[16];
            rest.get(matrix);
            put("skeleton", skeleton).put("boneVertices", indices).put("boneWeights", weights);
            put("boneAtRest", matrix);
        }
    }
}
