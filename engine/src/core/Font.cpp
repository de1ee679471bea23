// FreeType faces shared per file, glyph advances and coverage rendering.
#include "core/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

namespace {

// Opens fonts with FreeType and HarfBuzz, measures glyphs, draws them as 8-bit coverage, and
// converts between UTF-8 and code points. Font::load() shares one Font per file and face index
// through a cache that keeps it until the process exits. The FreeType face is mutable state behind
// const methods: setSize() selects a size, a glyph load fills the face's single slot, and blit()
// or blitScaled() reads that slot. Size, load and blit must therefore follow one another without
// other use of the face between them.
FT_Library library() {
    // Lives for the whole process, like the faces it owns.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        // A failed start is remembered as null, and since this runs once, later calls do not try
        // again.
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

std::unordered_map<std::string, std::shared_ptr<Font>>& faceCache() {
    static std::unordered_map<std::string, std::shared_ptr<Font>> cache;
    return cache;
}

// FreeType's 26.6 fixed point, in 1/64 pixel: 12.5 becomes 800.
long to26_6(float size) { return std::lround(double(size) * 64.0); }

// Ink of a premultiplied colour pixel: its coverage, less for light colours,
// so that a colour picture keeps its features when drawn in one colour.
uint8_t inkOf(const uint8_t* bgra) {
    // The weights add up to 256, so white has luma 255. Opaque white keeps 255 - 153 = 102 of ink,
    // opaque black the full 255.
    const int luma = (29 * bgra[0] + 150 * bgra[1] + 77 * bgra[2]) >> 8;
    const int ink = int(bgra[3]) - luma * 3 / 5;
    return uint8_t(std::clamp(ink, 0, 255));
}

}  // namespace

// Gives null with the reason in error when the face cannot be opened; error is left alone on
// success. Failures are not cached, so a later call tries the file again.
std::shared_ptr<Font> Font::load(const std::string& fullPath, std::string& error, int faceIndex) {
    auto& cache = faceCache();
    // Face 0 is stored under the plain path, others under a suffix such as "#2", so the faces of
    // one collection file do not collide.
    const std::string key = faceIndex == 0 ? fullPath : fullPath + "#" + std::to_string(faceIndex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    FT_Library lib = library();
    if (!lib) {
        error = "FreeType could not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    FT_Error err = FT_New_Face(lib, fullPath.c_str(), faceIndex, &face);
    if (err != 0 || !face) {
        error = "not a usable font file (FreeType error " + std::to_string(err) + ")";
        return nullptr;
    }
    if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    hb_blob_t* blob = hb_blob_create_from_file(fullPath.c_str());
    hb_face_t* hbFace = hb_face_create(blob, unsigned(faceIndex));
    // HarfBuzz objects keep their own reference to what they were made from, so the blob and later
    // hbFace can be let go here; shaping_ keeps both alive.
    hb_blob_destroy(blob);
    std::shared_ptr<Font> font(new Font());
    // -1 means not looked up yet; 0 cannot serve, as it is the index of the missing glyph.
    std::fill(std::begin(font->asciiGlyphs_), std::end(font->asciiGlyphs_), -1);
    font->path_ = fullPath;
    font->faceIndex_ = faceIndex;
    font->face_ = face;
    font->bitmapOnly_ = !FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0;
    font->shaping_ = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    cache.emplace(key, font);
    return font;
}

Font::~Font() {
    if (shaping_) hb_font_destroy(shaping_);
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

// Makes size current on the shared face and remembers it to skip repeated work. Sizes that round
// to 0 or less in 1/64 pixel are refused.
bool Font::setSize(float size) const {
    const long s = to26_6(size);
    if (s <= 0) return false;
    auto face = static_cast<FT_Face>(face_);
    if (bitmapOnly_) {
        // One strike serves every size: the smallest at least as large, else
        // the largest; glyphScale() scales what it draws.
        if (currentSize_ == 0) return true;
        int best = 0;
        // y_ppem is in 1/64 pixel like s. With strikes of 20, 40 and 64 and a first request of 32,
        // 40 replaces 20 for being large enough, and 64 loses to 40 for being larger than needed.
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            const FT_Pos have = face->available_sizes[best].y_ppem, cand = face->available_sizes[i].y_ppem;
            if ((cand >= s && (have < s || cand < have)) || (have < s && cand > have)) best = i;
        }
        if (FT_Select_Size(face, best) != 0) return false;
        currentSize_ = 0;
        return true;
    }
    if (s == currentSize_) return true;
    // At 72 dpi a point is one pixel, so size counts pixels.
    if (FT_Set_Char_Size(face, 0, s, 72, 72) != 0) {
        // Bitmap-only faces accept only their fixed sizes; use the first.
        if (face->num_fixed_sizes <= 0 || FT_Select_Size(face, 0) != 0) return false;
    }
    currentSize_ = s;
    return true;
}

// Reads the strike now selected, so for bitmap-only faces setSize() must have succeeded first.
// Size 32 on a strike of 128 gives 0.25.
float Font::glyphScale(float size) const {
    if (!bitmapOnly_) return 1.f;
    auto face = static_cast<FT_Face>(face_);
    const float ppem = float(face->size->metrics.y_ppem);
    return ppem > 0.f ? size / ppem : 1.f;
}

// The descender is negative below the baseline, so subtracting it adds its depth: 1900 and -500 in
// an em of 2000 give 24 at size 20. Faces without usable metrics get 1.2 times the size.
float Font::lineHeight(float size) const {
    auto face = static_cast<FT_Face>(face_);
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0 && face->ascender - face->descender > 0)
        return float(face->ascender - face->descender) * size / float(face->units_per_EM);
    return size * 1.2f;
}

float Font::ascender(float size) const {
    auto face = static_cast<FT_Face>(face_);
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0 && face->ascender - face->descender > 0)
        return float(face->ascender) * size / float(face->units_per_EM);
    // Same split of the 1.2 line as a typical Latin face.
    return size * 0.95f;
}

// Gives 0 for a character the face lacks. ASCII results are kept in an array, as they are asked
// for most; others go to FreeType each time.
uint32_t Font::glyphIndex(char32_t cp) const {
    if (cp >= 128) return FT_Get_Char_Index(static_cast<FT_Face>(face_), cp);
    int32_t& known = asciiGlyphs_[cp];
    if (known < 0) known = int32_t(FT_Get_Char_Index(static_cast<FT_Face>(face_), cp));
    return uint32_t(known);
}

float Font::glyphAdvance(uint32_t glyphIndex, float size) const {
    // Size in the upper 32 bits, glyph in the lower, so sizes that round to the same 1/64 pixel
    // share an entry.
    const uint64_t key = (uint64_t(to26_6(size)) << 32) | glyphIndex;
    auto it = advanceCache_.find(key);
    if (it != advanceCache_.end()) return it->second;
    float adv = 0.f;
    auto face = static_cast<FT_Face>(face_);
    if (setSize(size) && FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) == 0)
        adv = float(face->glyph->advance.x) / 64.f * glyphScale(size);
    // A glyph that failed to load is stored too, with advance 0, and is not tried again.
    advanceCache_.emplace(key, adv);
    return adv;
}

