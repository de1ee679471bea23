// Label: text laid out and measured with FreeType.
//
// Layout is redone whenever the text or a style that changes it changes; the
// coverage bitmap is rebuilt lazily when a renderer asks for it.
#include "engine/Label.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/Font.h"
#include "core/LineBreaker.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

std::string& defaultFontFile() {
    static std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return file;
}

// Each unusable font file is reported once per process, not once per label:
// a screen builds dozens of labels with the same font.
bool firstReport(const std::string& fullPath) {
    static std::unordered_set<std::string> reported;
    return reported.insert(fullPath).second;
}

std::shared_ptr<Font> tryLoad(const std::string& path, std::string& fullPath, std::string& error) {
    FileUtils* fu = FileUtils::getInstance();
    fullPath = fu->fullPathForFilename(path);
    if (!fu->isFileExist(fullPath)) {
        error = "file not found";
        return nullptr;
    }
    return Font::load(fullPath, error);
}

// The named font, else the default one; `resolved` is the file used ("" if
// none could be loaded).
std::shared_ptr<Font> resolveFont(const std::string& file, std::string& resolved) {
    std::string full, error;
    if (!file.empty()) {
        if (auto font = tryLoad(file, full, error)) {
            resolved = full;
            return font;
        }
        if (firstReport(full))
            log("FONT: cannot use %s (%s), using the default font %s", full.c_str(), error.c_str(),
                defaultFontFile().c_str());
    }
    if (auto font = tryLoad(defaultFontFile(), full, error)) {
        resolved = full;
        return font;
    }
    if (firstReport(full))
        log("FONT: default font %s unusable (%s), text is not shown", full.c_str(), error.c_str());
    resolved.clear();
    return nullptr;
}

float sumOf(const std::vector<float>& adv) {
    float w = 0.f;
    for (float a : adv) w += a;
    return w;
}

// Characters a truncated text may hide without it showing an ellipsis.
bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

}  // namespace

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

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
    label->font_ = resolveFont(fontFile, label->resolvedFont_);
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

void Label::setDefaultFontFile(const std::string& path) { defaultFontFile() = path; }

const std::string& Label::getDefaultFontFile() { return defaultFontFile(); }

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
    bitmapDirty_ = true;
    markDrawnStateChanged();
}

void Label::relayout() {
    lines_.clear();
    glyphLines_.clear();
    lineWidths_.clear();
    bitmapDirty_ = true;
    markDrawnStateChanged();

    const std::u32string all = detail::decodeUtf8(text_);
    // One line more than are shown is laid out, to learn that text is hidden.
    const size_t shown = maxLines_ > 0 ? size_t(maxLines_) : 0;
    std::vector<size_t> lineEnds;
    if (!all.empty()) {
        size_t start = 0;
        while (shown == 0 || glyphLines_.size() <= shown) {
            size_t end = all.find(U'\n', start);
            std::u32string para =
                all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
            if (!para.empty() && para.back() == U'\r') para.pop_back();
            wrapParagraph(para, start, shown == 0 ? 0 : shown + 1 - glyphLines_.size(), lineEnds);
            if (end == std::u32string::npos) break;
            start = end + 1;
        }
    }
    if (shown > 0 && glyphLines_.size() > shown) {
        glyphLines_.resize(shown);
        lineWidths_.resize(shown);
        // What is left out may be only blank (a final newline, say): then
        // nothing is missing and no ellipsis is due.
        const size_t from = lineEnds[shown - 1];
        if (std::any_of(all.begin() + long(from), all.end(), [](char32_t c) { return !isBlank(c); }))
            glyphLines_.back() = ellipsize(glyphLines_.back(), lineWidths_.back());
    }
    float width = 0.f;
    for (size_t i = 0; i < glyphLines_.size(); ++i) {
        lines_.push_back(detail::encodeUtf8(glyphLines_[i]));
        width = std::max(width, lineWidths_[i]);
    }
    setContentSize(Size(width, float(glyphLines_.size()) * getLineHeight()));
}

void Label::wrapParagraph(const std::u32string& para, size_t paraStart, size_t maxCount,
                          std::vector<size_t>& lineEnds) {
    const std::vector<float> adv =
        font_ ? font_->advances(para, fontSize_) : std::vector<float>(para.size(), 0.f);
    std::vector<detail::LineSpan> spans;
    detail::fitLines(para, adv, detail::lineBreaks(para), {}, maxLineWidth_, maxCount, spans);
    for (const detail::LineSpan& span : spans) {
        glyphLines_.push_back(para.substr(span.start, span.end - span.start));
        lineWidths_.push_back(span.width);
        lineEnds.push_back(paraStart + span.end);
    }
}

std::u32string Label::ellipsize(std::u32string line, float& width) const {
    // The font's own ellipsis, else three full stops.
    const std::u32string mark = !font_ || font_->hasGlyph(U'\u2026') ? U"\u2026" : U"...";
    auto measure = [&](const std::u32string& s) {
        return font_ ? sumOf(font_->advances(s, fontSize_)) : 0.f;
    };
    auto trim = [&] {
        while (!line.empty() && detail::isBreakSpace(line.back())) line.pop_back();
    };
    trim();
    if (maxLineWidth_ > 0.f && font_) {
        // Start from the longest head that fits by the line's own advances,
        // then take off characters while kerning still makes it too wide.
        const std::vector<float> adv = font_->advances(line, fontSize_);
        const float room = maxLineWidth_ - measure(mark);
        float w = 0.f;
        size_t keep = 0;
        while (keep < line.size() && w + adv[keep] <= room) w += adv[keep++];
        line.resize(keep);
        trim();
        while (!line.empty() && measure(line + mark) > maxLineWidth_) {
            line.pop_back();
            trim();
        }
    }
    line += mark;
    width = measure(line);
    return line;
}

const std::vector<uint8_t>& Label::getBitmap(int& width, int& height) const {
    if (bitmapDirty_) {
        const Size& size = getContentSize();
        bitmapW_ = int(std::ceil(size.width));
        bitmapH_ = int(std::ceil(size.height));
        bitmap_.assign(size_t(bitmapW_) * size_t(bitmapH_), 0);
        if (font_ && bitmapW_ > 0 && bitmapH_ > 0) {
            const float lh = getLineHeight();
            // A line height other than the font's own centres the font's
            // line box in each line.
            const float pad = (lh - font_->lineHeight(fontSize_)) * 0.5f;
            const float ascent = font_->ascender(fontSize_);
            for (size_t i = 0; i < glyphLines_.size(); ++i) {
                float x = 0.f;
                if (hAlign_ == TextHAlignment::CENTER) x = (size.width - lineWidths_[i]) * 0.5f;
                if (hAlign_ == TextHAlignment::RIGHT) x = size.width - lineWidths_[i];
                const float baseline = float(i) * lh + pad + ascent;
                font_->draw(glyphLines_[i], fontSize_, x, baseline, bitmap_, bitmapW_, bitmapH_);
            }
        }
        bitmapDirty_ = false;
        ++bitmapGeneration_;
    }
    width = bitmapW_;
    height = bitmapH_;
    return bitmap_;
}

}  // namespace engine
