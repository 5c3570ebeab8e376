package java.lang;

/**
 * Decimal text of float and double values and back. Printing gives the digits the
 * desktop JVM's toString gives: digits are generated until the remaining ones could be
 * dropped without leaving the half-unit interval around the value, with that JVM's
 * rounding decisions kept exactly (see dtoa). Parsing is correctly rounded.
 */
final class FloatingDecimal {
    private static final int EXP_SHIFT = 52;
    private static final long FRACT_HOB = 1L << EXP_SHIFT;
    private static final long SIGNIFICAND_MASK = FRACT_HOB - 1;
    private static final int MAX_SMALL_BIN_EXP = 62;
    private static final int MIN_SMALL_BIN_EXP = -(63 / 3);

    /** 5^i in int and long; the bit lengths of 5^i. */
    private static final int[] SMALL_5_POW = new int[14];
    private static final long[] LONG_5_POW = new long[27];
    private static final int[] N_5_BITS = new int[27];
    /** 10^0 to 10^22, all exact doubles. */
    private static final double[] SMALL_10_POW = new double[23];

    static {
        long p = 1;
        for (int i = 0; i < LONG_5_POW.length; i++) {
            LONG_5_POW[i] = p;
            if (i < SMALL_5_POW.length) {
                SMALL_5_POW[i] = (int) p;
            }
            N_5_BITS[i] = bitLength(p);
            p *= 5;
        }
        double ten = 1.0;
        for (int i = 0; i < SMALL_10_POW.length; i++) {
            SMALL_10_POW[i] = ten;
            ten *= 10.0;
        }
    }

    // One conversion's digits: value = 0.d1d2...dn * 10^decExponent.
    private final char[] digits = new char[24];
    private int nDigits;
    private int decExponent;

    private FloatingDecimal() {
    }

    private static int bitLength(long v) {
        int n = 0;
        while (v != 0) {
            v >>>= 1;
            n++;
        }
        return n;
    }

    private static int trailingZeros(long v) {
        int n = 0;
        while ((v & 1) == 0) {
            v >>>= 1;
            n++;
        }
        return n;
    }

    static String toJavaFormatString(double d) {
        if (d != d) {
            return "NaN";
        }
        long bits = Double.doubleToLongBits(d);
        return fieldsToString(bits < 0, bits & SIGNIFICAND_MASK, (int) ((bits >>> EXP_SHIFT) & 0x7FF), EXP_SHIFT, 1023);
    }

    static String toJavaFormatString(float f) {
        if (f != f) {
            return "NaN";
        }
        int bits = Float.floatToIntBits(f);
        return fieldsToString(bits < 0, bits & 0x7FFFFF, (bits >>> 23) & 0xFF, 23, 127);
    }

    /**
     * The text of a float or a double from its fields: the sign, the fraction of
     * fractionWidth bits and the biased exponent (all ones for the infinities).
     */
    private static String fieldsToString(boolean negative, long fractBits, int binExp, int fractionWidth, int bias) {
        if (binExp == 2 * bias + 1) {
            return negative ? "-Infinity" : "Infinity";
        }
        int nSignificantBits;
        if (binExp == 0) {
            if (fractBits == 0) {
                return negative ? "-0.0" : "0.0";
            }
            int length = bitLength(fractBits);
            int shift = fractionWidth + 1 - length;
            fractBits <<= shift;
            binExp = 1 - shift;
            nSignificantBits = length;
        } else {
            fractBits |= 1L << fractionWidth;
            nSignificantBits = fractionWidth + 1;
        }
        FloatingDecimal fd = new FloatingDecimal();
        fd.dtoa(binExp - bias, fractBits << (EXP_SHIFT - fractionWidth), nSignificantBits);
        return fd.format(negative);
    }

    /**
     * floor of an estimate of log10 of the value 1.fraction * 2^binExp: the tangent of
     * log10 at 1.5, never below the true logarithm, so the first digit may come out 0.
     */
    private static int estimateDecExp(long fractBits, int binExp) {
        double d2 = Double.longBitsToDouble(0x3FF0000000000000L | (fractBits & SIGNIFICAND_MASK));
        double d = (d2 - 1.5) * 0.289529654 + 0.176091259 + (double) binExp * 0.301029995663981;
        int r = (int) d;
        if (d < r) {
            r--;
        }
        return r;
    }

