import com.nuvix.phonedata.AddressBook;
import com.nuvix.phonedata.AddressData;
import com.nuvix.phonedata.PhoneDataConnector;
import java.util.Enumeration;

/**
 * Adds two address-book entries, one taking the first free id and one asking for id 7,
 * and prints the id each answers before and after: "new NAME ID" and "added NAME ID";
 * then the book as listed, "listed NAME ID" for each entry, and "done".
 */
public class AddressIdMidlet extends ConsoleRunMidlet {
    private static void add(AddressBook book, String name, String phone, int id) throws Exception {
        AddressData entry = book.newElement();
        entry.setName(name);
        entry.setPhoneNumbers(new String[] {phone});
        if (id > 0) {
            entry.setId(id);
        }
        System.out.println("new " + name + " " + entry.getElementId());
        book.addElement(entry);
        System.out.println("added " + name + " " + entry.getElementId());
    }

    void run() throws Exception {
        AddressBook book = (AddressBook) PhoneDataConnector.open(PhoneDataConnector.ADDRESS_BOOK);
        add(book, "Saburo", "03-3333-4444", 0);
        add(book, "Shiro", "03-5555-6666", 7);
        for (Enumeration e = book.elements(); e.hasMoreElements();) {
            AddressData entry = (AddressData) e.nextElement();
            System.out.println("listed " + entry.getName() + " " + entry.getElementId());
        }
        book.close();
    }
}
