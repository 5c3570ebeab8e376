package com.nuvix.phonedata;

import java.io.IOException;
import java.util.Enumeration;

/** An opened phone-data store. Every method but close throws IOException once it is closed. */
public interface PhoneDataList {
    /** The number of elements. */
    int size() throws IOException;

    /** The elements (DataElement) in the store's order. */
    Enumeration elements() throws IOException;

    /** The most elements the store holds. */
    int getMaxCount() throws IOException;

    /** Closes the store; closing twice does nothing. */
    void close() throws IOException;
}
