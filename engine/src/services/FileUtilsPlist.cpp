// Property-list reading for FileUtils: XML plists (dict, array, string,
// integer, real, true, false, data, date) into Value trees.
//
// The reader is strict: any fault in the file gives an empty result and one
// "PLIST: " line naming the file and the fault, so a half-read configuration
// never looks like a complete one.
#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Deeper nesting than any real plist; stops a hostile file from exhausting
// the stack of the recursive conversion.
constexpr int kMaxDepth = 256;

// Strips XML's four whitespace characters from both ends; a string made only of them gives an
// empty one, which the callers use as their test for blank text.
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// All character data of an element (text and CDATA); nested elements are a
// fault for the leaf types.
bool leafText(const pugi::xml_node& node, std::string& out, std::string& error) {
    out.clear();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            // Text may arrive in several nodes, split by a comment or a CDATA section, so the
            // pieces are joined: ab<!--x-->cd gives "abcd".
            out += c.value();
        } else if (c.type() == pugi::node_element) {
            error = std::string("<") + node.name() + "> holds an element <" + c.name() + ">";
            return false;
        }
    }
    return true;
}

int base64Digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Base64 with whitespace ignored and optional padding.
bool decodeBase64(const std::string& text, std::string& out) {
    out.clear();
    // Holds the bits read so far; only the lowest `bits` of them are still pending. Older bits are
    // shifted out at the top, which is well defined for an unsigned type, so it needs no clearing.
    unsigned int acc = 0;
    int bits = 0;
    int padding = 0;
    size_t digits = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int d = base64Digit(c);
        if (d < 0 || padding > 0) return false;  // bad character, or data after padding
        ++digits;
        acc = (acc << 6) | static_cast<unsigned int>(d);
        bits += 6;
        // At most one byte is ready per digit. For "TWFu" the digits are 19, 22, 5 and 46: the
        // second brings 12 bits and yields 'M' with 4 left, the third yields 'a' with 2 left, the
        // fourth 'n' with none left.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xff));
        }
    }
    if (digits % 4 == 1) return false;  // 6 stray bits cannot encode a byte
    // Padding may be left out, but if present it must complete a group of four: "TQ" and "TQ=="
    // pass, "TQ=" does not.
    if (padding > 0 && (digits + padding) % 4 != 0) return false;
    // Catches text such as "====", which passes the group test above with no digits at all. Empty
    // text is valid and gives no bytes.
    return padding <= 2;
}

// Declared ahead because convert() and the two container readers call each other.
bool convert(const pugi::xml_node& node, int depth, Value& out, std::string& error);

// Reads strictly alternating <key> and value elements. The map is built locally and moved to out
// only at the end, so a fault halfway leaves out as it was.
bool convertDict(const pugi::xml_node& node, int depth, Value& out, std::string& error) {
    ValueMap map;
    pugi::xml_node child = node.first_child();
    for (;;) {
        // Skips blank text between elements, which the parser keeps on request, and stops at the
        // next element or the end of the dict.
        while (child && child.type() != pugi::node_element) {
            if (child.type() == pugi::node_pcdata && !trim(child.value()).empty()) {
                error = "text \"" + trim(child.value()) + "\" inside <dict>";
                return false;
            }
            child = child.next_sibling();
        }
        if (!child) break;
        if (std::string(child.name()) != "key") {
            error = std::string("<dict> holds <") + child.name() + "> where a <key> belongs";
            return false;
        }
        std::string key;
        if (!leafText(child, key, error)) return false;
        pugi::xml_node valueNode = child.next_sibling();
        while (valueNode && valueNode.type() != pugi::node_element) {
            if (valueNode.type() == pugi::node_pcdata && !trim(valueNode.value()).empty()) {
                error = "text \"" + trim(valueNode.value()) + "\" inside <dict>";
                return false;
            }
            valueNode = valueNode.next_sibling();
        }
        // Covers both a key at the end of the dict and two keys in a row; without the second test,
        // the next key would be taken for this one's value.
        if (!valueNode || std::string(valueNode.name()) == "key") {
            error = "key \"" + key + "\" has no value";
            return false;
        }
        Value v;
        if (!convert(valueNode, depth + 1, v, error)) return false;
        map[key] = std::move(v);  // a repeated key: the later entry wins
        // Continues behind the value, not behind the key, so the next element is again expected to
        // be a <key>.
        child = valueNode.next_sibling();
    }
    out = Value(std::move(map));
    return true;
}

// Keeps the elements in document order, and like convertDict() it sets out only on full success.
// An empty <array> gives an empty vector.
bool convertArray(const pugi::xml_node& node, int depth, Value& out, std::string& error) {
    ValueVector vec;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata && !trim(c.value()).empty()) {
            error = "text \"" + trim(c.value()) + "\" inside <array>";
            return false;
        }
        if (c.type() != pugi::node_element) continue;
        Value v;
        if (!convert(c, depth + 1, v, error)) return false;
        vec.push_back(std::move(v));
    }
    out = Value(std::move(vec));
    return true;
}