    /** Decimal digits of 10^p2-sized noise below an integer's last significant bit. */
    private static int insignificantDigits(int p2) {
        if (p2 <= 1) {
            return 0;
        }
        long x = 1L << p2;
        int n = 0;
        while (x >= 10) {
            x /= 10;
            n++;
        }
        return n;
    }

    /** The digits of an integer value, the insignificant low ones rounded away. */
    private void developLongDigits(long value, int insignificant) {
        int exponent = 0;
        if (insignificant != 0) {
            long pow10 = LONG_5_POW[insignificant] << insignificant;
            long residue = value % pow10;
            value /= pow10;
            exponent += insignificant;
            if (residue >= (pow10 >> 1)) {
                value++;
            }
        }
        char[] buffer = new char[20];
        int at = buffer.length;
        long c = value % 10;
        value /= 10;
        while (c == 0) {
            exponent++;
            c = value % 10;
            value /= 10;
        }
        while (value != 0) {
            buffer[--at] = (char) ('0' + c);
            exponent++;
            c = value % 10;
            value /= 10;
        }
        buffer[--at] = (char) ('0' + c);
        nDigits = buffer.length - at;
        System.arraycopy(buffer, at, digits, 0, nDigits);
        decExponent = exponent + 1;
    }

    /**
     * The digits of fractBits * 2^(binExp - 52): fractBits has its leading bit at bit 52,
     * nSignificantBits is the precision (below 53 for subnormal values). M is half the
     * spacing of values of that precision (halved again for a power of two), B/S the
     * remaining value and 10S the next digit's unit; a digit ends the conversion when
     * the rest is below M or within M of the next unit. Scientific notation always
     * takes a second digit.
     */
    private void dtoa(int binExp, long fractBits, int nSignificantBits) {
        int tailZeros = trailingZeros(fractBits);
        int nFractBits = EXP_SHIFT + 1 - tailZeros;
        int nTinyBits = Math.max(0, nFractBits - binExp - 1);
        if (binExp <= MAX_SMALL_BIN_EXP && binExp >= MIN_SMALL_BIN_EXP && nTinyBits == 0
                && nFractBits < 64) {
            // An integer held exactly in a long.
            int insignificant = binExp > nSignificantBits ? insignificantDigits(binExp - nSignificantBits - 1) : 0;
            if (binExp >= EXP_SHIFT) {
                fractBits <<= binExp - EXP_SHIFT;
            } else {
                fractBits >>>= EXP_SHIFT - binExp;
            }
            developLongDigits(fractBits, insignificant);
            return;
        }
        int decExp = estimateDecExp(fractBits, binExp);
        int b5 = Math.max(0, -decExp);
        int b2 = b5 + nTinyBits + binExp;
        int s5 = Math.max(0, decExp);
        int s2 = s5 + nTinyBits;
        int m5 = b5;
        int m2 = b2 - nSignificantBits;
        fractBits >>>= tailZeros;
        b2 -= nFractBits - 1;
        int common2 = Math.min(b2, s2);
        b2 -= common2;
        s2 -= common2;
        m2 -= common2;
        if (nFractBits == 1) {
            m2 -= 1;
        }
        if (m2 < 0) {
            b2 -= m2;
            s2 -= m2;
            m2 = 0;
        }
        int bBits = nFractBits + b2 + (b5 < N_5_BITS.length ? N_5_BITS[b5] : b5 * 3);
        int tenSBits = s2 + 1 + (s5 + 1 < N_5_BITS.length ? N_5_BITS[s5 + 1] : (s5 + 1) * 3);
        int n = 0;
        boolean low;
        boolean high;
        long lowDigitDifference;
        int q;
        if (bBits < 64 && tenSBits < 64) {
            if (bBits < 32 && tenSBits < 32) {
                int b = ((int) fractBits * SMALL_5_POW[b5]) << b2;
                int s = SMALL_5_POW[s5] << s2;
                int m = SMALL_5_POW[m5] << m2;
                int tens = s * 10;
                q = b / s;
                b = 10 * (b % s);
                m *= 10;
                low = b < m;
                high = b + m > tens;
                if (q == 0 && !high) {
                    decExp--;
                } else {
                    digits[n++] = (char) ('0' + q);
                }
                if (decExp < -3 || decExp >= 8) {
                    high = low = false;
                }
                while (!low && !high) {
                    q = b / s;
                    b = 10 * (b % s);
                    m *= 10;
                    if (m > 0) {
                        low = b < m;
                        high = b + m > tens;
                    } else {
                        // m overflowed: it is certainly above b, and b + m above tens.
                        low = true;
                        high = true;
                    }
                    digits[n++] = (char) ('0' + q);
                }
                lowDigitDifference = (b << 1) - tens;
            } else {
                long b = (fractBits * LONG_5_POW[b5]) << b2;
                long s = LONG_5_POW[s5] << s2;
                long m = LONG_5_POW[m5] << m2;
                long tens = s * 10L;
                q = (int) (b / s);
                b = 10L * (b % s);
                m *= 10L;
                low = b < m;
                high = b + m > tens;
                if (q == 0 && !high) {
                    decExp--;
                } else {
                    digits[n++] = (char) ('0' + q);
                }
                if (decExp < -3 || decExp >= 8) {
                    high = low = false;
                }
                while (!low && !high) {
                    q = (int) (b / s);
                    b = 10 * (b % s);
                    m *= 10;
                    if (m > 0L) {
                        low = b < m;
                        high = b + m > tens;
                    } else {
                        // m overflowed: it is certainly above b, and b + m above tens.
                        low = true;
                        high = true;
                    }
                    digits[n++] = (char) ('0' + q);
                }
                lowDigitDifference = (b << 1) - tens;
            }
        } else {
            FDBigInt sVal = FDBigInt.pow52(s5, s2);
            FDBigInt bVal = new FDBigInt(fractBits);
            bVal.multiplyPow5(b5);
            bVal.shiftLeft(b2);
            FDBigInt mVal = FDBigInt.pow52(m5 + 1, m2 + 1);
            FDBigInt tenSVal = FDBigInt.pow52(s5 + 1, s2 + 1);
            q = bVal.quotientDigit(sVal);
            low = bVal.compare(mVal) < 0;
            high = tenSVal.compareSum(bVal, mVal) <= 0;
            if (q == 0 && !high) {
                decExp--;
            } else {
                digits[n++] = (char) ('0' + q);
            }
            if (decExp < -3 || decExp >= 8) {
                high = low = false;
            }
            while (!low && !high) {
                q = bVal.quotientDigit(sVal);
                mVal.multiplyAdd(10, 0);
                low = bVal.compare(mVal) < 0;
                high = tenSVal.compareSum(bVal, mVal) <= 0;
                digits[n++] = (char) ('0' + q);
            }
            if (high && low) {
                bVal.shiftLeft(1);
                lowDigitDifference = bVal.compare(tenSVal);
            } else {
                lowDigitDifference = 0L;
            }
        }
        decExponent = decExp + 1;
        nDigits = n;
        if (high) {
            if (low) {
                if (lowDigitDifference == 0L) {
                    // A tie: round to an even last digit.
                    if ((digits[nDigits - 1] & 1) != 0) {
                        roundUp();
                    }
                } else if (lowDigitDifference > 0) {
                    roundUp();
                }
            } else {
                roundUp();
            }
        }
    }

