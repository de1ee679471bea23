package com.morvel.storyhub.host;

import com.morvel.storyhub.HubNative;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * Plays hub's scenario scripts (docs/hub.md's language) through the activity
 * as a person's hands would: touches in window pixels with a pointer id, keys
 * as Android key codes, background and foreground as the activity's pause
 * and resume. Each command runs the frames hub runs for it (a tap: press, a
 * frame, release, a frame), so that a script gives the same scene and the
 * same pictures here as through hub. The whole script is checked before the
 * app is launched; a bad line stops the run with one line
 * "SCRIPT: file:line: reason" and status 2.
 */
final class ScriptPlayer {
    static final int OK = 0;
    static final int FAILED = 2;
    static final double FRAME_SECONDS = 1.0 / 60.0;
    static final double MAX_SECONDS = 3600;

    /** Script key names and their Android key codes. */
    static final Map<String, Integer> KEYS = Map.ofEntries(
        Map.entry("back", 4), Map.entry("menu", 82), Map.entry("enter", 66), Map.entry("space", 62),
        Map.entry("home", 3), Map.entry("left", 21), Map.entry("right", 22), Map.entry("up", 19),
        Map.entry("down", 20), Map.entry("volume_up", 24), Map.entry("volume_down", 25), Map.entry("a", 29));

    private static final int FINGER = 0;

    /** X Y, or @PICTURE / @"TEXT" to aim at. */
    private static final class Point {
        final boolean aimed;
        final boolean byText;
        final String name;
        final float x;
        final float y;

        Point(float x, float y) {
            this.aimed = false;
            this.byText = false;
            this.name = "";
            this.x = x;
            this.y = y;
        }

        Point(boolean byText, String name) {
            this.aimed = true;
            this.byText = byText;
            this.name = name;
            this.x = 0;
            this.y = 0;
        }
    }

    private static final class Command {
        String op;
        int line;
        final List<Point> points = new ArrayList<>();
        final List<Double> numbers = new ArrayList<>();
        String file = "";
        int key;
    }

    /** A line that cannot run; its message is the reason. */
    static final class ScriptError extends Exception {
        private static final long serialVersionUID = 1L;

        ScriptError(String message) {
            super(message);
        }
    }

    private final String name;
    private final List<Command> commands = new ArrayList<>();

    private ScriptPlayer(String name) {
        this.name = name;
    }

    /** Reads and checks the script; throws with "file:line: reason". */
    static ScriptPlayer load(String path) throws ScriptError {
        String text;
        try {
            text = new String(Files.readAllBytes(Paths.get(path)), StandardCharsets.UTF_8);
        } catch (IOException e) {
            throw new ScriptError(path + ": cannot read: " + e.getMessage());
        }
        ScriptPlayer p = new ScriptPlayer(path);
        String[] lines = text.split("\n", -1);
        int count = text.endsWith("\n") ? lines.length - 1 : lines.length;
        for (int i = 0; i < count; ++i) p.parse(lines[i], i + 1);
        return p;
    }

    private ScriptError fail(int line, String reason) {
        return new ScriptError(name + ":" + line + ": " + reason);
    }

