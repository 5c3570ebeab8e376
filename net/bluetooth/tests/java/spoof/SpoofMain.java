/** Calls the application's own class of the operator's Bluetooth package. */
public class SpoofMain {
    public static void main(String[] args) throws Exception {
        System.out.println("loading");
        com.quor.bluetooth.Spoof.open();
        System.out.println("spoof opened");
    }
}
