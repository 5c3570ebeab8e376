// Hello, then a minute's sleep, so that a benchmark can read what the started VM maps
// (it ends the run first).
public class HelloAndWait {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("Hello");
        Thread.sleep(60000);
    }
}
