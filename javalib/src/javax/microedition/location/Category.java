package javax.microedition.location;

/** A landmark category as the store's natives read it: its name and member flags. */
final class Category {
    // Read by name by the natives.
    private String name_;
    private boolean[] landmarks_;

    Category(String name) {
        name_ = name;
        landmarks_ = new boolean[0];
    }

    String name() {
        return name_;
    }
}
