package java.lang;

/**
 * A mutable unsigned integer of any size for the exact decimal and binary conversions:
 * little-endian 32-bit words, the used count without leading zero words.
 */
final class FDBigInt {
    private int[] words;
    private int size;

    FDBigInt(long value) {
        words = new int[4];
        words[0] = (int) value;
        words[1] = (int) (value >>> 32);
        size = 2;
        trim();
    }

    private FDBigInt(int[] words, int size) {
        this.words = words;
        this.size = size;
    }

    /** 5^p5 * 2^p2. */
    static FDBigInt pow52(int p5, int p2) {
        FDBigInt r = new FDBigInt(1L);
        r.multiplyPow5(p5);
        r.shiftLeft(p2);
        return r;
    }

    FDBigInt copy() {
        int[] w = new int[words.length];
        System.arraycopy(words, 0, w, 0, size);
        return new FDBigInt(w, size);
    }

    boolean isZero() {
        return size == 0;
    }

    private void trim() {
        while (size > 0 && words[size - 1] == 0) {
            size--;
        }
    }

    private void ensure(int n) {
        if (words.length < n) {
            int[] w = new int[n + (n >> 1) + 2];
            System.arraycopy(words, 0, w, 0, size);
            words = w;
        }
    }

    /** this = this * factor + addend, both below 2^31. */
    void multiplyAdd(int factor, int addend) {
        long carry = addend;
        for (int i = 0; i < size; i++) {
            long p = (words[i] & 0xFFFFFFFFL) * factor + carry;
            words[i] = (int) p;
            carry = p >>> 32;
        }
        if (carry != 0) {
            ensure(size + 1);
            words[size++] = (int) carry;
        }
    }

    void multiplyPow5(int p5) {
        while (p5 >= 13) {
            multiplyAdd(1220703125, 0);
            p5 -= 13;
        }
        int f = 1;
        while (p5-- > 0) {
            f *= 5;
        }
        if (f != 1) {
            multiplyAdd(f, 0);
        }
    }

    void shiftLeft(int bits) {
        if (size == 0 || bits == 0) {
            return;
        }
        int wordShift = bits >>> 5;
        int bitShift = bits & 31;
        ensure(size + wordShift + 1);
        if (bitShift == 0) {
            for (int i = size - 1; i >= 0; i--) {
                words[i + wordShift] = words[i];
            }
        } else {
            words[size + wordShift] = words[size - 1] >>> (32 - bitShift);
            for (int i = size - 1; i > 0; i--) {
                words[i + wordShift] = (words[i] << bitShift) | (words[i - 1] >>> (32 - bitShift));
            }
            words[wordShift] = words[0] << bitShift;
        }
        for (int i = 0; i < wordShift; i++) {
            words[i] = 0;
        }
        size += wordShift + 1;
        trim();
    }

    void shiftRightOne() {
        for (int i = 0; i < size; i++) {
            int next = i + 1 < size ? words[i + 1] : 0;
            words[i] = (words[i] >>> 1) | (next << 31);
        }
        trim();
    }

    int bitLength() {
        if (size == 0) {
            return 0;
        }
        int top = words[size - 1];
        int n = 0;
        while (top != 0) {
            top >>>= 1;
            n++;
        }
        return (size - 1) * 32 + n;
    }

    /** Below, equal to or above other: -1, 0, 1. */
    int compare(FDBigInt other) {
        if (size != other.size) {
            return size < other.size ? -1 : 1;
        }
        for (int i = size - 1; i >= 0; i--) {
            if (words[i] != other.words[i]) {
                return (words[i] & 0xFFFFFFFFL) < (other.words[i] & 0xFFFFFFFFL) ? -1 : 1;
            }
        }
        return 0;
    }

    /** this compared with a + b. */
    int compareSum(FDBigInt a, FDBigInt b) {
        FDBigInt sum = a.copy();
        sum.add(b);
        return compare(sum);
    }

    void add(FDBigInt other) {
        int n = size > other.size ? size : other.size;
        ensure(n + 1);
        long carry = 0;
        for (int i = 0; i < n; i++) {
            long a = i < size ? words[i] & 0xFFFFFFFFL : 0;
            long b = i < other.size ? other.words[i] & 0xFFFFFFFFL : 0;
            long s = a + b + carry;
            words[i] = (int) s;
            carry = s >>> 32;
        }
        size = n;
        if (carry != 0) {
            words[size++] = (int) carry;
        }
    }

    /** this -= other; this must not be below other. */
    void subtract(FDBigInt other) {
        long borrow = 0;
        for (int i = 0; i < size; i++) {
            long d = (words[i] & 0xFFFFFFFFL) - (i < other.size ? other.words[i] & 0xFFFFFFFFL : 0) - borrow;
            words[i] = (int) d;
            borrow = (d >> 32) & 1;
        }
        trim();
    }

    /** The quotient this / divisor, which must be small; this keeps the remainder times 10. */
    int quotientDigit(FDBigInt divisor) {
        int q = 0;
        while (compare(divisor) >= 0) {
            subtract(divisor);
            q++;
        }
        multiplyAdd(10, 0);
        return q;
    }

    /** The low 64 bits. */
    long longValue() {
        long lo = size > 0 ? words[0] & 0xFFFFFFFFL : 0;
        long hi = size > 1 ? words[1] & 0xFFFFFFFFL : 0;
        return (hi << 32) | lo;
    }
}
