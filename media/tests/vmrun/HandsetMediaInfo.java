import com.ombrel.nxcl.media.MediaInfoManager;
import com.ombrel.nxcl.media.phrase.PhrasePlayer;

/**
 * What the handset library's internal media classes answer (applications of the handset
 * may not use them): the media type of each information kind, the extension media types,
 * and the track count of phrase players by kind.
 */
public class HandsetMediaInfo {
    public static void main(String[] args) {
        StringBuffer types = new StringBuffer("info types");
        for (int kind = 0; kind <= 7; kind++) {
            types.append(" " + MediaInfoManager.nativeGetMediaType(kind));
        }
        System.out.println(types.toString());
        System.out.println("ext types " + MediaInfoManager.nativeGetExtMediaTypeCount() + " "
                + MediaInfoManager.nativeGetExtMediaTypes(new int[4]) + " "
                + MediaInfoManager.nativeGetExtPlayerClassPath(0) + " " + MediaInfoManager.nativeGetExtDataClassPath(0));
        System.out.println("tracks " + PhrasePlayer.getTrackCount(5) + " " + PhrasePlayer.getTrackCount(6) + " "
                + PhrasePlayer.getTrackCount(7));
    }
}
