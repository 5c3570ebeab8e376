import java.util.Calendar;
import java.util.Date;

// The time of day reaches programs as milliseconds since 1970: the calendar year agrees
// with the desktop's, and Date and System agree with each other.
public class WallClockTest {
    public static void main(String[] args) {
        long now = System.currentTimeMillis();
        System.out.println("after 2023: " + (now > 1700000000000L));
        System.out.println("year: " + Calendar.getInstance().get(Calendar.YEAR));
        long fromDate = new Date().getTime();
        System.out.println("Date agrees: " + (fromDate >= now && fromDate - now < 60000));
    }
}
