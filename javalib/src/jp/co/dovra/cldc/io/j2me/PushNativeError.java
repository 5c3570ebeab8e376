package jp.co.dovra.cldc.io.j2me;

/** The error code a push native leaves beside its result (0 when none). */
public class PushNativeError {
    public int error;
}
