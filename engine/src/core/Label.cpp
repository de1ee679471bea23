// Label: text laid out through a font chain, rasterised on demand.
//
// Layout is redone whenever the text or a style that changes it changes: it
// measures every paragraph and keeps only where each line starts and ends.
// Glyphs are shaped again for the lines a caller asks to rasterise, so that
// a long text keeps a few bytes a character, never its pixels.
#include "engine/Label.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/Font.h"
#include "core/FontChain.h"
#include "core/LineBreaker.h"
#include "core/TextShaper.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Characters a truncated text may hide without it showing an ellipsis.
bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

// Generations differ between labels too: a renderer may meet a new label
// where an old one lived.
uint32_t nextGeneration() {
    static std::atomic<uint32_t> counter{0};
    return ++counter;
}

}  // namespace

struct Label::Layout {
    struct Line {
        uint32_t start, end;  // code points of `chars`
        float width;
        bool rtl;       // its paragraph reads right to left
        bool ellipsis;  // the mark follows it
    };
    detail::FontChain chain;
    std::u32string chars;
    std::vector<Line> lines;
    std::u32string mark;  // the ellipsis
};

Label::Label() : layout_(std::make_unique<Layout>()) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    bitmapGeneration_ = nextGeneration();
}

Label::~Label() = default;

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            float maxLineWidth, TextHAlignment h, TextVAlignment v) {
    auto* label = new Label();
    if (!label->init()) {
        label->release();
        return nullptr;
    }
    label->text_ = text;
    label->fontFile_ = fontFile;
    label->fontSize_ = fontSize > 0.f ? fontSize : 0.f;
    label->maxLineWidth_ = maxLineWidth > 0.f ? maxLineWidth : 0.f;
    label->hAlign_ = h;
    label->vAlign_ = v;
    label->font_ = detail::resolveFont(fontFile, label->resolvedFont_);
    label->layout_->chain = detail::FontChain(label->font_);
    label->relayout();
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize) {
    // A system font name ("Arial") is not a file here; only an existing font
    // file is taken, anything else quietly means the default font.
    std::string file;
    if (!fontName.empty() && FileUtils::getInstance()->isFileExist(fontName)) file = fontName;
    return createWithTTF(text, file, fontSize);
}

void Label::setDefaultFontFile(const std::string& path) { detail::defaultFontFile() = path; }

const std::string& Label::getDefaultFontFile() { return detail::defaultFontFile(); }

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setTextColor(const Color4B& c) {
    if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
    color_ = c;
    markDrawnStateChanged();
}

void Label::setColor(const Color3B& c) { setTextColor(Color4B(c.r, c.g, c.b, color_.a)); }

void Label::setMaxLineWidth(float w) {
    w = w > 0.f ? w : 0.f;
    if (w == maxLineWidth_) return;
    maxLineWidth_ = w;
    relayout();
}

void Label::setLineHeight(float h) {
    h = h > 0.f ? h : 0.f;
    if (h == lineHeight_) return;
    lineHeight_ = h;
    relayout();
}

void Label::setMaxLines(int n) {
    n = n > 0 ? n : 0;
    if (n == maxLines_) return;
    maxLines_ = n;
    relayout();
}

float Label::getLineHeight() const {
    if (lineHeight_ > 0.f) return lineHeight_;
    return font_ ? font_->lineHeight(fontSize_) : fontSize_ * 1.2f;
}

void Label::setAlignment(TextHAlignment h) {
    if (h == hAlign_) return;
    hAlign_ = h;
    pictureChanged();
}

void Label::pictureChanged() {
    bitmapDirty_ = true;
    bitmap_.clear();
    bitmap_.shrink_to_fit();
    bitmapGeneration_ = nextGeneration();
    markDrawnStateChanged();
}

