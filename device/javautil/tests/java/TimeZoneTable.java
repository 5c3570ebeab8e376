import java.util.TimeZone;

/** The handset's zone table through TimeZone: IDs in table order, offsets and rules. */
public class TimeZoneTable {
    static final int HOUR = 3600000;

    public static void main(String[] args) {
        String[] ids = TimeZone.getAvailableIDs();
        System.out.println("zones " + ids.length + " first " + ids[0] + " " + ids[1] + " last " + ids[ids.length - 1]);
        int tokyo = -1;
        for (int i = 0; i < ids.length; i++) {
            if (ids[i].equals("Asia/Tokyo")) {
                tokyo = i;
            }
        }
        System.out.println("Asia/Tokyo at " + tokyo + " followed by " + ids[tokyo + 1]);
        System.out.println("lower case: " + TimeZone.getTimeZone("asia/tokyo").getID() + ", prefix: "
            + TimeZone.getTimeZone("Asia/Toky").getID() + ", custom: " + TimeZone.getTimeZone("GMT+05:30").getID());
        String[] zones = {"GMT", "UTC", "America/Los_Angeles", "Europe/London", "Australia/Sydney", "Asia/Tehran",
            "Asia/Calcutta", "Asia/Tokyo", "JST", "Pacific/Chatham"};
        // Months from 0: January 15 and July 15 2003 at noon; the days around the changes.
        for (int z = 0; z < zones.length; z++) {
            TimeZone t = TimeZone.getTimeZone(zones[z]);
            System.out.println(t.getID() + " raw " + minutes(t.getRawOffset()) + " dst " + t.useDaylightTime()
                + " jan " + minutes(t.getOffset(1, 2003, 0, 15, 4, 12 * HOUR))
                + " jul " + minutes(t.getOffset(1, 2003, 6, 15, 3, 12 * HOUR)));
        }
        TimeZone la = TimeZone.getTimeZone("America/Los_Angeles");
        // 2003: the first Sunday of April is the 6th, the last of October the 26th.
        System.out.println("LA Apr 6 1:59 " + minutes(la.getOffset(1, 2003, 3, 6, 1, 2 * HOUR - 60000))
            + " 2:00 " + minutes(la.getOffset(1, 2003, 3, 6, 1, 2 * HOUR))
            + " Oct 26 1:59 " + minutes(la.getOffset(1, 2003, 9, 26, 1, 2 * HOUR - 60000))
            + " 2:00 " + minutes(la.getOffset(1, 2003, 9, 26, 1, 2 * HOUR)));
        TimeZone tehran = TimeZone.getTimeZone("Asia/Tehran");
        System.out.println("Tehran Mar 20 " + minutes(tehran.getOffset(1, 2003, 2, 20, 5, 12 * HOUR)) + " Mar 21 "
            + minutes(tehran.getOffset(1, 2003, 2, 21, 6, 12 * HOUR)) + " Sep 22 "
            + minutes(tehran.getOffset(1, 2003, 8, 22, 2, 12 * HOUR)) + " Sep 23 "
            + minutes(tehran.getOffset(1, 2003, 8, 23, 3, 12 * HOUR)));
        TimeZone chatham = TimeZone.getTimeZone("Pacific/Chatham");
        // 2003: the first Sunday on or after October 1 is the 5th, after March 15 the 16th.
        System.out.println("Chatham Oct 5 2:44 " + minutes(chatham.getOffset(1, 2003, 9, 5, 1, 165 * 60000 - 60000))
            + " 2:45 " + minutes(chatham.getOffset(1, 2003, 9, 5, 1, 165 * 60000))
            + " Mar 16 3:44 " + minutes(chatham.getOffset(1, 2003, 2, 16, 1, 225 * 60000 - 60000))
            + " 3:45 " + minutes(chatham.getOffset(1, 2003, 2, 16, 1, 225 * 60000)));
        System.out.println("default " + TimeZone.getDefault().getID());
    }

    static int minutes(int millis) {
        return millis / 60000;
    }
}
