package javax.microedition.media.protocol;

/** The content type of a stream. */
public class ContentDescriptor {
    private final String type;

    public ContentDescriptor(String contentType) {
        type = contentType;
    }

    public String getContentType() {
        return type;
    }
}
