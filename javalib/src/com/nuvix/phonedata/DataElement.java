package com.nuvix.phonedata;

/** One element of a phone-data store: an address-book entry or a mail. */
public interface DataElement {
    /** The element's id within its store. */
    int getElementId();
}
