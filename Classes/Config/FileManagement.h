// The story catalogue: reads "kiv/Source.json" once and serves copies of the
// full list and of the ordered grid and carousel lists.
//
// The catalogue keeps the file's text, its strings decoded in place, and per
// story only where each of its sixteen values lies in it (about 140 bytes a
// story beyond the text); records are made when they are handed out.
#pragma once

#include <rapidjson/fwd.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One story: field name -> value, all as strings.
typedef std::map<std::string, std::string> AppRecord;
typedef std::vector<AppRecord> AppList;

class FileManagement {
public:
    // The first call reads the content file and builds every list.
    static FileManagement* GetInstance();
    // Forgets the catalogue so the next GetInstance() reads the file again (tests only).
    static void resetForTests();

    AppList getAppSource();
    AppList getDisplayAreaSource();
    AppList getFeaturedSource();
    std::vector<std::string> getappidSource();
    std::vector<std::string> getDisplayAreaPicSource();
    // "feature_pic" of the featured list with two wrap-around entries at each end.
    std::vector<std::string> getFeaturedPicSource();

    // Code above 199: grid entry code - 201; otherwise carousel entry code - 101.
    // An empty record when the code selects nothing.
    AppRecord getCurrentAppDataByFileManagement(int code);

    // How many stories the catalogue holds, and one of them by its place in
    // the file's stories (0-based; an empty record past the end): without
    // copying the whole list.
    size_t storyCount() const { return stories.size(); }
    AppRecord storyAt(size_t index) const;
    // One field of one story ("" past the end or for a field no record has).
    std::string storyField(size_t index, const std::string& field) const;
    // Places in the file's stories of the grid's and the carousel's stories, in their order.
    const std::vector<uint32_t>& displayAreaPlaces() const { return displayAreaSource; }
    const std::vector<uint32_t>& featuredPlaces() const { return featuredSource; }

    // Reads the content file as the catalogue does: at most
    // PackDescription::kMaxContentBytes, under the engine's file rules. False
    // with `why` ("" when the file is missing).
    static bool readContentFile(std::string& text, std::string& why);
    // Parses content-file text with the catalogue's parse flags, in place
    // (the text's strings are decoded where they lie). Safe at any nesting
    // depth: the parser does not recurse (hub check reads with it too).
    static void parseContentText(std::string& text, rapidjson::Document& document);

    // The string form the catalogue keeps for one JSON value.
    std::string deCodeJsonValueToString(const rapidjson::Value& value);
    std::string intToString(unsigned long value);
    // The copy in the writable folder when there is one, else path unchanged.
    std::string isUserDocumentsRes(const std::string& path);

private:
    // Where a value lies: in `text` (the file's own bytes), or, with the top
    // bit of `offset` set, in `extra` (values the file does not spell out).
    struct Span {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    static constexpr size_t kFields = 16;
    typedef std::array<Span, kFields> Story;
    class Reader;

    FileManagement();
    void loadAppSource();
    std::string value(size_t story, size_t field) const;
    std::vector<uint32_t> orderBy(size_t field) const;
    AppList recordsAt(const std::vector<uint32_t>& places) const;

    std::string text;
    std::string extra;
    std::vector<Story> stories;
    std::vector<uint32_t> displayAreaSource;
    std::vector<uint32_t> featuredSource;
};
