public interface Greeter {
}