    private static List<String> words(String line, int[] badQuote) {
        List<String> out = new ArrayList<>();
        int i = 0;
        while (i < line.length()) {
            char c = line.charAt(i);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c == '#') break;
            if (line.startsWith("@\"", i)) {
                int close = line.indexOf('"', i + 2);
                if (close < 0) {
                    badQuote[0] = i;
                    return out;
                }
                out.add(line.substring(i, close + 1));
                i = close + 1;
                continue;
            }
            int stop = i;
            while (stop < line.length() && " \t\r\n#".indexOf(line.charAt(stop)) < 0) ++stop;
            out.add(line.substring(i, stop));
            i = stop;
        }
        return out;
    }

    private static double number(String token) {
        char last = token.isEmpty() ? ' ' : token.charAt(token.length() - 1);
        if ("dDfF".indexOf(last) >= 0) return Double.NaN;
        try {
            return Double.parseDouble(token);
        } catch (NumberFormatException e) {
            return Double.NaN;
        }
    }

    private void parse(String raw, int line) throws ScriptError {
        int hash = raw.indexOf('#');
        String text = hash < 0 ? raw : raw.substring(0, hash);
        int[] badQuote = {-1};
        List<String> tokens = words(raw, badQuote);
        if (badQuote[0] >= 0) throw fail(line, "no closing quote in " + raw.substring(badQuote[0]));
        if (tokens.isEmpty()) return;
        String word = tokens.get(0);
        Command c = new Command();
        c.op = word;
        c.line = line;
        if (word.equals("screenshot") || word.equals("dump")) {
            c.file = text.substring(text.indexOf(word) + word.length()).trim();
            if (c.file.isEmpty()) throw fail(line, word + " needs a file name");
            commands.add(c);
            return;
        }
        if (word.equals("key")) {
            if (tokens.size() != 2) throw fail(line, "key needs one key name (back, menu, ...)");
            Integer code = KEYS.get(tokens.get(1));
            if (code == null) throw fail(line, "unknown key '" + tokens.get(1) + "'");
            c.key = code;
            commands.add(c);
            return;
        }
        String slots;
        String args;
        switch (word) {
            case "wait":
                slots = "N";
                args = "S";
                break;
            case "tap":
            case "press":
            case "move":
            case "release":
                slots = "P";
                args = "X Y";
                break;
            case "drag":
                slots = "PPN";
                args = "X1 Y1 X2 Y2 S";
                break;
            case "background":
            case "foreground":
            case "quit":
                slots = "";
                args = "";
                break;
            default:
                throw fail(line, "unknown command '" + word + "'");
        }
        String usage = slots.isEmpty() ? word : word + " " + args;
        int next = 1;
        for (char slot : slots.toCharArray()) {
            if (slot == 'P' && next < tokens.size() && tokens.get(next).startsWith("@")) {
                String t = tokens.get(next++);
                boolean byText = t.length() >= 2 && t.charAt(1) == '"';
                String aim = byText ? t.substring(2, t.length() - 1) : t.substring(1);
                if (aim.isEmpty()) throw fail(line, "'" + t + "' aims at nothing (write @PICTURE or @\"TEXT\")");
                c.points.add(new Point(byText, aim));
                continue;
            }
            int wanted = slot == 'P' ? 2 : 1;
            double[] v = new double[wanted];
            for (int k = 0; k < wanted; ++k) {
                if (next >= tokens.size()) throw fail(line, "usage: " + usage);
                v[k] = number(tokens.get(next));
                if (Double.isNaN(v[k]) || Double.isInfinite(v[k]))
                    throw fail(line, "'" + tokens.get(next) + "' is not a number");
                ++next;
            }
            if (slot == 'P') {
                c.points.add(new Point((float) v[0], (float) v[1]));
            } else {
                c.numbers.add(v[0]);
            }
        }
        if (next < tokens.size()) throw fail(line, "usage: " + usage + " (extra '" + tokens.get(next) + "')");
        if (word.equals("wait") || word.equals("drag")) {
            double seconds = c.numbers.get(c.numbers.size() - 1);
            if (seconds < 0 || seconds > MAX_SECONDS)
                throw fail(line, word + ": seconds must be between 0 and " + (int) MAX_SECONDS);
        }
        commands.add(c);
    }

    private static long framesFor(double seconds) {
        return Math.max(1L, Math.round(seconds / FRAME_SECONDS));
    }

    /** Plays the script through the activity; OK or FAILED (the reason on stderr). */
    int play(HostActivity activity) {
        for (Command c : commands) {
            if (activity.isFinished()) break;
            if (c.op.equals("quit")) return OK;
            try {
                run(activity, c);
            } catch (ScriptError e) {
                System.err.println("SCRIPT: " + e.getMessage());
                return FAILED;
            }
            if (activity.isFinished()) System.err.println("SCRIPT: " + name + ":" + c.line + ": the app ended");
        }
        return OK;
    }

    // A point's design position: as written, or the aimed node's centre
    // found on the live scene now.
    private float[] designOf(HostActivity a, Command c, Point p) throws ScriptError {
        if (!p.aimed) return new float[] {p.x, p.y};
        float[] at = a.view().callOnGlThread(() -> HubNative.nativeFindNode(p.name, p.byText));
        if (at == null)
            throw fail(c.line,
                "no shown node shows the " + (p.byText ? "text \"" + p.name + "\"" : "picture " + p.name));
        return at;
    }

    // The window pixel that stands for a design point.
    private static float[] pixelOf(HostActivity a, float[] design) {
        float[] at = a.view().callOnGlThread(() -> HubNative.nativePixelFor(design[0], design[1]));
        return at != null ? at : design;
    }

    private void run(HostActivity a, Command c) throws ScriptError {
        List<float[]> p = new ArrayList<>();
        for (Point point : c.points) p.add(pixelOf(a, designOf(a, c, point)));
        switch (c.op) {
            case "wait":
                frames(a, Math.round(c.numbers.get(0) / FRAME_SECONDS));
                return;
            case "tap":
                a.touchDown(FINGER, p.get(0)[0], p.get(0)[1]);
                if (!a.frame()) return;
                a.touchUp(FINGER, p.get(0)[0], p.get(0)[1]);
                a.frame();
                return;
            case "press":
                a.touchDown(FINGER, p.get(0)[0], p.get(0)[1]);
                a.frame();
                return;
            case "move":
                a.touchMove(FINGER, p.get(0)[0], p.get(0)[1]);
                a.frame();
                return;
            case "release":
                a.touchUp(FINGER, p.get(0)[0], p.get(0)[1]);
                a.frame();
                return;
            case "drag":
                drag(a, c);
                return;
            case "key":
                a.key(c.key, true);
                a.key(c.key, false);
                a.frame();
                return;
            case "background":
                a.onPause();
                return;
            case "foreground":
                a.onResume();
                return;
            case "screenshot":
            case "dump": {
                String file = new File(c.file).getAbsolutePath();
                String error = a.view().callOnGlThread(
                    () -> c.op.equals("dump") ? HubNative.nativeDumpScene(file) : HubNative.nativeScreenshot(file));
                if (error != null) throw fail(c.line, error);
                return;
            }
            default:
                return;
        }
    }

    // The moves are worked out in design points, as hub works them out,
    // each then sent as the pixel that stands for it.
    private void drag(HostActivity a, Command c) throws ScriptError {
        float[] from = designOf(a, c, c.points.get(0));
        float[] to = designOf(a, c, c.points.get(1));
        long moves = framesFor(c.numbers.get(0));
        float[] start = pixelOf(a, from);
        a.touchDown(FINGER, start[0], start[1]);
        if (!a.frame()) return;
        for (long i = 1; i <= moves; ++i) {
            float f = (float) i / (float) moves;
            float[] at = pixelOf(a, new float[] {from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f});
            a.touchMove(FINGER, at[0], at[1]);
            if (!a.frame()) return;
        }
        float[] end = pixelOf(a, to);
        a.touchUp(FINGER, end[0], end[1]);
        a.frame();
    }

    private static void frames(HostActivity a, long n) {
        for (long i = 0; i < n; ++i)
            if (!a.frame()) return;
    }
}
