package javax.obex;

/** Answers the authentication challenges and responses of an OBEX session. */
public interface Authenticator {
    PasswordAuthentication onAuthenticationChallenge(String description, boolean isUserIdRequired,
            boolean isFullAccess);

    byte[] onAuthenticationResponse(byte[] userName);
}
