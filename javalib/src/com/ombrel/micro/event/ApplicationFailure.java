package com.ombrel.micro.event;

/**
 * The one policy for a Throwable that application code throws back into the runtime (a
 * MIDlet's startApp, an event handler, a callSerially task): every kind is caught, Errors
 * as well as exceptions, so that no failure of the application ends a runtime thread or
 * leaves the handset waiting, and each is reported on the console with its stack trace.
 * What happens next is the caller's: the event threads go on, a failed start ends the
 * MIDlet.
 */
public final class ApplicationFailure {
    private ApplicationFailure() {
    }

    /**
     * "what: throwable" on one line, then its frames ("\tat Class.method(+offset)").
     * Never throws, not even for a throwable whose own toString fails.
     */
    public static void report(String what, Throwable failure) {
        System.err.print(what + ": ");
        try {
            failure.printStackTrace();
        } catch (Throwable broken) {
            System.err.println(failure.getClass().getName());
        }
    }

    /** The throwable's text; its class name alone when its own toString fails. */
    public static String describe(Throwable failure) {
        try {
            return String.valueOf(failure);
        } catch (Throwable broken) {
            return failure.getClass().getName();
        }
    }
}
