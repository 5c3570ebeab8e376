import javax.microedition.location.AddressInfo;
import javax.microedition.location.Coordinates;
import javax.microedition.location.Criteria;
import javax.microedition.location.Landmark;
import javax.microedition.location.LandmarkException;
import javax.microedition.location.LandmarkStore;
import javax.microedition.location.LocationException;
import javax.microedition.location.LocationProvider;
import javax.microedition.location.Orientation;
import javax.microedition.location.ProximityListener;
import javax.microedition.location.QualifiedCoordinates;

/** The location API's argument rules and its answers without a project or a position. */
public class LocationApiTest {
    interface Action {
        Object run() throws Exception;
    }

    static void check(String what, Action action) {
        try {
            System.out.println(what + " = " + action.run());
        } catch (Exception e) {
            String name = e.getClass().getName();
            System.out.println(what + " threw " + name.substring(name.lastIndexOf('.') + 1));
        }
    }

    public static void main(String[] args) {
        check("convert 61.51 DD_MM", new Action() {
            public Object run() { return Coordinates.convert(61.51, Coordinates.DD_MM); }
        });
        check("convert 61.51 DD_MM_SS", new Action() {
            public Object run() { return Coordinates.convert(61.51, Coordinates.DD_MM_SS); }
        });
        check("convert -35.5 DD_MM", new Action() {
            public Object run() { return Coordinates.convert(-35.5, Coordinates.DD_MM); }
        });
        check("convert 180 DD_MM", new Action() {
            public Object run() { return Coordinates.convert(180, Coordinates.DD_MM); }
        });
        check("convert type 3", new Action() {
            public Object run() { return Coordinates.convert(1, 3); }
        });
        final String[] texts = {"61:30.6", "-35:30", "61:30:36", "35", "35:60", "181:00", "35:3a", "035:30", "1:30:60"};
        for (int i = 0; i < texts.length; i++) {
            final String text = texts[i];
            check("parse " + text, new Action() {
                public Object run() { return new Double(Math.floor(Coordinates.convert(text) * 1e6 + 0.5) / 1e6); }
            });
        }
        check("parse null", new Action() {
            public Object run() { return new Double(Coordinates.convert(null)); }
        });
        check("latitude 91", new Action() {
            public Object run() { return new Coordinates(91, 0, 0); }
        });
        check("longitude 180", new Action() {
            public Object run() { return new Coordinates(0, 180, 0); }
        });
        check("longitude -180", new Action() {
            public Object run() { return new Double(new Coordinates(0, -180, 0).getLongitude()); }
        });
        check("latitude NaN", new Action() {
            public Object run() { return new Coordinates(Double.NaN, 0, 0); }
        });
        check("negative accuracy", new Action() {
            public Object run() { return new QualifiedCoordinates(0, 0, 0, -1, 0); }
        });
        check("distance to null", new Action() {
            public Object run() { return new Float(new Coordinates(0, 0, 0).distance(null)); }
        });
        check("address field 0", new Action() {
            public Object run() { return new AddressInfo().getField(0); }
        });
        check("landmark without name", new Action() {
            public Object run() { return new Landmark(null, null, null, null); }
        });
        check("criteria defaults", new Action() {
            public Object run() {
                Criteria c = new Criteria();
                return c.isAllowedToCost() + " " + c.getHorizontalAccuracy() + " " + c.isAltitudeRequired();
            }
        });
        check("orientation without a compass", new Action() {
            public Object run() throws Exception { return Orientation.getOrientation(); }
        });
        check("last known before any position", new Action() {
            public Object run() { return LocationProvider.getLastKnownLocation(); }
        });
        check("proximity radius 0", new Action() {
            public Object run() throws Exception {
                LocationProvider.addProximityListener(new ProximityListener() {
                    public void monitoringStateChanged(boolean active) {
                    }

                    public void proximityEvent(Coordinates c, javax.microedition.location.Location l) {
                    }
                }, new Coordinates(0, 0, 0), 0);
                return "added";
            }
        });
        check("named store", new Action() {
            public Object run() { return LandmarkStore.getInstance("mine"); }
        });
        check("store list", new Action() {
            public Object run() throws Exception { return LandmarkStore.listLandmarkStores(); }
        });
        check("create store", new Action() {
            public Object run() throws Exception {
                LandmarkStore.createLandmarkStore("mine");
                return "created";
            }
        });
    }
}
