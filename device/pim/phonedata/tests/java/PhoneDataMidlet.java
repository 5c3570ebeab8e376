import com.nuvix.phonedata.AddressBook;
import com.nuvix.phonedata.AddressData;
import com.nuvix.phonedata.MailBox;
import com.nuvix.phonedata.MailData;
import com.nuvix.phonedata.PhoneDataConnector;
import com.nuvix.system.MailAgent;
import com.nuvix.system.MailAgentListener;

import java.io.IOException;
import java.util.Enumeration;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * Works the three phone-data stores and prints what it sees: counts, the received box
 * newest first, one mail with its subject, body and attachment, marking it read, deleting
 * another, a remainder fetch, the address book searched by kana row and group and one
 * entry added, then two mails sent through the mail agent (the test answers the dialogs)
 * and the sent box listed with the send states.
 */
public class PhoneDataMidlet extends MIDlet implements MailAgentListener {
    private final Object events = new Object();
    private int sentResult = 99;
    private int remainderResult = 99;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }
        });
        new Thread() {
            public void run() {
                try {
                    exercise();
                } catch (Throwable t) {
                    System.out.println("failed " + t);
                }
                System.out.println("done");
            }
        }.start();
    }

    private void exercise() throws IOException, InterruptedException {
        System.out.println("counts " + PhoneDataConnector.getElementCount(PhoneDataConnector.RECEIVED_MAIL) + " "
                + PhoneDataConnector.getElementCount(PhoneDataConnector.SENT_MAIL) + " "
                + PhoneDataConnector.getElementCount(PhoneDataConnector.ADDRESS_BOOK) + " rest "
                + PhoneDataConnector.getRestCount(PhoneDataConnector.ADDRESS_BOOK) + " "
                + PhoneDataConnector.getRestCount(PhoneDataConnector.RECEIVED_MAIL));
        MailAgent.setListener(this);

        MailBox received = (MailBox) PhoneDataConnector.open(PhoneDataConnector.RECEIVED_MAIL);
        try {
            PhoneDataConnector.open(PhoneDataConnector.RECEIVED_MAIL);
            System.out.println("opened twice");
        } catch (IOException e) {
            System.out.println("second open refused");
        }
        MailData picture = null, first = null, partial = null;
        StringBuffer subjects = new StringBuffer();
        for (Enumeration e = received.elements(MailBox.NEWEST_FIRST); e.hasMoreElements();) {
            MailData mail = (MailData) e.nextElement();
            subjects.append(' ').append(mail.getSubject());
            if ("pic".equals(mail.getSubject())) picture = mail;
            if ("one".equals(mail.getSubject())) first = mail;
            if ("part".equals(mail.getSubject())) partial = mail;
        }
        System.out.println("received " + received.size() + " unread " + received.getUnreadCount() + subjects);
        byte[] data = picture.getAttachedFileData(1);
        System.out.println("mail from " + picture.getFrom() + " to " + picture.getTo()[0] + " subject "
                + picture.getSubject() + " body " + picture.getBody().trim() + " attached "
                + picture.getAttachedFileCount() + " " + picture.getAttachedFileName(1) + " " + data.length
                + " last " + data[data.length - 1] + " read " + picture.isRead());
        picture.setRead();
        System.out.println("marked read " + picture.isRead() + " unread " + received.getUnreadCount());
        try {
            picture.getAttachedFileName(2);
            System.out.println("attachment 2 found");
        } catch (IOException e) {
            System.out.println("attachment 2 IOException");
        }
        received.delete(first);
        System.out.println("deleted size " + received.size());
        try {
            first.getBody();
            System.out.println("deleted body read");
        } catch (IOException e) {
            System.out.println("deleted body IOException");
        }
        System.out.println("remainder asked " + MailAgent.receiveRemainder(partial));
        System.out.println("remainder event " + waitFor(false));
        received.close();
        try {
            received.size();
            System.out.println("closed box answered");
        } catch (IOException e) {
            System.out.println("closed box IOException");
        }
        try {
            picture.getBody();
            picture.getAttachedFileData(1);
            System.out.println("closed mail answered");
        } catch (IOException e) {
            System.out.println("closed mail IOException");
        }

        AddressBook book = (AddressBook) PhoneDataConnector.open(PhoneDataConnector.ADDRESS_BOOK);
        System.out.println("book " + book.size() + " listed" + names(book.elements()) + " row ta"
                + names(book.search(AddressBook.SEARCH_KANA_ROW, "\uFF80")) + " group 2"
                + names(book.search(AddressBook.SEARCH_GROUP, "2")) + " mail"
                + names(book.search(AddressBook.SEARCH_MAIL_ADDRESS, "hanako@example.jp")));
        AddressData jiro = book.newElement();
        jiro.setName("Jiro");
        jiro.setKana("\uFF7C\uFF9E\uFF9B\uFF73");
        jiro.setPhoneNumbers(new String[] {"090-1234-5678"});
        jiro.setMailAddresses(new String[] {"jiro@example.jp"});
        jiro.setGroup(2);
        book.addElement(jiro);
        AddressData bad = book.newElement();
        bad.setName("Bad");
        bad.setPhoneNumbers(new String[] {"03 1111"});
        try {
            book.addElement(bad);
            System.out.println("bad entry added");
        } catch (IOException e) {
            System.out.println("bad entry " + e.getMessage());
        }
        System.out.println("added " + book.size() + " group 2" + names(book.search(AddressBook.SEARCH_GROUP, "2")));
        book.close();

        MailData mail = MailAgent.newMail();
        mail.setTo(new String[] {"friend@example.jp"});
        mail.setSubject("Hello");
        mail.setBody("Hi there");
        mail.addAttachedFile("/ms/Pictures/photo.png");
        System.out.println("measure " + MailAgent.measure(mail));
        System.out.println("send " + MailAgent.send(mail));
        System.out.println("sent event " + waitFor(true));
        MailData again = MailAgent.newMail();
        again.setTo(new String[] {"friend@example.jp"});
        again.setSubject("Again");
        again.setBody("line one\nline two");
        System.out.println("send with a line feed " + MailAgent.send(again));
        again.setBody("once more");
        System.out.println("send " + MailAgent.send(again));
        System.out.println("sent event " + waitFor(true));

        MailBox sent = (MailBox) PhoneDataConnector.open(PhoneDataConnector.SENT_MAIL);
        StringBuffer states = new StringBuffer();
        for (Enumeration e = sent.elements(MailBox.OLDEST_FIRST); e.hasMoreElements();) {
            MailData m = (MailData) e.nextElement();
            states.append(' ').append(m.getSubject()).append('=').append(m.getSendState());
        }
        System.out.println("sent box " + sent.size() + states);
        System.out.println("sent unread " + sent.getUnreadCount() + " max " + sent.getMaxCount());
        try {
            sent.delete(null);
            System.out.println("sent null deleted");
        } catch (NullPointerException e) {
            System.out.println("sent null NullPointerException");
        }
        sent.close();
        sent.close();
        try {
            sent.elements();
            System.out.println("closed sent box listed");
        } catch (IOException e) {
            System.out.println("closed sent box IOException");
        }
    }

    private static String names(Enumeration e) {
        StringBuffer out = new StringBuffer();
        while (e.hasMoreElements()) {
            out.append(' ').append(((AddressData) e.nextElement()).getName());
        }
        return out.toString();
    }

    private int waitFor(boolean send) throws InterruptedException {
        synchronized (events) {
            long end = System.currentTimeMillis() + 60000;
            while ((send ? sentResult : remainderResult) == 99 && System.currentTimeMillis() < end) {
                events.wait(1000);
            }
            int result = send ? sentResult : remainderResult;
            if (send) sentResult = 99; else remainderResult = 99;
            return result;
        }
    }

    public void mailSent(int result) {
        synchronized (events) {
            sentResult = result;
            events.notifyAll();
        }
    }

    public void remainderReceived(int result) {
        synchronized (events) {
            remainderResult = result;
            events.notifyAll();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
