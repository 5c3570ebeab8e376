// The program of the heap-report test: a known number of Items, kept alive through a
// collection.
public class HeapTarget {
    static final int COUNT = 300;
    static Item[] kept;

    public static void main(String[] args) {
        kept = new Item[COUNT];
        for (int i = 0; i < COUNT; i++) {
            kept[i] = new Item(i);
        }
        System.gc();
        System.out.println("kept " + kept.length);
    }
}

class Item {
    int value;

    Item(int value) {
        this.value = value;
    }
}
