package com.nuvix.phonedata;

import java.io.IOException;

/** A mail: one read from a mail box, or a new one to send (com.nuvix.system.MailAgent). */
public interface MailData extends DataElement {
    int TYPE_MAIL = 0;
    int TYPE_SHORT_MESSAGE = 1;

    String getFrom();
    String getFromName();
    String[] getTo();
    String[] getCc();
    String getReplyTo();
    long getDate();
    int getMailType();
    boolean isRead();
    int getSendState();
    int getAttachedFileCount();

    String getSubject() throws IOException;
    String getBody() throws IOException;
    /** Attachments are numbered from 1. */
    String getAttachedFileName(int number) throws IOException;
    /** The attachment's bytes followed by one zero byte. */
    byte[] getAttachedFileData(int number) throws IOException;

    /** Marks a received mail read. */
    void setRead() throws IOException;

    void setTo(String[] addresses);
    void setCc(String[] addresses);
    void setReplyTo(String address);
    void setSubject(String subject);
    void setBody(String body);
    void setMailType(int type);
    /** Attaches a file of the data folders by its handset path. */
    void addAttachedFile(String path);
    /** Attaches bytes under a name with their type code (1 to 23). */
    void addAttachedData(String name, byte[] data, int type);
}
