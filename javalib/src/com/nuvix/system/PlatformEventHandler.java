package com.nuvix.system;

import jp.co.dovra.cldc.nxcl12.micro.event.PlatformEventDispatcher;

/**
 * Receives the handset's platform events: 300 incoming call, 301 mail arrival (the value
 * names the mail), 302 schedule alarm (the value is its id), 303 call end, 321 the end of
 * the interruption, 330 fold (the state before), 360 data update, 370 memory card,
 * 380 speaker, 390. An application registers one handler at a time.
 */
public abstract class PlatformEventHandler {
    protected PlatformEventHandler() {
    }

    /** Makes h the application's handler; null takes the current one away. */
    public static void setHandler(PlatformEventHandler h) {
        PlatformEventDispatcher.getInstance().setHandler(h);
    }

    /** Called on the platform event thread, one event at a time. */
    public abstract void handlePlatformEvent(int type, int value);
}
