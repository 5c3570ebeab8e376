// Prints StrictMath's results for the arguments of a file, one "function argument"
// line each (argument as 16 hex digits), as "function argument result" in hex.
import java.io.BufferedReader;
import java.io.FileReader;
import java.io.IOException;

public class StrictMathOracle {
    public static void main(String[] args) throws IOException {
        StringBuilder out = new StringBuilder();
        try (BufferedReader in = new BufferedReader(new FileReader(args[0]))) {
            String line;
            while ((line = in.readLine()) != null) {
                String[] parts = line.trim().split(" ");
                if (parts.length != 2) continue;
                double x = Double.longBitsToDouble(Long.parseUnsignedLong(parts[1], 16));
                double r;
                switch (parts[0]) {
                    case "sin": r = StrictMath.sin(x); break;
                    case "cos": r = StrictMath.cos(x); break;
                    case "tan": r = StrictMath.tan(x); break;
                    case "sqrt": r = StrictMath.sqrt(x); break;
                    case "ceil": r = StrictMath.ceil(x); break;
                    case "floor": r = StrictMath.floor(x); break;
                    default: throw new IllegalArgumentException(parts[0]);
                }
                out.append(parts[0]).append(' ').append(parts[1]).append(' ')
                   .append(String.format("%016x", Double.doubleToLongBits(r))).append('\n');
            }
        }
        System.out.print(out);
    }
}
