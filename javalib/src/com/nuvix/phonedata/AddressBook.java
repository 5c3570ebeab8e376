package com.nuvix.phonedata;

import java.io.IOException;
import java.util.Enumeration;

/** The address book. */
public interface AddressBook extends PhoneDataList {
    int SEARCH_GROUP = 1;
    int SEARCH_KANA_ROW = 2;
    int SEARCH_PHONE_NUMBER = 3;
    int SEARCH_MAIL_ADDRESS = 4;

    /** The entries found by kind (SEARCH_...) and key, in id order. */
    Enumeration search(int kind, String key) throws IOException;

    /** A new entry to fill and add. */
    AddressData newElement();

    /** Adds the entry (saved to the address file when the book closes). */
    void addElement(AddressData data) throws IOException;

    /** The name of group 0 to 10, or null. */
    String getGroupName(int group);

    /** The group numbers that have a name. */
    int[] getGroupNumbers();

    /** The entry in exchange form. */
    byte[] exportElement(DataElement element) throws IOException;
}