void Label::relayout() {
    Layout& lay = *layout_;
    lay.lines.clear();
    linesDirty_ = true;
    pictureChanged();

    lay.chars = detail::decodeUtf8(text_);
    const std::u32string& all = lay.chars;
    detail::TextShaper shaper(lay.chain, fontSize_);
    // One line more than are shown is laid out, to learn that text is hidden.
    const size_t shown = maxLines_ > 0 ? size_t(maxLines_) : 0;
    std::vector<detail::LineSpan> spans;
    std::u32string para;
    size_t start = 0;
    while (!all.empty() && (shown == 0 || lay.lines.size() <= shown)) {
        const size_t end = all.find(U'\n', start);
        const size_t stop = end == std::u32string::npos ? all.size() : end;
        para.assign(all, start, stop - start);
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        bool rtl = false;
        const std::vector<float> adv = shaper.measure(para, rtl);
        spans.clear();
        const std::vector<uint8_t> clusters = detail::clusterStarts(para.data(), para.size());
        detail::fitLines(para, adv, detail::lineBreaks(para, clusters), clusters, maxLineWidth_,
                         shown == 0 ? 0 : shown + 1 - lay.lines.size(), spans);
        for (const detail::LineSpan& s : spans)
            lay.lines.push_back(
                Layout::Line{uint32_t(start + s.start), uint32_t(start + s.end), s.width, rtl, false});
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    if (shown > 0 && lay.lines.size() > shown) {
        lay.lines.resize(shown);
        // What is left out may be only blank (a final newline, say): then
        // nothing is missing and no ellipsis is due.
        Layout::Line& last = lay.lines.back();
        if (std::any_of(all.begin() + long(last.end), all.end(), [](char32_t c) { return !isBlank(c); })) {
            // The chain's ellipsis, else three full stops.
            lay.mark = lay.chain.fontFor(U'\u2026') ? U"\u2026" : U"...";
            std::u32string head(all, last.start, last.end - last.start);
            std::vector<detail::ShapedGlyph> glyphs;
            auto measure = [&] {
                std::u32string line = head + lay.mark;
                return shaper.shapeLine(line, 0, line.size(), last.rtl, glyphs);
            };
            const std::vector<uint8_t> clusters = detail::clusterStarts(head.data(), head.size());
            auto trim = [&] {
                while (!head.empty() && detail::isBreakSpace(head.back())) head.pop_back();
            };
            trim();
            if (maxLineWidth_ > 0.f && font_) {
                // Start from the longest head that fits by its own advances,
                // then take off clusters while shaping still makes it too wide.
                bool rtl = last.rtl;
                std::u32string markAlone = lay.mark;
                const std::vector<float> markAdv = shaper.measure(markAlone, rtl);
                float room = maxLineWidth_;
                for (float a : markAdv) room -= a;
                const std::vector<float> adv = shaper.measure(head, rtl);
                float w = 0.f;
                size_t keep = 0;
                while (keep < head.size() && w + adv[keep] <= room) w += adv[keep++];
                while (keep > 0 && keep < head.size() && !clusters[keep]) --keep;
                head.resize(keep);
                trim();
                while (!head.empty() && measure() > maxLineWidth_) {
                    size_t cut = head.size() - 1;
                    while (cut > 0 && !clusters[cut]) --cut;
                    head.resize(cut);
                    trim();
                }
            }
            last.end = last.start + uint32_t(head.size());
            last.ellipsis = true;
            last.width = measure();
        }
    }
    float width = 0.f;
    for (const Layout::Line& line : lay.lines) width = std::max(width, line.width);
    setContentSize(Size(width, float(lay.lines.size()) * getLineHeight()));
}

const std::vector<std::string>& Label::getLines() const {
    if (linesDirty_) {
        lines_.clear();
        for (const Layout::Line& line : layout_->lines) {
            lines_.push_back(detail::encodeUtf8(layout_->chars.substr(line.start, line.end - line.start)));
            if (line.ellipsis) lines_.back() += detail::encodeUtf8(layout_->mark);
        }
        linesDirty_ = false;
    }
    return lines_;
}

void Label::getBitmapSize(int& width, int& height) const {
    const Size& size = getContentSize();
    width = int(std::ceil(size.width));
    height = int(std::ceil(size.height));
}

void Label::rasterize(int x, int y, int w, int h, std::vector<uint8_t>& out) const {
    out.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
    const Layout& lay = *layout_;
    if (!font_ || w <= 0 || h <= 0 || lay.lines.empty()) return;
    const Size& size = getContentSize();
    const float lh = getLineHeight();
    // A line height other than the font's own centres the font's line box
    // in each line.
    const float pad = (lh - font_->lineHeight(fontSize_)) * 0.5f;
    const float ascent = font_->ascender(fontSize_);
    // Glyphs reach a little beyond their line's box: lines that far away are
    // drawn too, and glyphs that far beyond the columns asked for.
    const float reach = std::max(lh, fontSize_) * 2.f;
    size_t first = 0, last = lay.lines.size();
    if (lh > 0.f) {
        first = size_t(std::clamp(std::floor((float(y) - reach) / lh), 0.f, float(lay.lines.size())));
        last = size_t(std::clamp(std::ceil((float(y + h) + reach) / lh), 0.f, float(lay.lines.size())));
    }
    detail::TextShaper shaper(lay.chain, fontSize_);
    std::vector<detail::ShapedGlyph> glyphs;
    std::u32string withMark;
    for (size_t i = first; i < last; ++i) {
        const Layout::Line& line = lay.lines[i];
        if (line.ellipsis) {
            withMark.assign(lay.chars, line.start, line.end - line.start);
            withMark += lay.mark;
            shaper.shapeLine(withMark, 0, withMark.size(), line.rtl, glyphs);
        } else {
            shaper.shapeLine(lay.chars, line.start, line.end, line.rtl, glyphs);
        }
        float lx = 0.f;
        if (hAlign_ == TextHAlignment::CENTER) lx = (size.width - line.width) * 0.5f;
        if (hAlign_ == TextHAlignment::RIGHT) lx = size.width - line.width;
        const float baseline = float(i) * lh + pad + ascent;
        for (const detail::ShapedGlyph& g : glyphs) {
            const float gx = lx + g.x;
            if (gx < float(x) - reach || gx > float(x + w) + reach) continue;
            g.font->drawGlyph(g.glyph, fontSize_, gx, baseline - g.y, x, y, out.data(), w, h);
        }
    }
}

const std::vector<uint8_t>& Label::getBitmap(int& width, int& height) const {
    if (bitmapDirty_) {
        getBitmapSize(bitmapW_, bitmapH_);
        rasterize(0, 0, bitmapW_, bitmapH_, bitmap_);
        bitmapDirty_ = false;
    }
    width = bitmapW_;
    height = bitmapH_;
    return bitmap_;
}

}  // namespace engine
