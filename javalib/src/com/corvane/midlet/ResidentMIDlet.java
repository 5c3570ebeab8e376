package com.corvane.midlet;

import javax.microedition.midlet.MIDlet;

import jp.co.dovra.cldc.cvcl20.PlatformEventThread;

/**
 * An application of the second class library that stays for the handset's calls: from
 * its construction the handset's events reach platformEvent, on the platform event
 * thread, one at a time: 300 incoming call, 301 mail arrival, 302 schedule alarm, 303 call
 * end, 321 the end of the interruption. The application's descriptor makes it resident
 * ("MIDqlet-Resident"), which lets the handset raise the call events at all.
 */
public abstract class ResidentMIDlet extends MIDlet {
    protected ResidentMIDlet() {
        PlatformEventThread.setListener(new PlatformEventThread.Listener() {
            public void platformEvent(int code, int value) {
                ResidentMIDlet.this.platformEvent(code, value);
            }
        });
        PlatformEventThread.residentEventActived(true);
        PlatformEventThread.ensureStarted();
    }

    /** A handset event; the default ignores it. */
    public void platformEvent(int code, int value) {
    }
}
