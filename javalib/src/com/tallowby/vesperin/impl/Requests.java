package com.tallowby.vesperin.impl;

import jp.co.dovra.cldc.jabwt.AsyncMethodHelper;

/** The one way every Bluetooth request goes: a caller id, the native's submit, the completion. */
final class Requests {
    /** Word 2 of a completion: its status. */
    static final int STATUS = 2;

    private Requests() {
    }

    /** A new caller id, with the event reader started. */
    static int newId() {
        AsyncMethodHelper.getInstance();
        return AsyncMethodHelper.newCallerId();
    }

    /** The completion of a submitted request, or null when the submit was refused. */
    static int[] completion(int callerId, int submitResult) {
        if (submitResult != 0) {
            return null;
        }
        return AsyncMethodHelper.getInstance().waitFor(callerId);
    }

    /** The status of a submitted request; `refused` when the submit was refused. */
    static int status(int callerId, int submitResult, int refused) {
        int[] event = completion(callerId, submitResult);
        return event == null ? refused : event[STATUS];
    }
}
