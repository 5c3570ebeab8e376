package com.ombrel.util;

/** A total order for the elements of a SortedVector. */
public interface Comparable {
    /** Negative, zero or positive as this is below, equal to or above other. */
    int compareTo(Object other);
}
