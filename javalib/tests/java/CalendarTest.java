import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;

/** Date printing in the default zone, Calendar fields and normalisation, TimeZone IDs. */
public class CalendarTest {
    static String fields(Calendar c) {
        return c.get(Calendar.YEAR) + "-" + c.get(Calendar.MONTH) + "-" + c.get(Calendar.DATE) + " dow "
            + c.get(Calendar.DAY_OF_WEEK) + " " + c.get(Calendar.HOUR_OF_DAY) + ":" + c.get(Calendar.MINUTE) + ":"
            + c.get(Calendar.SECOND) + "." + c.get(Calendar.MILLISECOND) + " " + c.get(Calendar.HOUR) + " "
            + c.get(Calendar.AM_PM);
    }

    public static void main(String[] args) {
        System.out.println(TimeZone.getDefault().getID() + " " + TimeZone.getDefault().getRawOffset()
            + " " + TimeZone.getDefault().useDaylightTime());
        long[] times = {0L, -1L, 86399999L, 951782400000L, 1700000000123L, 1234567890123L, 4102444800000L, -2208988800000L};
        String[] zones = {"GMT", "UTC", "Asia/Tokyo", "GMT-05:30", "GMT+9"};
        for (int t = 0; t < times.length; t++) {
            System.out.println(new Date(times[t]) + " " + new Date(times[t]).getTime());
            for (int z = 0; z < zones.length; z++) {
                Calendar c = Calendar.getInstance(TimeZone.getTimeZone(zones[z]));
                c.setTime(new Date(times[t]));
                System.out.println("  " + c.getTimeZone().getID() + " " + fields(c));
                c.set(Calendar.MONTH, 14);
                c.set(Calendar.DATE, 40);
                c.set(Calendar.HOUR, 5);
                c.set(Calendar.AM_PM, Calendar.PM);
                System.out.println("  set " + fields(c) + " " + c.getTime().getTime());
                c.set(Calendar.HOUR_OF_DAY, 30);
                c.set(Calendar.MINUTE, -1);
                System.out.println("  set " + fields(c));
            }
        }
        String[] ids = {"GMT+0", "GMT-0530", "GMT+123", "GMT+24", "Foo", "JST", "GMT+1:5", "GMT+09:00"};
        for (int i = 0; i < ids.length; i++) {
            TimeZone z = TimeZone.getTimeZone(ids[i]);
            System.out.println(ids[i] + " -> " + z.getID() + " " + z.getRawOffset());
        }
        Calendar a = Calendar.getInstance(TimeZone.getTimeZone("GMT"));
        Calendar b = Calendar.getInstance(TimeZone.getTimeZone("Asia/Tokyo"));
        a.setTime(new Date(1000));
        b.setTime(new Date(2000));
        System.out.println(a.before(b) + " " + a.after(b) + " " + a.equals(b) + " " + new Date(5).equals(new Date(5)));
        long now = new Date().getTime();
        long later = Calendar.getInstance().getTime().getTime();
        System.out.println("now not negative: " + (now >= 0) + ", calendar not earlier: " + (later >= now)
            + ", default zone: " + Calendar.getInstance().getTimeZone().getID());
    }
}
