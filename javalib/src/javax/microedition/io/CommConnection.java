package javax.microedition.io;

/** A serial port connection ("comm:COM1;baudrate=9600"). */
public interface CommConnection extends StreamConnection {
    public int setBaudRate(int baudrate);

    public int getBaudRate();
}
