package javax.microedition.media;

/** A control of a player's behaviour, obtained from the player. */
public interface Control {
}
