public class Quiet implements Greeter {
}
