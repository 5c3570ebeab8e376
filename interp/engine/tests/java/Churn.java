/**
 * Allocation churn: objects and arrays of many sizes made in constructors and in the
 * middle of expressions, where the operands already pushed must survive the collections
 * the allocation may run; long arrays among the short ones; every survivor is checked.
 */
public class Churn {
    static class Node {
        int value;
        Node next;
        int[] payload;

        Node(int value, Node next) {
            this.value = value;
            this.next = next;
            // The receiver waits on the operand stack while the array is made.
            this.payload = new int[value & 15];
            for (int i = 0; i < payload.length; i++) payload[i] = value + i;
        }

        int sum() {
            int s = value;
            for (int i = 0; i < payload.length; i++) s += payload[i];
            return s;
        }
    }

    static class Pair {
        Object first, second;

        Pair(Object first, Object second) {
            this.first = first;
            this.second = second;
        }
    }

    static long check(Node list) {
        long s = 0;
        int expected = -1;
        for (Node n = list; n != null; n = n.next) {
            if (expected >= 0 && n.value != expected) return -1;
            expected = n.value - 1;
            s += n.sum();
        }
        return s;
    }

    public static void main(String[] args) {
        long total = 0;
        Node kept = null;
        for (int round = 0; round < 30; round++) {
            Node list = null;
            for (int i = 0; i < 200; i++) list = new Node(i, list);
            // Arguments made one after the other, the earlier ones on the stack meanwhile.
            Pair p = new Pair(new Node(round, null), new Pair(new int[round % 7], new Node(round + 1, list)));
            int[] big = new int[3000 + round];
            big[big.length - 1] = round;
            byte[] bytes = new byte[round * 13];
            long[] longs = new long[round % 5];
            char[] chars = new char[1 + round % 3];
            Object[] refs = new Object[33];
            refs[round % 33] = list;
            total += check(list) + ((Node) p.first).sum() + ((Node) ((Pair) p.second).second).sum();
            total += ((int[]) ((Pair) p.second).first).length + big[big.length - 1] + bytes.length + longs.length;
            total += chars.length + ((Node) refs[round % 33]).value;
            // A few survive every collection of the run.
            if (round % 5 == 0) kept = new Node(round, kept);
        }
        long keptSum = 0;
        int keptCount = 0;
        for (Node n = kept; n != null; n = n.next) {
            keptSum += n.sum();
            keptCount++;
        }
        System.out.println("total " + total);
        System.out.println("kept " + keptCount + " " + keptSum);
        int[][] empty = new int[4][0];
        System.out.println("empty " + empty.length + " " + empty[3].length + " " + new Object[0].length);
    }
}
