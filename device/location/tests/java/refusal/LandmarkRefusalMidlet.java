import javax.microedition.location.AddressInfo;
import javax.microedition.location.Landmark;
import javax.microedition.location.LandmarkStore;

/**
 * Landmarks that the store refuses and one that it keeps, added and updated: prints
 * "add WHAT: MESSAGE" (or "add WHAT: kept") for each, the same for the updates of the kept
 * one, "landmarks N" and then "done".
 */
public class LandmarkRefusalMidlet extends ConsoleRunMidlet {
    private static String repeat(char c, int count) {
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < count; i++) {
            text.append(c);
        }
        return text.toString();
    }

    private static Landmark withField(int field, String value) {
        AddressInfo address = new AddressInfo();
        address.setField(field, value);
        return new Landmark("Place", null, null, address);
    }

    private static String answer(LandmarkStore store, Landmark landmark, boolean update) {
        try {
            if (update) {
                store.updateLandmark(landmark);
            } else {
                store.addLandmark(landmark, null);
            }
            return "kept";
        } catch (IllegalArgumentException e) {
            return "IllegalArgumentException " + e.getMessage();
        } catch (Exception e) {
            return e.toString();
        }
    }

    void run() throws Exception {
        LandmarkStore store = LandmarkStore.getInstance(null);
        String[] names = {"empty name", "long name", "long description", "euro street", "long postal code",
                "hangul phone number", "kept"};
        Landmark[] landmarks = {
            new Landmark("", null, null, null),
            new Landmark(repeat('n', 41), null, null, null),
            new Landmark("Described", repeat('d', 65), null, null),
            withField(AddressInfo.STREET, "1\u20AC Road"),
            withField(AddressInfo.POSTAL_CODE, "100-0005-00"),
            withField(AddressInfo.PHONE_NUMBER, "03\uD55C"),
            new Landmark("Station", "central", null, null),
        };
        for (int i = 0; i < landmarks.length; i++) {
            System.out.println("add " + names[i] + ": " + answer(store, landmarks[i], false));
        }
        Landmark kept = landmarks[landmarks.length - 1];
        kept.setName("");
        System.out.println("update empty name: " + answer(store, kept, true));
        kept.setName("Station");
        kept.setAddressInfo(withField(AddressInfo.CITY, repeat('c', 41)).getAddressInfo());
        System.out.println("update long city: " + answer(store, kept, true));
        kept.setAddressInfo(null);
        System.out.println("update kept: " + answer(store, kept, true));
        int count = 0;
        for (java.util.Enumeration e = store.getLandmarks(); e != null && e.hasMoreElements(); e.nextElement()) {
            count++;
        }
        System.out.println("landmarks " + count);
    }
}
