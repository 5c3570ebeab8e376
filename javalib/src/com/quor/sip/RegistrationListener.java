package com.quor.sip;

/** Told when the handset's SIP registration changes (Registration's status values). */
public interface RegistrationListener {
    void registrationChanged(int status);
}