float Font::kerning(uint32_t left, uint32_t right, float size) const {
    auto face = static_cast<FT_Face>(face_);
    // Index 0 is the missing glyph, which has no pairs. The size must be set first because
    // FreeType scales the result to it.
    if (!FT_HAS_KERNING(face) || left == 0 || right == 0 || !setSize(size)) return 0.f;
    FT_Vector k;
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &k) != 0) return 0.f;
    return float(k.x) / 64.f;
}

// One HarfBuzz font serves all sizes, so the result is right for this size only until the next
// call with another. Positions come out in 1/64 pixel.
hb_font_t* Font::shapingFont(float size) const {
    const int scale = int(to26_6(size));
    hb_font_set_scale(shaping_, scale, scale);
    return shaping_;
}

// x and y are the pen position on the baseline, and originX and originY the point that lands on
// the bitmap's top left corner. Rows count downwards while bitmap_top counts up from the baseline,
// hence the subtraction: y 20, bitmap_top 15 and origin 0 start at row 5. Glyph 0 draws nothing.
void Font::drawGlyph(uint32_t glyph, float size, float x, float y, int originX, int originY, uint8_t* bitmap,
                     int width, int height) const {
    auto face = static_cast<FT_Face>(face_);
    if (glyph == 0 || !setSize(size)) return;
    if (bitmapOnly_) {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return;
        const float scale = glyphScale(size);
        const FT_GlyphSlotRec* g = face->glyph;
        blitScaled(scale, int(std::lround(x)) + int(std::lround(float(g->bitmap_left) * scale)) - originX,
                   int(std::lround(y)) - int(std::lround(float(g->bitmap_top) * scale)) - originY, bitmap,
                   width, height);
        return;
    }
    // FT_LOAD_RENDER turns an outline into a bitmap in the slot, where blit() expects it.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) return;
    const FT_GlyphSlotRec* g = face->glyph;
    blit(int(std::lround(x)) + g->bitmap_left - originX, int(std::lround(y)) - g->bitmap_top - originY,
         bitmap, width, height);
}

// Copies the slot's bitmap with its corner at left, top. Pixels outside the target are skipped, so
// a glyph may hang over any edge.
void Font::blit(int left, int top, uint8_t* bitmap, int width, int height) const {
    const FT_Bitmap& bm = static_cast<FT_Face>(face_)->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO &&
        bm.pixel_mode != FT_PIXEL_MODE_BGRA)
        return;
    for (unsigned row = 0; row < bm.rows; ++row) {
        const int by = top + int(row);
        if (by < 0 || by >= height) continue;
        const unsigned char* src = bm.buffer + long(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
            const int bx = left + int(col);
            if (bx < 0 || bx >= width) continue;
            uint8_t v;
            // Mono bitmaps pack eight pixels to a byte, highest bit first: column 10 is byte 1,
            // mask 0x20.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_BGRA)
                v = inkOf(src + col * 4);
            else
                v = src[col];
            uint8_t& dst = bitmap[size_t(by) * size_t(width) + size_t(bx)];
            // The stronger coverage wins, so overlapping glyphs neither erase each other nor
            // overflow the byte.
            dst = std::max(dst, v);
        }
    }
}

