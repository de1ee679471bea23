// Itemizing (bidi level, script, font) and shaping with HarfBuzz.
#include "core/TextShaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

#include "core/LineBreaker.h"

namespace engine::detail {

namespace {

bool isCommon(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Scripts whose letters are placed one after the other, as FreeType alone
// places them.
bool needsNoShaping(hb_script_t s) {
    return isCommon(s) || s == HB_SCRIPT_LATIN || s == HB_SCRIPT_GREEK || s == HB_SCRIPT_CYRILLIC;
}

// A character's script; ASCII without asking.
hb_script_t scriptOf(hb_unicode_funcs_t* uf, char32_t cp) {
    if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z' ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    return hb_unicode_script(uf, cp);
}

// A character that shaping maps to its own glyph in a font that has it:
// no mark to place or compose, nothing invisible to hide.
bool isPlain(hb_unicode_funcs_t* uf, char32_t cp) {
    if (cp < 0x300) return cp >= 0x20 && cp != 0x7F && cp != 0xAD && !(cp >= 0x80 && cp < 0xA0);
    switch (hb_unicode_general_category(uf, cp)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
        case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
        case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
            return false;
        default:
            return true;
    }
}

// Characters that never make a line right-to-left by themselves: everything
// before Hebrew, apart from the bidi controls further on.
bool mayNeedBidi(char32_t cp) {
    if (cp < 0x0590) return false;
    const FriBidiCharType t = fribidi_get_bidi_type(cp);
    return FRIBIDI_IS_RTL(t) || FRIBIDI_IS_EXPLICIT_OR_BN(t) || FRIBIDI_IS_ISOLATE(t);
}

// Features off for the runs placed as FreeType places them: no kerning but
// the 'kern' table's, no ligatures, no contextual forms.
const hb_feature_t kLegacyFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

}  // namespace

TextShaper::TextShaper(const FontChain& chain, float size)
    : chain_(chain), size_(size), buffer_(hb_buffer_create()) {}

TextShaper::~TextShaper() { hb_buffer_destroy(buffer_); }

void TextShaper::levels(const std::u32string& text, size_t from, size_t to, bool& rtl, bool detect) {
    const size_t n = to - from;
    const bool bidi =
        (!detect && rtl) || std::any_of(text.begin() + long(from), text.begin() + long(to), mayNeedBidi);
    levels_.assign(n, uint8_t(!detect && rtl ? 1 : 0));
    if (!bidi || n == 0) {
        if (detect) rtl = false;
        return;
    }
    const FriBidiChar* chars = reinterpret_cast<const FriBidiChar*>(text.data() + from);
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> out(n);
    fribidi_get_bidi_types(chars, FriBidiStrIndex(n), types.data());
    fribidi_get_bracket_types(chars, FriBidiStrIndex(n), types.data(), brackets.data());
    FriBidiParType base = detect ? FRIBIDI_PAR_ON : (rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR);
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &base,
                                            out.data()) == 0)
        return;  // out of memory: left to right
    if (detect) rtl = FRIBIDI_IS_RTL(base);
    for (size_t i = 0; i < n; ++i) levels_[i] = uint8_t(out[i]);
}

void TextShaper::itemize(const std::u32string& text, size_t from, size_t to) {
    runs_.clear();
    const size_t n = to - from;
    if (n == 0) return;
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    const std::vector<uint8_t> starts = clusterStarts(text.data() + from, n);
    std::vector<hb_script_t> scripts(n);
    std::vector<const Font*> fonts(n);
    // Characters common to all scripts take the script of what they follow
    // (those at the start, of what comes first after them).
    hb_script_t last = HB_SCRIPT_COMMON, ownBefore = HB_SCRIPT_COMMON;
    size_t firstStrong = n;
    std::vector<uint8_t> plain(n);
    for (size_t i = 0; i < n; ++i) {
        const char32_t cp = text[from + i];
        const hb_script_t own = scriptOf(uf, cp);
        plain[i] = isPlain(uf, cp);
        if (!isCommon(own)) {
            last = own;
            if (firstStrong == n) firstStrong = i;
        }
        scripts[i] = isCommon(own) ? last : own;
        const Font* font = nullptr;
        const Font* before = i > 0 ? fonts[i - 1] : nullptr;
        if (i > 0 && !starts[i]) {
            font = before;  // marks and joiners stay with their cluster
        } else if (isCommon(own) && before && before != chain_.primary() && !isCommon(ownBefore) &&
                   before->hasGlyph(cp)) {
            font = before;  // a space between two Arabic words stays Arabic
        } else {
            font = chain_.fontFor(cp);
        }
        fonts[i] = font ? font : chain_.primary();
        ownBefore = own;
    }
    for (size_t i = 0; i < firstStrong && firstStrong < n; ++i) scripts[i] = scripts[firstStrong];
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && levels_[j] == levels_[i] && scripts[j] == scripts[i] && fonts[j] == fonts[i]) ++j;
        const bool legacy = fonts[i] == chain_.primary() && levels_[i] % 2 == 0 && needsNoShaping(scripts[i]);
        const bool direct = legacy && std::all_of(plain.begin() + long(i), plain.begin() + long(j),
                                                  [](uint8_t p) { return p != 0; });
        runs_.push_back(Run{from + i, from + j, levels_[i], uint32_t(scripts[i]), fonts[i], legacy, direct});
        i = j;
    }
}

