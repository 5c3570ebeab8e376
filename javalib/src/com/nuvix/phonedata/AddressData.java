package com.nuvix.phonedata;

/** An address-book entry. */
public interface AddressData extends DataElement {
    String getName();
    String getKana();
    String[] getPhoneNumbers();
    String[] getMailAddresses();
    int getGroup();
    boolean isSecret();

    void setId(int id);
    void setName(String name);
    void setKana(String kana);
    void setPhoneNumbers(String[] numbers);
    void setMailAddresses(String[] addresses);
    void setGroup(int group);
    void setSecret(boolean secret);
}