void Font::blitScaled(float scale, int left, int top, uint8_t* bitmap, int width, int height) const {
    const FT_Bitmap& bm = static_cast<FT_Face>(face_)->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    if (bm.width == 0 || bm.rows == 0 || scale <= 0.f) return;
    // Rounded up and at least 1, so a tiny glyph does not vanish: a width of 10 at 0.25 gives 3.
    const int dw = std::max(1, int(std::ceil(float(bm.width) * scale)));
    const int dh = std::max(1, int(std::ceil(float(bm.rows) * scale)));
    // Each target pixel takes the mean of the source pixels whose centres
    // fall in it (the nearest one when scaling up).
    std::vector<uint32_t> sum(size_t(dw) * size_t(dh), 0), count(size_t(dw) * size_t(dh), 0);
    for (unsigned row = 0; row < bm.rows; ++row) {
        // At scale 0.25, source rows 0 to 3 have centres 0.125 to 0.875 and fall in target row 0;
        // row 4 starts row 1. The min keeps rounding from stepping past the last row.
        const int ty = std::min(dh - 1, int((float(row) + 0.5f) * scale));
        const unsigned char* src = bm.buffer + long(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
            const int tx = std::min(dw - 1, int((float(col) + 0.5f) * scale));
            const uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_BGRA ? inkOf(src + col * 4) : src[col];
            sum[size_t(ty) * size_t(dw) + size_t(tx)] += v;
            ++count[size_t(ty) * size_t(dw) + size_t(tx)];
        }
    }
    for (int ty = 0; ty < dh; ++ty) {
        const int by = top + ty;
        if (by < 0 || by >= height) continue;
        for (int tx = 0; tx < dw; ++tx) {
            const int bx = left + tx;
            if (bx < 0 || bx >= width) continue;
            const size_t i = size_t(ty) * size_t(dw) + size_t(tx);
            uint32_t c = count[i];
            uint32_t s = sum[i];
            // At scale 2, source column 0 lands in target column 1 and leaves column 0 empty; its
            // centre, 0.5 / 2 = 0.25, leads back to source column 0.
            if (c == 0) {
                // Scaled up: the source pixel under this one's centre.
                const unsigned sx = std::min(bm.width - 1, unsigned((float(tx) + 0.5f) / scale));
                const unsigned sy = std::min(bm.rows - 1, unsigned((float(ty) + 0.5f) / scale));
                const unsigned char* src = bm.buffer + long(sy) * bm.pitch;
                s = bm.pixel_mode == FT_PIXEL_MODE_BGRA ? inkOf(src + sx * 4) : src[sx];
                c = 1;
            }
            uint8_t& dst = bitmap[size_t(by) * size_t(width) + size_t(bx)];
            dst = std::max(dst, uint8_t(s / c));
        }
    }
}

namespace detail {

// Lists the code points of each face in the file as inclusive ranges. False means that not even
// the first face opened; if a later one fails, those already read are kept.
bool readFontCoverage(const std::string& path, std::vector<CharRanges>& faces) {
    faces.clear();
    FT_Library lib = library();
    if (!lib) return false;
    // The real number is known only once the first face is open, so the loop starts with 1 and
    // corrects it inside.
    long count = 1;
    for (long index = 0; index < count; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, path.c_str(), index, &face) != 0 || !face) return index > 0;
        count = face->num_faces;
        CharRanges ranges;
        if (face->charmap || FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            FT_UInt glyph = 0;
            for (FT_ULong cp = FT_Get_First_Char(face, &glyph); glyph != 0;
                 cp = FT_Get_Next_Char(face, cp, &glyph)) {
                // Relies on FreeType giving code points in rising order: 65, 66, 67, 97 become
                // 65-67 and 97-97.
                if (!ranges.empty() && ranges.back().second + 1 == cp)
                    ranges.back().second = char32_t(cp);
                else
                    ranges.emplace_back(char32_t(cp), char32_t(cp));
            }
        }
        FT_Done_Face(face);
        // A face without a Unicode charmap adds an empty entry, so that positions in faces match
        // face indices.
        faces.push_back(std::move(ranges));
    }
    return true;
}

// Lenient: malformed input is left out without a replacement character, so the result may be
// shorter than expected but holds only valid code points. E2 82 AC gives 0x20AC.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int len;
        char32_t cp;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            ++i;  // stray continuation or invalid lead byte
            continue;
        }
        if (i + size_t(len) > n) break;  // truncated sequence at the end
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point each length may carry, indexed by length; it turns away overlong
        // forms. C0 80 decodes to 0, below 0x80, and is dropped.
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Only the lead byte is skipped, so a good character right after it survives: C3 41
            // still yields "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// Expects valid code points such as decodeUtf8() returns, as it does no checks of its own. 0x20AC
// becomes E2 82 AC.
std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace detail

}  // namespace engine
