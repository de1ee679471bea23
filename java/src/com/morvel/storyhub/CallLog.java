package com.morvel.storyhub;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;

/**
 * What every desktop stand-in method does: append one JSON line to the call
 * log (system property "callLog"), print a short line for people on stderr
 * (unless "echo" is "0"), answer from system properties, and throw on
 * request ("throwFrom") so the native side's exception handling can be
 * tested.
 */
final class CallLog {
    /** A string property with this value makes the method return Java null. */
    static final String NULL_VALUE = "(null)";

    /** The call log that could not be written, said once; null after a write. */
    private static String failedPath;

    private CallLog() {}

    static void record(String cls, String method, String descriptor, Object... args) {
        echo(append(cls, method, descriptor, args));
        throwIfAsked(cls, method);
    }

    static int recordInt(String cls, String method, String descriptor, int result) {
        echo(append(cls, method, descriptor) + " -> " + result);
        throwIfAsked(cls, method);
        return result;
    }

    static String recordString(String cls, String method, String descriptor, String result) {
        echo(append(cls, method, descriptor) + " -> " + (result == null ? "null" : result));
        throwIfAsked(cls, method);
        return result;
    }

    /** Standard output is the host's, for its results: these lines are diagnostics. */
    private static void echo(String line) {
        if (!"0".equals(System.getProperty("echo"))) {
            System.err.println(line);
        }
    }

    /** Appends the JSON line and returns the human one. */
    private static String append(String cls, String method, String descriptor, Object... args) {
        StringBuilder json = new StringBuilder(128);
        json.append("{\"class\":");
        appendJson(json, cls);
        json.append(",\"method\":");
        appendJson(json, method);
        json.append(",\"descriptor\":");
        appendJson(json, descriptor);
        json.append(",\"args\":[");
        StringBuilder human = new StringBuilder("[java] ").append(cls).append('.').append(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) {
                json.append(',');
                human.append(", ");
            }
            Object a = args[i];
            if (a instanceof Number) {
                json.append(a.toString());
            } else {
                appendJson(json, a == null ? null : a.toString());
            }
            human.append(a == null ? "null" : printable(a.toString()));
        }
        json.append("]}\n");
        human.append(')');

        String path = System.getProperty("callLog");
        if (path != null && !path.isEmpty()) {
            synchronized (CallLog.class) {
                try {
                    // One write per line with O_APPEND: lines never interleave.
                    Files.write(Paths.get(path), json.toString().getBytes(StandardCharsets.UTF_8),
                            StandardOpenOption.CREATE, StandardOpenOption.WRITE, StandardOpenOption.APPEND);
                    failedPath = null;
                } catch (IOException | RuntimeException e) {
                    // Every later call would fail the same way: one line until a write succeeds.
                    if (!path.equals(failedPath)) {
                        System.err.println("[java] cannot write the call log " + path + ": " + e
                                + " (said once; the calls go unlogged)");
                    }
                    failedPath = path;
                }
            }
        }
        return human.toString();
    }

    private static void throwIfAsked(String cls, String method) {
        String throwFrom = System.getProperty("throwFrom");
        if (throwFrom != null && (throwFrom.equals(method) || throwFrom.equals(cls + "." + method))) {
            throw new RuntimeException("thrown on request by " + cls + "." + method + " (throwFrom)");
        }
    }

    static int intProperty(String name, int fallback) {
        String v = System.getProperty(name);
        if (v == null) {
            return fallback;
        }
        try {
            return Integer.parseInt(v.trim());
        } catch (NumberFormatException e) {
            System.err.println("[java] property " + name + "=\"" + v + "\" is not an int; using " + fallback);
            return fallback;
        }
    }

    static String stringProperty(String name, String fallback) {
        String v = System.getProperty(name, fallback);
        return NULL_VALUE.equals(v) ? null : v;
    }

    /** Control characters shown as escapes, so the human line stays one line. */
    private static String printable(String s) {
        StringBuilder out = new StringBuilder(s.length());
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c == '\n') {
                out.append("\\n");
            } else if (c < 0x20) {
                out.append(String.format("\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.toString();
    }

    private static void appendJson(StringBuilder out, String s) {
        if (s == null) {
            out.append("null");
            return;
        }
        out.append('"');
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                case '\b': out.append("\\b"); break;
                case '\f': out.append("\\f"); break;
                default:
                    boolean pairedHigh = Character.isHighSurrogate(c) && i + 1 < s.length()
                            && Character.isLowSurrogate(s.charAt(i + 1));
                    if (pairedHigh) {
                        out.append(c).append(s.charAt(++i));
                    } else if (c < 0x20 || Character.isSurrogate(c)) {
                        // A lone surrogate has no UTF-8 form: keep it visible as an escape.
                        out.append(String.format("\\u%04x", (int) c));
                    } else {
                        out.append(c);
                    }
            }
        }
        out.append('"');
    }
}