    private void roundUp() {
        int i = nDigits - 1;
        char c = digits[i];
        if (c == '9') {
            while (c == '9' && i > 0) {
                digits[i] = '0';
                c = digits[--i];
            }
            if (c == '9') {
                decExponent++;
                digits[0] = '1';
                return;
            }
        }
        digits[i] = (char) (c + 1);
    }

    /** Plain notation from 10^-3 up to below 10^7, else d.ddddE[-]n. */
    private String format(boolean negative) {
        StringBuffer out = new StringBuffer(26);
        if (negative) {
            out.append('-');
        }
        if (decExponent > 0 && decExponent < 8) {
            int integerDigits = Math.min(nDigits, decExponent);
            out.append(digits, 0, integerDigits);
            if (integerDigits < decExponent) {
                for (int i = integerDigits; i < decExponent; i++) {
                    out.append('0');
                }
                out.append(".0");
            } else {
                out.append('.');
                if (integerDigits < nDigits) {
                    out.append(digits, integerDigits, nDigits - integerDigits);
                } else {
                    out.append('0');
                }
            }
        } else if (decExponent <= 0 && decExponent > -3) {
            out.append("0.");
            for (int i = decExponent; i < 0; i++) {
                out.append('0');
            }
            out.append(digits, 0, nDigits);
        } else {
            out.append(digits[0]);
            out.append('.');
            if (nDigits > 1) {
                out.append(digits, 1, nDigits - 1);
            } else {
                out.append('0');
            }
            out.append('E');
            int e;
            if (decExponent <= 0) {
                out.append('-');
                e = -decExponent + 1;
            } else {
                e = decExponent - 1;
            }
            out.append(e);
        }
        return out.toString();
    }

