import java.util.Enumeration;

import javax.microedition.location.AddressInfo;
import javax.microedition.location.Coordinates;
import javax.microedition.location.Criteria;
import javax.microedition.location.Landmark;
import javax.microedition.location.LandmarkException;
import javax.microedition.location.LandmarkStore;
import javax.microedition.location.Location;
import javax.microedition.location.LocationListener;
import javax.microedition.location.LocationProvider;
import javax.microedition.location.ProximityListener;
import javax.microedition.location.QualifiedCoordinates;
import javax.microedition.midlet.MIDlet;

import com.nuvix.system.MotionDetectiveSensor;
import com.nuvix.system.PostureInfo;

/**
 * Prints what the location API answers. "Location-Mode: file" walks the location file
 * (one-shot, listener, proximity, reset), the distance table, the landmark store and the
 * motion sensor, and ends with its listener still running; "dialog" asks for one position
 * that the developer types.
 */
public class LocationMidlet extends MIDlet implements LocationListener, ProximityListener {
    private int updates;

    protected void startApp() {
        new Thread() {
            public void run() {
                try {
                    if ("dialog".equals(getAppProperty("Location-Mode"))) {
                        dialog();
                    } else {
                        file();
                    }
                } catch (Throwable e) {
                    System.out.println("failed " + e);
                }
            }
        }.start();
    }

    private void dialog() throws Exception {
        LocationProvider provider = LocationProvider.getInstance(null);
        System.out.println("asking");
        Location location = provider.getLocation(1);
        print("dialog", location);
        System.out.println("done");
    }

    private void file() throws Exception {
        LocationProvider provider = LocationProvider.getInstance(new Criteria());
        System.out.println("state " + provider.getState());
        long before = System.currentTimeMillis();
        Location first = provider.getLocation(1);
        long after = System.currentTimeMillis();
        print("one-shot", first);
        long stamp = first.getTimestamp();
        System.out.println("stamp waited=" + (stamp - before >= 900) + " before-answer=" + (stamp <= after)
                + " method=" + first.getLocationMethod());
        System.out.println("last " + LocationProvider.getLastKnownLocation().getQualifiedCoordinates().getLatitude());

        reset(provider);

        LocationProvider.addProximityListener(this, new Coordinates(35.2, 139.2, 0), 500);
        provider.setLocationListener(this, 1, -1, -1);
        synchronized (this) {
            while (updates < 4) {
                wait();
            }
        }
        distances();
        conversions();
        landmarks();
        motion();
        System.out.println("done");
        // The listener still runs: the end of the MIDlet must stop it.
        notifyDestroyed();
    }

    private void reset(final LocationProvider provider) throws Exception {
        Thread waiting = new Thread() {
            public void run() {
                try {
                    provider.getLocation(10);
                    System.out.println("reset not interrupted");
                } catch (InterruptedException e) {
                    System.out.println("reset interrupted");
                } catch (Exception e) {
                    System.out.println("reset failed " + e);
                }
            }
        };
        waiting.start();
        Thread.sleep(300);
        provider.reset();
        waiting.join();
    }

    private static void distances() {
        double[][] pairs = {{35, 139, 36, 139}, {35, 139, 34, 138}, {90, 0, 80, 90}, {-90, 0, -80, -45},
                {0, 179.5, 0, -179.5}, {0, 0, 0, -180}, {35.6812, 139.7671, 35.6812, 139.7671}};
        for (int i = 0; i < pairs.length; i++) {
            Coordinates from = new Coordinates(pairs[i][0], pairs[i][1], 0);
            Coordinates to = new Coordinates(pairs[i][2], pairs[i][3], 100);
            System.out.println("geo " + i + " " + from.distance(to) + " " + from.azimuthTo(to));
        }
    }

    // Both conversions of Coordinates: the texts of the edges, and every text read back to
    // within one unit of its last digit, over the edges and random values.
    private static void conversions() {
        double[] edges = {0, 61.05, -80.25, 1e-6, 179.99999999, -179.99999999, -180, 179.5, 0.5 / 3600,
                59.9999999 / 60, -0.0000001, 90, -90, 12.345678};
        System.out.println("convert " + Coordinates.convert(61.05, Coordinates.DD_MM_SS) + " "
                + Coordinates.convert(-80.25, Coordinates.DD_MM_SS) + " " + Coordinates.convert(1e-6, Coordinates.DD_MM_SS)
                + " " + Coordinates.convert(179.99999999, Coordinates.DD_MM_SS) + " "
                + Coordinates.convert(179.99999999, Coordinates.DD_MM) + " " + Coordinates.convert(61.05, Coordinates.DD_MM)
                + " " + Coordinates.convert(-180, Coordinates.DD_MM_SS) + " " + Coordinates.convert(0, Coordinates.DD_MM));
        java.util.Random random = new java.util.Random(179);
        int checked = 0;
        String bad = null;
        for (int i = 0; i < edges.length + 5000 && bad == null; i++) {
            double value = i < edges.length ? edges[i] : random.nextDouble() * 360 - 180;
            for (int type = Coordinates.DD_MM_SS; type <= Coordinates.DD_MM && bad == null; type++) {
                String text = Coordinates.convert(value, type);
                double unit = type == Coordinates.DD_MM ? 1e-5 / 60 : 1e-3 / 3600;
                try {
                    double back = Coordinates.convert(text);
                    if (Math.abs(back - value) > unit) {
                        bad = value + " as " + text + " reads " + back;
                    }
                } catch (IllegalArgumentException e) {
                    bad = value + " as " + text + " refused";
                }
                checked++;
            }
        }
        System.out.println("round trip " + checked + " bad=" + bad);
    }