void TextShaper::shape(const std::u32string& text, const Run& run) {
    glyphs_.clear();
    if (run.direct) {
        // What shaping would give: each character's own glyph.
        for (size_t i = run.start; i < run.end; ++i)
            glyphs_.push_back(RunGlyph{run.font->glyphIndex(text[i]), uint32_t(i), 0.f, 0.f, 0.f});
        return;
    }
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_utf32(buffer_, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()),
                        unsigned(run.start), int(run.end - run.start));
    hb_buffer_set_direction(buffer_, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, hb_script_t(run.script));
    hb_buffer_set_language(buffer_, hb_language_get_default());
    if (run.legacy)
        hb_shape(run.font->shapingFont(size_), buffer_, kLegacyFeatures,
                 unsigned(sizeof kLegacyFeatures / sizeof kLegacyFeatures[0]));
    else
        hb_shape(run.font->shapingFont(size_), buffer_, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &n);
    for (unsigned k = 0; k < n; ++k)
        glyphs_.push_back(RunGlyph{info[k].codepoint, info[k].cluster, float(pos[k].x_advance) / 64.f,
                                   float(pos[k].x_offset) / 64.f, float(pos[k].y_offset) / 64.f});
}

std::vector<float> TextShaper::measure(const std::u32string& para, bool& rtl) {
    std::vector<float> adv(para.size(), 0.f);
    if (!chain_.primary()) return adv;
    levels(para, 0, para.size(), rtl, true);
    itemize(para, 0, para.size());
    for (const Run& run : runs_) {
        shape(para, run);
        uint32_t prev = 0;
        for (const RunGlyph& g : glyphs_) {
            float a;
            if (run.legacy) {
                // Kerning counts with the second of the pair, as before.
                a = g.glyph ? run.font->glyphAdvance(g.glyph, size_) + run.font->kerning(prev, g.glyph, size_)
                            : 0.f;
                prev = g.glyph;
            } else {
                a = g.glyph ? g.advance : 0.f;  // what no font has takes no room
            }
            adv[g.cluster] += a;
        }
    }
    return adv;
}

float TextShaper::shapeLine(const std::u32string& text, size_t from, size_t to, bool rtl,
                            std::vector<ShapedGlyph>& out) {
    out.clear();
    if (!chain_.primary() || from >= to) return 0.f;
    levels(text, from, to, rtl, false);
    // Spaces that end a line take the paragraph's direction.
    for (size_t i = to - from; i-- > 0 && (isBreakSpace(text[from + i]) || text[from + i] == U'\t');)
        levels_[i] = uint8_t(rtl ? 1 : 0);
    itemize(text, from, to);
    // Runs from the highest level down: each stretch at or above a level
    // reads the other way round.
    uint8_t top = 0, lowestOdd = 255;
    for (const Run& r : runs_) {
        top = std::max(top, r.level);
        if (r.level % 2) lowestOdd = std::min(lowestOdd, r.level);
    }
    for (int level = top; level >= int(lowestOdd) && level > 0; --level) {
        for (size_t i = 0; i < runs_.size();) {
            if (runs_[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs_.size() && runs_[j].level >= level) ++j;
            std::reverse(runs_.begin() + long(i), runs_.begin() + long(j));
            i = j;
        }
    }
    float pen = 0.f;
    for (const Run& run : runs_) {
        shape(text, run);
        uint32_t prev = 0;
        for (const RunGlyph& g : glyphs_) {
            if (run.legacy) {
                pen += run.font->kerning(prev, g.glyph, size_);
                prev = g.glyph;
                if (g.glyph) out.push_back(ShapedGlyph{run.font, g.glyph, pen + g.dx, g.dy});
                pen += g.glyph ? run.font->glyphAdvance(g.glyph, size_) : 0.f;
            } else if (g.glyph) {
                out.push_back(ShapedGlyph{run.font, g.glyph, pen + g.dx, g.dy});
                pen += g.advance;
            }
        }
    }
    return pen;
}

}  // namespace engine::detail
