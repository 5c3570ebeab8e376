package com.nuvix.phonedata;

import java.io.IOException;

/** The received or the sent mail box. */
public interface MailBox extends PhoneDataList {
    int NEWEST_FIRST = 0;
    int OLDEST_FIRST = 1;

    /** The mails (MailData) in the order given. */
    java.util.Enumeration elements(int order) throws IOException;

    /** Deletes the mail and its file. */
    void delete(DataElement element) throws IOException;

    /** The number of unread mails (received box; 0 for the sent box). */
    int getUnreadCount() throws IOException;
}
