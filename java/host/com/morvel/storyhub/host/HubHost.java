package com.morvel.storyhub.host;

import com.morvel.storyhub.HubNative;
import java.io.File;
import java.net.URISyntaxException;

/**
 * The Java host: the app as a phone runs it, on the desktop JVM. The Java
 * side owns the loop: it loads libstoryhub.so, creates the activity and its
 * GL surface view, and drives them as Android does.
 *
 * <pre>
 * storyhub-host [--window WxH] [--assets ARCHIVE|DIR] [--writable DIR] [--script FILE]
 *               [--seconds S] [--java-log FILE] [--java-prop NAME=VALUE]...
 * </pre>
 *
 * With --script it plays the script on the virtual clock (frames of exactly
 * 1/60 s) and exits; without one, it runs its frame loop on the real clock
 * for S seconds (default 3) and writes host-screenshot.png. Exit status: 0,
 * 1 when the command line or the start is bad, 2 when the script fails.
 */
public final class HubHost {
    private HubHost() {}

    private static final String USAGE =
        "usage: storyhub-host [--window WxH] [--assets ARCHIVE|DIR] [--writable DIR] [--script FILE]\n"
        + "                     [--seconds S] [--java-log FILE] [--java-prop NAME=VALUE]...\n";

    private static int fail(String why) {
        System.err.println("host: " + why);
        System.err.print(USAGE);
        return 1;
    }

    // The sample pack's archive beside this jar (the build's android/ folder).
    private static String defaultAssets() {
        try {
            File jar = new File(HubHost.class.getProtectionDomain().getCodeSource().getLocation().toURI());
            return new File(jar.getParentFile(), "storyhub-assets.zip").getPath();
        } catch (URISyntaxException | SecurityException | NullPointerException e) {
            return "storyhub-assets.zip";
        }
    }

    static int run(String[] args) {
        int width = 1080;
        int height = 1920;
        String assets = defaultAssets();
        String writable = "";
        String script = null;
        String javaLog = null;
        double seconds = 3;
        for (int i = 0; i < args.length; ++i) {
            String a = args[i];
            String value = null;
            int eq = a.indexOf('=');
            if (a.startsWith("--") && eq > 0) {
                value = a.substring(eq + 1);
                a = a.substring(0, eq);
            }
            if (a.equals("-h") || a.equals("--help")) {
                System.out.print(USAGE);
                return 0;
            }
            if (value == null) {
                if (i + 1 >= args.length) return fail(a + " needs a value");
                value = args[++i];
            }
            switch (a) {
                case "--window": {
                    String[] wh = value.split("[xX]", -1);
                    try {
                        width = Integer.parseInt(wh[0]);
                        height = wh.length == 2 ? Integer.parseInt(wh[1]) : -1;
                    } catch (NumberFormatException e) {
                        width = -1;
                    }
                    if (width < 1 || height < 1 || width > 16384 || height > 16384)
                        return fail("--window needs WxH, 1 to 16384 each");
                    break;
                }
                case "--assets":
                    assets = new File(value).getAbsolutePath();
                    break;
                case "--writable":
                    writable = new File(value).getAbsolutePath();
                    break;
                case "--script":
                    script = value;
                    break;
                case "--seconds":
                    try {
                        seconds = Double.parseDouble(value);
                    } catch (NumberFormatException e) {
                        seconds = -1;
                    }
                    if (!(seconds >= 0 && seconds <= 3600)) return fail("--seconds needs 0 to 3600");
                    break;
                case "--java-log":
                    javaLog = new File(value).getAbsolutePath();
                    break;
                case "--java-prop": {
                    int at = value.indexOf('=');
                    if (at <= 0) return fail("--java-prop needs NAME=VALUE");
                    System.setProperty(value.substring(0, at), value.substring(at + 1));
                    break;
                }
                default:
                    return fail("unknown option " + a);
            }
        }
        // As with hub, --java-log wins over a --java-prop callLog=...
        if (javaLog != null) System.setProperty("callLog", javaLog);
        ScriptPlayer player = null;
        if (script != null) {
            try {
                player = ScriptPlayer.load(script);
            } catch (ScriptPlayer.ScriptError e) {
                System.err.println("SCRIPT: " + e.getMessage());
                return ScriptPlayer.FAILED;
            }
        }
        HostActivity activity;
        try {
            activity = new HostActivity(assets, writable, width, height, player != null);
        } catch (UnsatisfiedLinkError e) {
            System.err.println("host: libstoryhub.so cannot be loaded: " + e.getMessage());
            return 1;
        }
        int status = 0;
        if (player != null) {
            status = player.play(activity);
        } else {
            status = runFrames(activity, seconds);
        }
        activity.onDestroy();
        return status;
    }

    // The frame loop of a phone: a frame every 1/60 s of real time.
    private static int runFrames(HostActivity activity, double seconds) {
        long frameNanos = 1_000_000_000L / 60;
        long start = System.nanoTime();
        long next = start;
        while (System.nanoTime() - start < (long) (seconds * 1e9) && activity.frame()) {
            next += frameNanos;
            long wait = next - System.nanoTime();
            if (wait > 0) {
                try {
                    Thread.sleep(wait / 1_000_000, (int) (wait % 1_000_000));
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    break;
                }
            } else {
                next = System.nanoTime();
            }
        }
        String shot = new File("host-screenshot.png").getAbsolutePath();
        String error = activity.view().callOnGlThread(() -> HubNative.nativeScreenshot(shot));
        if (error != null) {
            System.err.println("host: " + error);
            return 1;
        }
        System.out.println("host: screenshot after " + seconds + " s written to " + shot);
        return 0;
    }

    public static void main(String[] args) {
        System.exit(run(args));
    }
}
