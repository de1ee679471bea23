// Line break opportunities and the greedy line fit.
#include "core/LineBreaker.h"

#include <hb.h>
#include <linebreak.h>

namespace engine::detail {

namespace {

// Sum of the advances [from, to), added up in order.
float widthOf(const std::vector<float>& adv, size_t from, size_t to) {
    float w = 0.f;
    for (size_t i = from; i < to; ++i) w += adv[i];
    return w;
}

class Fitter {
public:
    Fitter(const std::vector<float>& adv, const std::vector<BreakKind>& breaks,
           const std::vector<uint8_t>& clusters, const std::u32string& para, float maxWidth, size_t maxCount,
           std::vector<LineSpan>& out)
        : adv_(adv),
          breaks_(breaks),
          clusters_(clusters),
          para_(para),
          max_(maxWidth),
          maxCount_(maxCount),
          out_(out) {}

    // Lines of [from, to), a stretch with no mandatory break inside.
    bool fit(size_t from, size_t to);

private:
    bool full() const { return maxCount_ > 0 && out_.size() >= maxCount_; }
    bool push(size_t from, size_t to, float width) {
        out_.push_back(LineSpan{from, to, width});
        return !full();
    }
    bool isClusterStart(size_t i) const { return clusters_.empty() || clusters_[i] != 0; }
    size_t nextCluster(size_t i, size_t end) const {
        ++i;
        while (i < end && !isClusterStart(i)) ++i;
        return i;
    }

    const std::vector<float>& adv_;
    const std::vector<BreakKind>& breaks_;
    const std::vector<uint8_t>& clusters_;
    const std::u32string& para_;
    const float max_;
    const size_t maxCount_;
    std::vector<LineSpan>& out_;
};

bool Fitter::fit(size_t from, size_t to) {
    if (max_ <= 0.f) return push(from, to, widthOf(adv_, from, to));
    // Greedy: pieces (the text between two break opportunities, without the
    // spaces after it) go on the line while they fit; the spaces where a
    // line breaks are dropped; a piece wider than the line is cut.
    size_t ls = from, le = from;  // current line [ls, le)
    float lw = 0.f;
    bool hasPiece = false;
    size_t i = from;
    while (i < to) {
        size_t j = i;
        while (j < to && isBreakSpace(para_[j])) ++j;
        if (j == to) {
            // Trailing spaces: kept while they fit, never a line of their own.
            const float sw = widthOf(adv_, i, j);
            if (lw + sw <= max_) {
                lw += sw;
                le = j;
            }
            break;
        }
        size_t e = j;
        while (e + 1 < to && breaks_[e] != BreakKind::Allowed) ++e;
        size_t k = e + 1;
        while (k > j && isBreakSpace(para_[k - 1])) --k;
        const float sw = widthOf(adv_, i, j), ww = widthOf(adv_, j, k);
        // A line's first piece goes on it whatever its width (the
        // paragraph's leading spaces stay with it); a later one only when it
        // fits.
        if (!hasPiece || lw + sw + ww <= max_) {
            lw += sw + ww;
            le = k;
        } else {
            if (!push(ls, le, lw)) return false;
            ls = le = j;
            lw = 0.f;
            hasPiece = false;
            i = j;
            continue;
        }
        hasPiece = true;
        if (lw > max_) {
            // Only one piece on this line and it is too wide: cut it where it
            // overflows, at least one cluster per line.
            float acc = 0.f;
            for (size_t m = ls; m < le;) {
                const size_t q = nextCluster(m, le);
                const float cw = q == m + 1 ? adv_[m] : widthOf(adv_, m, q);
                if (m > ls && acc + cw > max_) {
                    if (!push(ls, m, acc)) return false;
                    ls = m;
                    acc = 0.f;
                }
                acc += cw;
                m = q;
            }
            lw = acc;
        }
        i = k;
    }
    return push(ls, le, lw);
}

bool isExtend(char32_t cp) {
    if (cp < 0x300) return false;                     // before the combining marks
    if (cp == 0x200C || cp == 0x200D) return true;    // joiners
    if (cp >= 0x1F3FB && cp <= 0x1F3FF) return true;  // emoji skin tones
    if (cp >= 0xE0020 && cp <= 0xE007F) return true;  // emoji tags
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;  // variation selectors are marks too
        default:
            return false;
    }
}

bool isPictographic(char32_t cp) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) ||
           (cp >= 0x2B00 && cp <= 0x2BFF) || cp == 0x00A9 || cp == 0x00AE || (cp >= 0x2190 && cp <= 0x21FF) ||
           (cp >= 0x2300 && cp <= 0x23FF);
}

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

}  // namespace

std::vector<uint8_t> clusterStarts(const char32_t* text, size_t n) {
    std::vector<uint8_t> out(n, 1);
    size_t regional = 0;  // regional indicators in a row so far
    for (size_t i = 1; i < n; ++i) {
        const char32_t prev = text[i - 1], cp = text[i];
        regional = isRegionalIndicator(prev) ? regional + 1 : 0;
        if (isExtend(cp) || (prev == 0x200D && isPictographic(cp)) ||
            (isRegionalIndicator(cp) && regional % 2 == 1) || (prev == U'\r' && cp == U'\n'))
            out[i] = 0;
    }
    return out;
}

std::vector<BreakKind> lineBreaks(const std::u32string& para, const std::vector<uint8_t>& clusterStart) {
    std::vector<BreakKind> out(para.size(), BreakKind::None);
    if (para.empty()) return out;
    static const bool ready = [] {
        init_linebreak();
        return true;
    }();
    (void)ready;
    // This libunibreak aborts on regional indicators (a class newer than its
    // tables) and stops at U+FFFF (its end mark): they are given to it as
    // characters of the classes they break like, an ideograph (flags come
    // in pairs, kept together below) and a letter.
    std::vector<utf32_t> chars(para.begin(), para.end());
    for (utf32_t& c : chars) {
        if (c >= 0x1F1E6 && c <= 0x1F1FF) c = 0x4E00;
        if (c == 0xFFFF) c = U'x';
    }
    std::vector<char> brks(para.size());
    set_linebreaks_utf32(chars.data(), chars.size(), nullptr, brks.data());
    for (size_t i = 0; i + 1 < para.size(); ++i) {
        // Never inside what a reader takes for one character.
        if (!clusterStart.empty() && !clusterStart[i + 1]) continue;
        if (brks[i] == LINEBREAK_MUSTBREAK)
            out[i] = BreakKind::Mandatory;
        else if (brks[i] == LINEBREAK_ALLOWBREAK)
            out[i] = BreakKind::Allowed;
    }
    return out;
}

void fitLines(const std::u32string& para, const std::vector<float>& advances,
              const std::vector<BreakKind>& breaks, const std::vector<uint8_t>& clusterStart, float maxWidth,
              size_t maxCount, std::vector<LineSpan>& out) {
    Fitter fitter(advances, breaks, clusterStart, para, maxWidth, maxCount, out);
    // A mandatory break ends a line like the paragraph's end does; the
    // separator itself belongs to no line.
    size_t from = 0;
    for (size_t k = 0; k < para.size(); ++k) {
        if (breaks[k] != BreakKind::Mandatory) continue;
        if (!fitter.fit(from, k)) return;
        from = k + 1;
    }
    fitter.fit(from, para.size());
}

}  // namespace engine::detail
