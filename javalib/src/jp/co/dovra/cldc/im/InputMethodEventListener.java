package jp.co.dovra.cldc.im;

/** Hears that an input-method entry has ended; the text is then taken with InputMethod.getTextAndHide(). */
public interface InputMethodEventListener {
    /** The entry ended (event 1): confirmed, cancelled or interrupted by a pause. */
    void inputMethodEvent(int event);
}
