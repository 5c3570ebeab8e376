public interface Greeter {
    void greet();
}
