// The story catalogue: reads "kiv/Source.json" once and serves copies of the
// full list and of the ordered grid and carousel lists.
#pragma once

#include <rapidjson/fwd.h>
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

    // The full list and the grid's records without a copy, for the app's
    // own readers that only look: a copy costs a whole catalogue's worth.
    const AppList& viewAppSource() const { return appSource; }
    size_t getDisplayAreaCount() const { return displayAreaSource.size(); }
    const AppRecord& viewDisplayAreaRecord(size_t i) const { return appSource[displayAreaSource[i]]; }

    // Code above 199: grid entry code - 201; otherwise carousel entry code - 101.
    // An empty record when the code selects nothing.
    AppRecord getCurrentAppDataByFileManagement(int code);

    // Parses content-file text exactly as the catalogue does. Safe at any
    // nesting depth: the parser does not recurse (hub check reads with it too).
    static void parseContentText(const std::string& text, rapidjson::Document& document);

    // The string form the catalogue keeps for one JSON value.
    std::string deCodeJsonValueToString(const rapidjson::Value& value);
    std::string intToString(unsigned long value);
    // The copy in the writable folder when there is one, else path unchanged.
    std::string isUserDocumentsRes(const std::string& path);

private:
    FileManagement();
    void loadAppSource();
    std::vector<size_t> orderBy(const std::string& key) const;
    AppList recordsAt(const std::vector<size_t>& positions) const;
    void buildFeaturedPicSource();

    AppList appSource;
    // Grid and carousel lists as positions in appSource: the records are
    // copied when handed out anyway, so they are not stored twice.
    std::vector<size_t> displayAreaSource;
    std::vector<size_t> featuredSource;
    std::vector<std::string> appidSource;
    std::vector<std::string> displayAreaPicSource;
    std::vector<std::string> featuredPicSource;
};
