package javax.microedition.location;

import java.io.IOException;
import java.util.Enumeration;
import java.util.Vector;

/**
 * The handset's one landmark store, the default one: at most 20 landmarks kept in the
 * project's landmark file. Named stores and categories cannot be made. The landmarks are
 * read once when the store is first asked for; this object then mirrors the native list
 * index for index.
 */
public class LandmarkStore {
    private static final int NOT_SUPPORTED = -3;
    // The store's file cannot keep the landmark's texts as they are (too long, or a
    // character outside Shift_JIS): it is refused rather than changed on the way to disk.
    private static final int NOT_KEPT = -4;
    // The store's file is there but was refused (not a regular file, or too large; the log
    // says which): the store neither shows nor changes landmarks.
    private static final int FILE_REFUSED = -5;
    /** The native answer of a change the landmark file could not take: the refusal names the file and why. */
    private static final int NOT_WRITTEN = -6;
    private static LandmarkStore defaultStore;

    // Read by name by finalize().
    private int handle_;
    private final Vector landmarks = new Vector();
    private boolean refused;
    /** Why the file was refused: the file and the reason. */
    private String refusal;

    private LandmarkStore(int handle) {
        handle_ = handle;
    }

    /** The default store for null; null for any named store (none exists). */
    public static synchronized LandmarkStore getInstance(String storeName) {
        if (storeName != null) {
            return null;
        }
        if (defaultStore == null) {
            int handle = nativeOpenLandmarkStore(null);
            if (handle == 0 || handle == -1) {
                return null;
            }
            LandmarkStore store = new LandmarkStore(handle);
            store.load();
            defaultStore = store;
        }
        return defaultStore;
    }

    public static void createLandmarkStore(String storeName) throws IOException, LandmarkException {
        if (storeName == null) {
            throw new NullPointerException();
        }
        if (nativeCreateLandmarkStore(storeName) == NOT_SUPPORTED) {
            throw new LandmarkException("landmark stores cannot be created");
        }
    }

    /** No named store exists, so there is never one to delete. */
    public static void deleteLandmarkStore(String storeName) throws IOException, LandmarkException {
        if (storeName == null) {
            throw new NullPointerException();
        }
        nativeDeleteLandmarkStore(storeName);
    }

    /** The names of the named stores: null, as there are none. */
    public static String[] listLandmarkStores() throws IOException {
        int count = nativeGetLandmarkStoreList();
        String[] names = new String[count > 0 ? count : 0];
        for (int i = 0; i < names.length; i++) {
            names[i] = nativeGetLandmarkStoreName(i);
        }
        nativeReleaseLandmarkStoreList();
        return names.length == 0 ? null : names;
    }

    private void checkReadable() throws IOException {
        if (refused) {
            throw new IOException("the landmark store's file cannot be read"
                    + (refusal != null ? ": " + refusal : ""));
        }
    }

    private void load() {
        landmarks.removeAllElements();
        int loaded = nativeBeginGetData(handle_);
        refused = loaded == FILE_REFUSED;
        refusal = refused ? nativeGetRefusal() : null;
        if (loaded != 0) {
            return;
        }
        int count = nativeGetNumLandmarks(handle_);
        for (int i = 0; i < count; i++) {
            Landmark landmark = new Landmark();
            if (nativeGetLandmark(handle_, i, landmark) == 0) {
                landmark.store = this;
                landmark.index = landmarks.size();
                landmarks.addElement(landmark);
            }
        }
        nativeEndGetData(handle_);
    }

    private static void throwIfNotWritten(int result) throws IOException {
        if (result == NOT_WRITTEN) {
            throw new IOException(nativeGetRefusal());
        }
    }

    public synchronized void addLandmark(Landmark landmark, String category) throws IOException {
        if (landmark == null) {
            throw new NullPointerException();
        }
        if (category != null) {
            throw new IllegalArgumentException("no such category");
        }
        checkReadable();
        if (landmark.store == this) {
            return;
        }
        int result = nativeAddLandmark(handle_, landmark);
        if (result == NOT_KEPT) {
            throw new IllegalArgumentException(nativeGetRefusal());
        }
        throwIfNotWritten(result);
        if (result != 0) {
            throw new IOException("the landmark store is full or cannot be written");
        }
        landmark.store = this;
        landmark.index = landmarks.size();
        landmarks.addElement(landmark);
    }

    /** All landmarks; null when the store holds none. */
    public synchronized Enumeration getLandmarks() throws IOException {
        checkReadable();
        return landmarks.isEmpty() ? null : copy(landmarks).elements();
    }

    /** The landmarks of the category (null: any) with the name (null: any); null when none. */
    public synchronized Enumeration getLandmarks(String category, String name) throws IOException {
        checkReadable();
        if (category != null) {
            return null;
        }
        Vector found = new Vector();
        for (int i = 0; i < landmarks.size(); i++) {
            Landmark landmark = (Landmark) landmarks.elementAt(i);
            if (name == null || name.equals(landmark.getName())) {
                found.addElement(landmark);
            }
        }
        return found.isEmpty() ? null : found.elements();
    }