    private static void landmarks() throws Exception {
        LandmarkStore store = LandmarkStore.getInstance(null);
        System.out.println("store same=" + (store == LandmarkStore.getInstance(null)) + " named="
                + LandmarkStore.getInstance("other") + " stores=" + LandmarkStore.listLandmarkStores());
        AddressInfo address = new AddressInfo();
        address.setField(AddressInfo.CITY, "Chiyoda");
        Landmark station = new Landmark("Station", "central \"gate\"",
                new QualifiedCoordinates(35.6812, 139.7671, 12.25f, 3, Float.NaN), address);
        Landmark park = new Landmark("Park", null, null, null);
        store.addLandmark(station, null);
        store.addLandmark(park, null);
        // What the store's file cannot keep is refused, not changed on the way to disk.
        String[] refused = {"12345678901234567890123456789012345678901234567890", "Euro\u20AC Hangul\uD55C"};
        StringBuffer answers = new StringBuffer("refused");
        for (int i = 0; i < refused.length; i++) {
            try {
                store.addLandmark(new Landmark(refused[i], null, null, null), null);
                answers.append(" added");
            } catch (IllegalArgumentException e) {
                answers.append(" IllegalArgumentException");
            }
        }
        try {
            park.setName("1234567890123456789012345678901234567890X");
            store.updateLandmark(park);
            answers.append(" updated");
        } catch (IllegalArgumentException e) {
            answers.append(" IllegalArgumentException");
        }
        park.setName("Park");
        System.out.println(answers.toString());
        System.out.println("landmarks " + names(store.getLandmarks()));
        System.out.println("by name " + names(store.getLandmarks(null, "Park")));
        System.out.println("by category " + store.getLandmarks("Shops", null));
        System.out.println("categories " + store.getCategories().hasMoreElements());
        try {
            store.addCategory("Shops");
            System.out.println("category added");
        } catch (LandmarkException e) {
            System.out.println("category refused");
        }
        park.setDescription("green");
        store.updateLandmark(park);
        store.deleteLandmark(station);
        try {
            store.deleteLandmark(station);
        } catch (LandmarkException e) {
            System.out.println("deleted twice refused");
        }
        System.out.println("after " + names(store.getLandmarks()));
    }

    private static String names(Enumeration landmarks) {
        if (landmarks == null) {
            return "none";
        }
        StringBuffer text = new StringBuffer();
        while (landmarks.hasMoreElements()) {
            text.append(((Landmark) landmarks.nextElement()).getName()).append(';');
        }
        return text.toString();
    }

    private static void motion() {
        System.out.println("msensor available=" + MotionDetectiveSensor.isAvailable());
        MotionDetectiveSensor.start(1);
        System.out.println("msensor state=" + MotionDetectiveSensor.getState() + " count="
                + MotionDetectiveSensor.getStackCount());
        PostureInfo latest = PostureInfo.getLatest();
        System.out.println("msensor latest " + values(latest));
        PostureInfo[] stack = PostureInfo.getStack(2);
        System.out.println("msensor stack " + values(stack[0]) + " " + values(stack[1]));
        System.out.println("msensor too many " + PostureInfo.getStack(4));
        MotionDetectiveSensor.stop();
        System.out.println("msensor stopped state=" + MotionDetectiveSensor.getState());
    }

    private static String values(PostureInfo sample) {
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < PostureInfo.VALUE_COUNT; i++) {
            text.append(i == 0 ? "" : ",").append(sample.getValue(i));
        }
        return text.toString();
    }

    private static void print(String what, Location location) {
        QualifiedCoordinates c = location.getQualifiedCoordinates();
        System.out.println(what + " valid=" + location.isValid() + " lat=" + c.getLatitude() + " lon=" + c.getLongitude()
                + " alt=" + c.getAltitude() + " hacc=" + c.getHorizontalAccuracy() + " vacc=" + c.getVerticalAccuracy());
    }

    public void locationUpdated(LocationProvider provider, Location location) {
        print("update", location);
        boolean first;
        synchronized (this) {
            first = updates++ == 0;
            notifyAll();
        }
        // A listener that fails must not silence the updates after it.
        if (first) {
            throw new Error("the listener fails on purpose");
        }
    }

    public void providerStateChanged(LocationProvider provider, int newState) {
        System.out.println("provider state " + newState);
    }

    public void monitoringStateChanged(boolean active) {
        System.out.println("monitoring " + active);
    }

    public void proximityEvent(Coordinates coordinates, Location location) {
        System.out.println("proximity " + coordinates.getLatitude() + " at " + location.getQualifiedCoordinates().getLatitude());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
