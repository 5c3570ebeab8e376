import jp.co.dovra.cldc.nxcl12.ui.FEPBase;

/** The front-end-processor base's natives as a subclass sees them. */
public class FepCheck extends FEPBase {
    private static void verify(String text, int kind) {
        System.out.println("verify " + kind + " " + (text == null ? "null" : text) + " " + nativeVerifyText(text, kind));
    }

    public static void main(String[] args) {
        String lines = "one\r\ntwo\r\nthree";
        char[] out = new char[lines.length()];
        int n = nativeRemoveCRLF(lines, out);
        System.out.println("removed " + n + " " + new String(out, 0, n));
        char[] small = new char[4];
        System.out.println("short " + nativeRemoveCRLF(lines, small) + " " + new String(small));
        verify("-12", 2);
        verify("1-2", 2);
        verify("1-2", 99);   // an unknown kind takes everything
        verify("03(1234)", 3);
        verify("-.", 5);
        verify(null, 2);
        verify("a\nb", 1);
        verify("a\nb", 100);
        System.out.println("midp20 " + nativeIsMIDP20Profile());
    }
}