    public synchronized Enumeration getLandmarks(String category, double minLatitude, double maxLatitude,
            double minLongitude, double maxLongitude) throws IOException {
        if (!(minLatitude >= -90 && maxLatitude <= 90 && minLatitude <= maxLatitude)
                || !(minLongitude >= -180 && minLongitude < 180 && maxLongitude >= -180 && maxLongitude < 180)) {
            throw new IllegalArgumentException("bad area");
        }
        checkReadable();
        if (category != null) {
            return null;
        }
        Vector found = new Vector();
        for (int i = 0; i < landmarks.size(); i++) {
            Landmark landmark = (Landmark) landmarks.elementAt(i);
            QualifiedCoordinates c = landmark.getQualifiedCoordinates();
            if (c == null || c.getLatitude() < minLatitude || c.getLatitude() > maxLatitude) {
                continue;
            }
            double longitude = c.getLongitude();
            // An area whose minimum lies east of its maximum crosses the 180th meridian.
            boolean inside = minLongitude <= maxLongitude ? longitude >= minLongitude && longitude <= maxLongitude
                    : longitude >= minLongitude || longitude <= maxLongitude;
            if (inside) {
                found.addElement(landmark);
            }
        }
        return found.isEmpty() ? null : found.elements();
    }

    /** Categories are not kept: the landmark is in none. */
    public void removeLandmarkFromCategory(Landmark landmark, String category) throws IOException {
        if (landmark == null || category == null) {
            throw new NullPointerException();
        }
    }

    public synchronized void updateLandmark(Landmark landmark) throws IOException, LandmarkException {
        if (landmark == null) {
            throw new NullPointerException();
        }
        if (landmark.store != this) {
            throw new LandmarkException("the landmark is not in this store");
        }
        checkReadable();
        int result = nativeUpdateLandmark(handle_, landmark.index, landmark);
        if (result == NOT_KEPT) {
            throw new IllegalArgumentException(nativeGetRefusal());
        }
        throwIfNotWritten(result);
        if (result != 0) {
            throw new IOException("the landmark store cannot be written");
        }
    }

    public synchronized void deleteLandmark(Landmark landmark) throws IOException, LandmarkException {
        if (landmark == null) {
            throw new NullPointerException();
        }
        if (landmark.store != this) {
            throw new LandmarkException("the landmark is not in this store");
        }
        checkReadable();
        int result = nativeDeleteLandmark(handle_, landmark.index);
        throwIfNotWritten(result);
        if (result != 0) {
            throw new IOException("the landmark store cannot be written");
        }
        landmarks.removeElementAt(landmark.index);
        landmark.store = null;
        landmark.index = -1;
        for (int i = 0; i < landmarks.size(); i++) {
            ((Landmark) landmarks.elementAt(i)).index = i;
        }
    }

    /** The store has no categories. */
    public Enumeration getCategories() {
        int count = nativeGetNumCategories(handle_);
        Vector names = new Vector();
        for (int i = 0; i < count; i++) {
            Category category = new Category(null);
            if (nativeGetCategory(handle_, i, category) == 0 && category.name() != null) {
                names.addElement(category.name());
            }
        }
        return names.elements();
    }

    public void addCategory(String categoryName) throws LandmarkException, IOException {
        if (categoryName == null) {
            throw new NullPointerException();
        }
        if (nativeAddCategory(handle_, new Category(categoryName)) != 0) {
            throw new LandmarkException("categories cannot be added");
        }
    }

    /** No category exists, so there is never one to delete. */
    public void deleteCategory(String categoryName) throws LandmarkException, IOException {
        if (categoryName == null) {
            throw new NullPointerException();
        }
    }

    private static Vector copy(Vector from) {
        Vector to = new Vector(from.size());
        for (int i = 0; i < from.size(); i++) {
            to.addElement(from.elementAt(i));
        }
        return to;
    }

    protected native void finalize();

    private static native int nativeOpenLandmarkStore(String name);

    private static native int nativeCreateLandmarkStore(String name);

    private static native int nativeDeleteLandmarkStore(String name);

    private static native int nativeGetLandmarkStoreList();

    private static native String nativeGetLandmarkStoreName(int index);

    private static native void nativeReleaseLandmarkStoreList();

    private static native int nativeBeginGetData(int handle);

    private static native void nativeEndGetData(int handle);

    private static native int nativeGetNumCategories(int handle);

    private static native int nativeGetNumLandmarks(int handle);

    private static native int nativeGetCategory(int handle, int index, Category category);

    private static native int nativeAddCategory(int handle, Category category);

    private static native int nativeUpdateCategory(int handle, int index, Category category);

    private static native int nativeDeleteCategory(int handle, int index);

    private static native int nativeGetLandmark(int handle, int index, Landmark landmark);

    private static native int nativeAddLandmark(int handle, Landmark landmark);

    private static native int nativeUpdateLandmark(int handle, int index, Landmark landmark);

    private static native int nativeDeleteLandmark(int handle, int index);

    /** Why the last add or update was not kept: the field at fault and the rule it broke. */
    private static native String nativeGetRefusal();
}