// Converts one element and, through the container readers, everything below it. On false, error
// holds the text that readPlist() logs, and the fault travels up unchanged through all levels.
bool convert(const pugi::xml_node& node, int depth, Value& out, std::string& error) {
    // The root has depth 0 and each container adds 1, so an element at depth 256 is still read and
    // one at 257 is a fault.
    if (depth > kMaxDepth) {
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    const std::string name = node.name();
    if (name == "dict") return convertDict(node, depth, out, error);
    if (name == "array") return convertArray(node, depth, out, error);

    std::string text;
    if (!leafText(node, text, error)) return false;
    if (name == "string") {
        // Not trimmed, unlike the other types: surrounding blanks and line breaks belong to the
        // string.
        out = Value(text);
        return true;
    }
    if (name == "integer") {
        std::string t = trim(text);
        char* end = nullptr;
        // strtoll sets errno only on failure, so a stale ERANGE from an earlier call would make a
        // good number look out of range.
        errno = 0;
        long long v = std::strtoll(t.c_str(), &end, 10);
        // All three tests are needed. Empty text leaves end on the terminator and would pass as 0,
        // "12abc" stops at 'a', and a number beyond 64 bits is clamped and shows up only through
        // ERANGE.
        if (t.empty() || *end != '\0' || errno == ERANGE) {
            error = "<integer> \"" + t + "\" is not a 64-bit integer";
            return false;
        }
        out = Value(v);
        return true;
    }
    if (name == "real") {
        std::string t = trim(text);
        char* end = nullptr;
        double v = std::strtod(t.c_str(), &end);
        // The whole text must be consumed: "1.5" passes, "1.5x" stops at 'x' and is refused.
        if (t.empty() || *end != '\0') {
            error = "<real> \"" + t + "\" is not a number";
            return false;
        }
        out = Value(v);
        return true;
    }
    if (name == "true" || name == "false") {
        if (!trim(text).empty()) {
            error = "<" + name + "> is not empty";
            return false;
        }
        out = Value(name == "true");
        return true;
    }
    if (name == "data") {
        std::string bytes;
        if (!decodeBase64(text, bytes)) {
            error = "<data> is not valid base64";
            return false;
        }
        // The decoded bytes travel in a std::string, whose stored length lets them include zero
        // bytes.
        out = Value(bytes);
        return true;
    }
    if (name == "date") {
        std::string t = trim(text);
        if (t.empty()) {
            error = "<date> is empty";
            return false;
        }
        // The date stays text; beyond not being empty, its format is not checked.
        out = Value(t);
        return true;
    }
    error = "unknown element <" + name + ">";
    return false;
}

// Parses the file and converts its root object; false (and one log line)
// on any fault.
bool readPlist(const FileUtils& fu, const std::string& path, Value& root) {
    // Tested separately from the read below so that the log can tell a missing file from an empty
    // or unreadable one.
    if (!fu.isFileExist(path)) {
        log("PLIST: %s: no such file", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes = fu.getDataFromFile(path);
    if (bytes.empty()) {
        log("PLIST: %s: empty or unreadable file", path.c_str());
        return false;
    }
    // The nodes used below are only handles into this document, so it must stay alive until
    // convert() has finished.
    pugi::xml_document doc;
    // Whitespace is kept: it is part of a <string>'s value.
    pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        log("PLIST: %s: XML error at byte %lld: %s", path.c_str(), static_cast<long long>(parsed.offset),
            parsed.description());
        return false;
    }
    pugi::xml_node top = doc.document_element();
    // The <plist> wrapper is optional: with any other top element, that element itself is
    // converted.
    pugi::xml_node object = top;
    if (std::string(top.name()) == "plist") {
        // Reset to the null node, which tests as false, so that object can double as the "already
        // found one" flag in the loop.
        object = pugi::xml_node();
        for (pugi::xml_node c = top.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (object) {
                log("PLIST: %s: <plist> holds more than one object", path.c_str());
                return false;
            }
            object = c;
        }
        if (!object) {
            log("PLIST: %s: <plist> is empty", path.c_str());
            return false;
        }
    }
    std::string error;
    if (!convert(object, 0, root, error)) {
        log("PLIST: %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Faults and an empty <dict> both give an empty map; only the log line tells them apart.
ValueMap FileUtils::getValueMapFromFile(const std::string& path) const {
    Value root;
    if (!readPlist(*this, path, root)) return ValueMap();
    // A well-formed plist may have any type at its root, so the type is checked before the value
    // is read as a map.
    if (root.getType() != Value::Type::MAP) {
        log("PLIST: %s: the root object is not a <dict>", path.c_str());
        return ValueMap();
    }
    return ValueMap(root.asValueMap());
}

// The counterpart for files whose root is an <array>, with the same rule: an empty vector on any
// fault.
ValueVector FileUtils::getValueVectorFromFile(const std::string& path) const {
    Value root;
    if (!readPlist(*this, path, root)) return ValueVector();
    if (root.getType() != Value::Type::VECTOR) {
        log("PLIST: %s: the root object is not an <array>", path.c_str());
        return ValueVector();
    }
    return root.asValueVector();
}

}  // namespace engine
