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
    for (size_t i = 0; i < n; ++i) {
        const char32_t cp = text[from + i];
        const hb_script_t own = hb_unicode_script(uf, cp);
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
        runs_.push_back(Run{from + i, from + j, levels_[i], uint32_t(scripts[i]), fonts[i], legacy});
        i = j;
    }
}

void TextShaper::shape(const std::u32string& text, const Run& run) {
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
}

std::vector<float> TextShaper::measure(const std::u32string& para, bool& rtl) {
    std::vector<float> adv(para.size(), 0.f);
    if (!chain_.primary()) return adv;
    levels(para, 0, para.size(), rtl, true);
    itemize(para, 0, para.size());
    for (const Run& run : runs_) {
        shape(para, run);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &n);
        uint32_t prev = 0;
        for (unsigned k = 0; k < n; ++k) {
            const uint32_t glyph = info[k].codepoint;
            float a;
            if (run.legacy) {
                // Kerning counts with the second of the pair, as before.
                a = glyph ? run.font->glyphAdvance(glyph, size_) + run.font->kerning(prev, glyph, size_)
                          : 0.f;
                prev = glyph;
            } else {
                a = glyph ? float(pos[k].x_advance) / 64.f : 0.f;  // what no font has takes no room
            }
            adv[info[k].cluster] += a;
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
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &n);
        uint32_t prev = 0;
        for (unsigned k = 0; k < n; ++k) {
            const uint32_t glyph = info[k].codepoint;
            const float dx = float(pos[k].x_offset) / 64.f, dy = float(pos[k].y_offset) / 64.f;
            if (run.legacy) {
                pen += run.font->kerning(prev, glyph, size_);
                prev = glyph;
                if (glyph) out.push_back(ShapedGlyph{run.font, glyph, pen + dx, dy});
                pen += glyph ? run.font->glyphAdvance(glyph, size_) : 0.f;
            } else {
                if (!glyph) continue;
                out.push_back(ShapedGlyph{run.font, glyph, pen + dx, dy});
                pen += float(pos[k].x_advance) / 64.f;
            }
        }
    }
    return pen;
}

}  // namespace engine::detail
