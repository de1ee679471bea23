// Label: text in any script, rendered from a TTF font file.
//
// Each character is drawn with the first font of a chain that has it: the
// label's own font, then fallback fonts (see FontFallback.h); text is shaped
// with HarfBuzz and read right to left where the Unicode bidi rules say.
// The content size is the real size of the laid-out text: width = widest line (or the maximum line width's
// box when dimensions are set), height = number of lines shown x line height. Word wrap breaks where the
// Unicode line-breaking rules allow (after spaces and hyphens, between ideographs) when a line would pass the
// maximum line width; only a run with no such break that is wider than the line is cut between characters.
// "\n" forces a line break. With a maximum number of lines, text beyond it is left out and the last line
// shown ends with an ellipsis. A missing font falls back to the engine's default font with one "FONT: "
// console line per missing file. Text is UTF-8; bytes that are not valid UTF-8 are skipped and characters no
// font of the chain has draw as nothing. Sizes are in points, measured as pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Font;

class Label : public Node {
public:
    // fontFile is resolved by FileUtils; size in points. maxLineWidth 0 means
    // no wrapping.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                float maxLineWidth = 0, TextHAlignment h = TextHAlignment::LEFT,
                                TextVAlignment v = TextVAlignment::TOP);
    // Uses the engine's default font when fontName is empty or unknown.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize);

    // The default font used by system-font labels and as the fallback
    // (a TTF path, absolute or relative to the asset root).
    static void setDefaultFontFile(const std::string& path);
    static const std::string& getDefaultFontFile();

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(const Color4B& c);
    void setColor(const Color3B& c);
    const Color4B& getTextColor() const { return color_; }
    void setMaxLineWidth(float w);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // Distance between baselines; 0 means the font's own line height:
    // (ascender - descender) scaled to the size, or size x 1.2 for a font
    // without those metrics.
    void setLineHeight(float h);
    float getLineHeight() const;
    // At most n lines are shown (0, the default: no limit; negative counts as
    // 0). When the text needs more, the last one shown ends with "\u2026" and
    // still fits the maximum line width (the ellipsis alone is shown when
    // nothing else fits).
    void setMaxLines(int n);
    int getMaxLines() const { return maxLines_; }
    void setAlignment(TextHAlignment h);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    float getFontSize() const { return fontSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    // Font actually used (the default font after a fallback).
    const std::string& getResolvedFontFile() const { return resolvedFont_; }

    // The lines shown (after wrapping and the maximum number of lines).
    const std::vector<std::string>& getLines() const;

    // The label's pixels are an 8-bit coverage picture of width x height =
    // content size rounded up, rows top-down. Drawing asks for the parts it
    // shows (`rasterize`), so that a label costs memory for what is on
    // screen, however long its text.
    void getBitmapSize(int& width, int& height) const;
    // Coverage of the pixels [x, x + w) x [y, y + h) of that picture into
    // `out` (w x h bytes, rows top-down); pixels outside it are 0.
    void rasterize(int x, int y, int w, int h, std::vector<uint8_t>& out) const;
    // The whole picture, kept until the text or style changes: for tests and
    // tools that read a short label whole.
    const std::vector<uint8_t>& getBitmap(int& width, int& height) const;
    // Changes whenever the picture does, and differs between labels.
    uint32_t getBitmapGeneration() const { return bitmapGeneration_; }

    bool getDescriptionText(std::string& out) const override {
        out = text_;
        return true;
    }
    ~Label() override;

protected:
    Label();

private:
    struct Layout;
    void relayout();
    // The picture changed: a new generation, the kept bitmap stale.
    void pictureChanged();
    std::string text_;
    std::string fontFile_;
    std::string resolvedFont_;
    std::shared_ptr<Font> font_;
    float fontSize_ = 12.f;
    float maxLineWidth_ = 0.f;
    float lineHeight_ = 0.f;
    int maxLines_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B color_{255, 255, 255, 255};
    std::unique_ptr<Layout> layout_;
    mutable std::vector<std::string> lines_;
    mutable bool linesDirty_ = true;
    mutable std::vector<uint8_t> bitmap_;
    mutable int bitmapW_ = 0, bitmapH_ = 0;
    mutable bool bitmapDirty_ = true;
    uint32_t bitmapGeneration_ = 0;
};

}  // namespace engine
