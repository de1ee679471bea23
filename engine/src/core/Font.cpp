// FreeType faces shared per file, glyph advances and coverage rendering.
#include "core/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"

namespace engine {

namespace {

FT_Library library() {
    // Lives for the whole process, like the faces it owns.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

std::unordered_map<std::string, std::shared_ptr<Font>>& faceCache() {
    static std::unordered_map<std::string, std::shared_ptr<Font>> cache;
    return cache;
}

long to26_6(float size) { return std::lround(double(size) * 64.0); }

}  // namespace

std::shared_ptr<Font> Font::load(const std::string& fullPath, std::string& error) {
    auto& cache = faceCache();
    auto it = cache.find(fullPath);
    if (it != cache.end()) return it->second;
    FT_Library lib = library();
    if (!lib) {
        error = "FreeType could not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    // A font in an app's archive is read into memory, which the face uses
    // for as long as it lives.
    std::vector<uint8_t> bytes;
    FileUtils* files = FileUtils::getInstance();
    const bool packed = files->isInAssetSource(fullPath);
    if (packed) {
        bytes = files->getDataFromFile(fullPath);
        if (bytes.empty()) {
            error = "cannot be read from the archive";
            return nullptr;
        }
    }
    FT_Error err = packed ? FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), 0, &face)
                          : FT_New_Face(lib, fullPath.c_str(), 0, &face);
    if (err != 0 || !face) {
        error = "not a usable font file (FreeType error " + std::to_string(err) + ")";
        return nullptr;
    }
    if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    std::shared_ptr<Font> font(new Font());
    font->path_ = fullPath;
    font->bytes_ = std::move(bytes);
    font->face_ = face;
    cache.emplace(fullPath, font);
    return font;
}

Font::~Font() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

bool Font::setSize(float size) const {
    const long s = to26_6(size);
    if (s == currentSize_) return true;
    if (s <= 0) return false;
    auto face = static_cast<FT_Face>(face_);
    if (FT_Set_Char_Size(face, 0, s, 72, 72) != 0) {
        // Bitmap-only faces accept only their fixed sizes; use the first.
        if (face->num_fixed_sizes <= 0 || FT_Select_Size(face, 0) != 0) return false;
    }
    currentSize_ = s;
    return true;
}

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

float Font::glyphAdvance(uint32_t glyphIndex, float size) const {
    const uint64_t key = (uint64_t(to26_6(size)) << 32) | glyphIndex;
    auto it = advanceCache_.find(key);
    if (it != advanceCache_.end()) return it->second;
    float adv = 0.f;
    auto face = static_cast<FT_Face>(face_);
    if (setSize(size) && FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) == 0)
        adv = float(face->glyph->advance.x) / 64.f;
    advanceCache_.emplace(key, adv);
    return adv;
}

bool Font::hasGlyph(char32_t cp) const { return FT_Get_Char_Index(static_cast<FT_Face>(face_), cp) != 0; }

std::vector<float> Font::advances(const std::u32string& text, float size) const {
    std::vector<float> out(text.size(), 0.f);
    auto face = static_cast<FT_Face>(face_);
    if (!setSize(size)) return out;
    const bool kerning = FT_HAS_KERNING(face);
    FT_UInt prev = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const FT_UInt index = FT_Get_Char_Index(face, text[i]);
        if (index == 0) {
            prev = 0;
            continue;  // no glyph: draws as nothing
        }
        float adv = glyphAdvance(index, size);
        if (kerning && prev != 0 && i > 0) {
            FT_Vector k;
            if (FT_Get_Kerning(face, prev, index, FT_KERNING_DEFAULT, &k) == 0) adv += float(k.x) / 64.f;
        }
        out[i] = adv;
        prev = index;
    }
    return out;
}

void Font::draw(const std::u32string& text, float size, float x, float y, std::vector<uint8_t>& bitmap,
                int width, int height) const {
    auto face = static_cast<FT_Face>(face_);
    if (!setSize(size)) return;
    const bool kerning = FT_HAS_KERNING(face);
    float pen = x;
    FT_UInt prev = 0;
    for (char32_t cp : text) {
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        if (index == 0) {
            prev = 0;
            continue;  // no glyph: draws as nothing
        }
        const float adv = glyphAdvance(index, size);
        if (kerning && prev != 0) {
            FT_Vector k;
            if (FT_Get_Kerning(face, prev, index, FT_KERNING_DEFAULT, &k) == 0) pen += float(k.x) / 64.f;
        }
        prev = index;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) blit(pen, y, bitmap, width, height);
        pen += adv;
    }
}

void Font::blit(float pen, float baseline, std::vector<uint8_t>& bitmap, int width, int height) const {
    const FT_GlyphSlotRec* g = static_cast<FT_Face>(face_)->glyph;
    const FT_Bitmap& bm = g->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
    const int left = int(std::lround(pen)) + g->bitmap_left;
    const int top = int(std::lround(baseline)) - g->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
        const int by = top + int(row);
        if (by < 0 || by >= height) continue;
        const unsigned char* src = bm.buffer + long(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
            const int bx = left + int(col);
            if (bx < 0 || bx >= width) continue;
            uint8_t v;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            else
                v = src[col];
            uint8_t& dst = bitmap[size_t(by) * size_t(width) + size_t(bx)];
            dst = std::max(dst, v);
        }
    }
}

namespace detail {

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
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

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
