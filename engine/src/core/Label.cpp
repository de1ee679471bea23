// Label: text laid out and measured with FreeType.
//
// Layout is redone whenever the text or a style that changes it changes; the
// coverage bitmap is rebuilt lazily when a renderer asks for it.
#include "engine/Label.h"

#include <cmath>
#include <unordered_set>

#include "core/Font.h"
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

bool isBreakSpace(char32_t c) { return c == U' '; }

float widthOf(const std::vector<float>& adv, size_t from, size_t to) {
    float w = 0.f;
    for (size_t i = from; i < to; ++i) w += adv[i];
    return w;
}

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
    if (!all.empty()) {
        size_t start = 0;
        while (true) {
            size_t end = all.find(U'\n', start);
            std::u32string para =
                all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
            if (!para.empty() && para.back() == U'\r') para.pop_back();
            wrapParagraph(para);
            if (end == std::u32string::npos) break;
            start = end + 1;
        }
    }
    float width = 0.f;
    for (size_t i = 0; i < glyphLines_.size(); ++i) {
        lines_.push_back(detail::encodeUtf8(glyphLines_[i]));
        width = std::max(width, lineWidths_[i]);
    }
    setContentSize(Size(width, float(glyphLines_.size()) * getLineHeight()));
}

void Label::wrapParagraph(const std::u32string& para) {
    const std::vector<float> adv =
        font_ ? font_->advances(para, fontSize_) : std::vector<float>(para.size(), 0.f);
    auto push = [&](size_t from, size_t to, float w) {
        glyphLines_.push_back(para.substr(from, to - from));
        lineWidths_.push_back(w);
    };
    const float max = maxLineWidth_;
    if (max <= 0.f) {
        push(0, para.size(), widthOf(adv, 0, para.size()));
        return;
    }
    // Greedy: words go on the line while they fit; the spaces where a line
    // breaks are dropped; a word wider than the line is broken by characters.
    const size_t n = para.size();
    size_t ls = 0, le = 0;  // current line [ls, le)
    float lw = 0.f;
    bool hasWord = false;
    size_t i = 0;
    while (i < n) {
        size_t j = i;
        while (j < n && isBreakSpace(para[j])) ++j;
        size_t k = j;
        while (k < n && !isBreakSpace(para[k])) ++k;
        const float sw = widthOf(adv, i, j), ww = widthOf(adv, j, k);
        if (k == j) {
            // Trailing spaces: kept while they fit, never a line of their own.
            if (lw + sw <= max) {
                lw += sw;
                le = k;
            }
            break;
        }
        // A line's first word goes on it whatever its width (the paragraph's
        // leading spaces stay with it); a later one only when it fits.
        if (!hasWord || lw + sw + ww <= max) {
            lw += sw + ww;
            le = k;
        } else {
            push(ls, le, lw);
            ls = le = j;
            lw = 0.f;
            hasWord = false;
            i = j;
            continue;
        }
        hasWord = true;
        if (lw > max) {
            // Only one word on this line and it is too wide: cut it where it
            // overflows, at least one character per line.
            float acc = 0.f;
            for (size_t m = ls; m < le; ++m) {
                if (m > ls && acc + adv[m] > max) {
                    push(ls, m, acc);
                    ls = m;
                    acc = 0.f;
                }
                acc += adv[m];
            }
            lw = acc;
        }
        i = k;
    }
    push(ls, le, lw);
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
