package jp.co.dovra.cldc.midp.lcdui;

/** Decoding of an image was interrupted before it completed. */
public class DecodeInterruptedException extends RuntimeException {
    public DecodeInterruptedException() {
    }

    public DecodeInterruptedException(String s) {
        super(s);
    }
}