    /** Significant digits kept when parsing; more only decide a sticky last digit. */
    private static final int MAX_PARSE_DIGITS = 800;

    static double parseDouble(String s) throws NumberFormatException {
        return Double.longBitsToDouble(parse(s, false));
    }

    static float parseFloat(String s) throws NumberFormatException {
        return Float.intBitsToFloat((int) parse(s, true));
    }

    private static NumberFormatException badInput(String s) {
        return new NumberFormatException("For input string: \"" + s + "\"");
    }

    /**
     * Parses [+-] then NaN, Infinity or digits with an optional point and exponent, and an
     * optional f, F, d or D, around blanks; returns the float or double bits of the value
     * correctly rounded to nearest, ties to even.
     */
    private static long parse(String in, boolean isFloat) throws NumberFormatException {
        String s = in.trim();
        int length = s.length();
        if (length == 0) {
            throw new NumberFormatException("empty String");
        }
        int i = 0;
        boolean negative = false;
        char c = s.charAt(0);
        if (c == '-' || c == '+') {
            negative = c == '-';
            i++;
        }
        long sign = negative ? (isFloat ? 0x80000000L : 0x8000000000000000L) : 0L;
        if (i < length && (s.charAt(i) == 'N' || s.charAt(i) == 'I')) {
            if (s.charAt(i) == 'N' && s.regionMatches(false, i, "NaN", 0, 3) && i + 3 == length) {
                return isFloat ? 0x7FC00000L : 0x7FF8000000000000L;
            }
            if (s.charAt(i) == 'I' && s.regionMatches(false, i, "Infinity", 0, 8) && i + 8 == length) {
                return sign | (isFloat ? 0x7F800000L : 0x7FF0000000000000L);
            }
            throw badInput(s);
        }
        char[] kept = new char[MAX_PARSE_DIGITS + 1];
        int nKept = 0;
        boolean sticky = false;
        boolean sawDigit = false;
        boolean sawPoint = false;
        // The value is 0.kept * 10^pointExponent before the exponent part.
        long pointExponent = 0;
        for (; i < length; i++) {
            c = s.charAt(i);
            if (c >= '0' && c <= '9') {
                sawDigit = true;
                if (nKept == 0 && c == '0') {
                    if (sawPoint) {
                        pointExponent--;
                    }
                    continue;
                }
                if (!sawPoint) {
                    pointExponent++;
                }
                if (nKept < MAX_PARSE_DIGITS) {
                    kept[nKept++] = c;
                } else if (c != '0') {
                    sticky = true;
                }
            } else if (c == '.') {
                if (sawPoint) {
                    throw new NumberFormatException("multiple points");
                }
                sawPoint = true;
            } else {
                break;
            }
        }
        if (!sawDigit) {
            throw badInput(s);
        }
        long exponent = 0;
        if (i < length && (s.charAt(i) == 'e' || s.charAt(i) == 'E')) {
            i++;
            boolean negativeExponent = false;
            if (i < length && (s.charAt(i) == '-' || s.charAt(i) == '+')) {
                negativeExponent = s.charAt(i) == '-';
                i++;
            }
            int start = i;
            for (; i < length && s.charAt(i) >= '0' && s.charAt(i) <= '9'; i++) {
                // Far beyond any finite result: saturate instead of overflowing.
                if (exponent < 100000000L) {
                    exponent = exponent * 10 + (s.charAt(i) - '0');
                }
            }
            if (i == start) {
                throw badInput(s);
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
        }
        if (i < length && i == length - 1) {
            c = s.charAt(i);
            if (c == 'f' || c == 'F' || c == 'd' || c == 'D') {
                i++;
            }
        }
        if (i < length) {
            throw badInput(s);
        }
        if (nKept == 0) {
            return sign;
        }
        if (sticky) {
            kept[nKept++] = '1';
        }
        long decExponent = pointExponent + exponent;
        // The value lies in [10^(decExponent-1), 10^decExponent).
        if (decExponent > (isFloat ? 40 : 310)) {
            return sign | (isFloat ? 0x7F800000L : 0x7FF0000000000000L);
        }
        if (decExponent < (isFloat ? -47 : -325)) {
            return sign;
        }
        int scale = (int) decExponent - nKept;
        if (nKept <= (isFloat ? 7 : 15) && scale >= (isFloat ? -10 : -22) && scale <= (isFloat ? 10 : 22)) {
            // The digits and the power of ten are exact in the format, so one correctly
            // rounded multiplication or division gives the correctly rounded value.
            long n = 0;
            for (int k = 0; k < nKept; k++) {
                n = n * 10 + (kept[k] - '0');
            }
            if (isFloat) {
                float f = (float) n;
                float p = (float) SMALL_10_POW[scale < 0 ? -scale : scale];
                return sign | Float.floatToIntBits(scale < 0 ? f / p : f * p);
            }
            double d = (double) n;
            double p = SMALL_10_POW[scale < 0 ? -scale : scale];
            return sign | Double.doubleToLongBits(scale < 0 ? d / p : d * p);
        }
        return sign | toBinary(kept, nKept, scale, isFloat);
    }

    /** The bits of digits * 10^scale rounded to the format's nearest value. */
    private static long toBinary(char[] digits, int n, int scale, boolean isFloat) {
        int precision = isFloat ? 24 : 53;
        int minExponent = isFloat ? -149 : -1074;
        int maxBiased = isFloat ? 0xFF : 0x7FF;
        int bias = isFloat ? 127 : 1023;
        FDBigInt num = new FDBigInt(0L);
        for (int i = 0; i < n; i++) {
            num.multiplyAdd(10, digits[i] - '0');
        }
        FDBigInt den = new FDBigInt(1L);
        if (scale >= 0) {
            num.multiplyPow5(scale);
            num.shiftLeft(scale);
        } else {
            den.multiplyPow5(-scale);
            den.shiftLeft(-scale);
        }
        // e: 2^e <= num/den < 2^(e+1).
        int e = num.bitLength() - den.bitLength();
        if (e >= 0) {
            FDBigInt t = den.copy();
            t.shiftLeft(e);
            if (num.compare(t) < 0) {
                e--;
            }
        } else {
            FDBigInt t = num.copy();
            t.shiftLeft(-e);
            if (t.compare(den) < 0) {
                e--;
            }
        }
        int ulp = Math.max(e - precision + 1, minExponent);
        // q = floor(num / (den * 2^ulp)), the remainder left in num.
        if (ulp >= 0) {
            den.shiftLeft(ulp);
        } else {
            num.shiftLeft(-ulp);
        }
        int qBits = num.bitLength() - den.bitLength() + 1;
        long q = 0;
        if (qBits > 0) {
            FDBigInt d = den.copy();
            d.shiftLeft(qBits - 1);
            for (int bit = qBits - 1; bit >= 0; bit--) {
                q <<= 1;
                if (num.compare(d) >= 0) {
                    num.subtract(d);
                    q |= 1;
                }
                d.shiftRightOne();
            }
        }
        // Round half to even on twice the remainder.
        num.shiftLeft(1);
        int half = num.compare(den);
        if (half > 0 || (half == 0 && (q & 1) != 0)) {
            q++;
        }
        if (q == (1L << precision)) {
            q >>>= 1;
            ulp++;
        }
        if (q < (1L << (precision - 1))) {
            return q;
        }
        long biased = ulp + precision - 1 + bias;
        if (biased >= maxBiased) {
            return isFloat ? 0x7F800000L : 0x7FF0000000000000L;
        }
        return (biased << (precision - 1)) | (q & ((1L << (precision - 1)) - 1));
    }
}
