#pragma once
// Shared helpers of the font tests: the installed font files, temporary
// folders, and outlines read straight from FreeType for comparison.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../GLOB/GLOB_TestUtil.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GRPH/GRPH_Path.h"

inline const std::string kURW = "/usr/share/fonts/type1/urw-base35/";
inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::string FONT_TestData(const std::string& name) { return std::string(VORN_TEST_DATA) + "/fonts/" + name; }

inline std::string FONT_ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void FONT_WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh temporary folder, removed with the object.
class FONT_TempDir {
public:
    FONT_TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fonttestXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        m_path = ::mkdtemp(buf.data());
    }
    ~FONT_TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A PFB form of a Type 1 font file whose encrypted part is binary: an ASCII
// segment up to and including the line end after "eexec", a binary segment up
// to the trailer of zeros, the trailer as an ASCII segment, the end segment.
inline std::string FONT_MakePFB(const std::string& pfa) {
    std::size_t eexec = pfa.find("eexec");
    std::size_t clear = eexec + 5;
    while (clear < pfa.size() && (pfa[clear] == '\r' || pfa[clear] == '\n' || pfa[clear] == ' ')) ++clear;
    // The trailer: the lines of zeros before "cleartomark".
    std::size_t t = pfa.rfind("cleartomark");
    while (t > clear && (pfa[t - 1] == '0' || pfa[t - 1] == '\n' || pfa[t - 1] == '\r')) --t;
    auto segment = [](int type, const std::string& body) {
        std::string s;
        s += '\x80';
        s += static_cast<char>(type);
        std::uint32_t n = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i) s += static_cast<char>((n >> (8 * i)) & 0xFF);
        return s + body;
    };
    return segment(1, pfa.substr(0, clear)) + segment(2, pfa.substr(clear, t - clear)) + segment(1, pfa.substr(t)) +
           std::string("\x80\x03", 2);
}

// An outline as FreeType draws it, unhinted, at `size` units per em: the end
// points of its segments and its contour count.
struct FONT_ReferenceOutline {
    std::vector<std::pair<double, double>> ends;
    int contours = 0;
    double advance = 0;
};

inline FONT_ReferenceOutline FONT_FreeTypeOutline(const std::string& file, unsigned glyph, double size) {
    FONT_ReferenceOutline r;
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(size * 64), 0, 72, 72);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            FT_Outline_Funcs funcs{};
            funcs.move_to = [](const FT_Vector* to, void* u) {
                auto* o = static_cast<FONT_ReferenceOutline*>(u);
                o->ends.emplace_back(static_cast<double>(to->x) / 64.0, static_cast<double>(to->y) / 64.0);
                ++o->contours;
                return 0;
            };
            funcs.line_to = [](const FT_Vector* to, void* u) {
                static_cast<FONT_ReferenceOutline*>(u)->ends.emplace_back(static_cast<double>(to->x) / 64.0, static_cast<double>(to->y) / 64.0);
                return 0;
            };
            funcs.conic_to = [](const FT_Vector*, const FT_Vector* to, void* u) {
                static_cast<FONT_ReferenceOutline*>(u)->ends.emplace_back(static_cast<double>(to->x) / 64.0, static_cast<double>(to->y) / 64.0);
                return 0;
            };
            funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* u) {
                static_cast<FONT_ReferenceOutline*>(u)->ends.emplace_back(static_cast<double>(to->x) / 64.0, static_cast<double>(to->y) / 64.0);
                return 0;
            };
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &r);
            r.advance = static_cast<double>(face->glyph->metrics.horiAdvance) / 64.0;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return r;
}

// The glyph index FreeType gives a glyph name (0 when none).
inline unsigned FONT_FreeTypeGlyphOfName(const std::string& file, const char* name) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    unsigned g = 0;
    if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
        g = FT_Get_Name_Index(face, name);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return g;
}

// Every end point of a segment of our path lies within `tolerance` of some
// end point of the reference, and the other way round.
inline void FONT_ExpectSameOutline(const GRPH_Path& path, const FONT_ReferenceOutline& ref, double tolerance) {
    std::vector<std::pair<double, double>> ours;
    int contours = 0;
    for (int i = 0, p = 0; i < path.GetOperatorCount(); ++i) {
        int op = path.GetOperator(i);
        int points = op == 1 ? 3 : (op == 4 || op == 5) ? 1 : 0;
        if (op == 5) ++contours;
        if (points) ours.emplace_back(path.GetPoint(p + points - 1).x, path.GetPoint(p + points - 1).y);
        p += points;
    }
    EXPECT_EQ(contours, ref.contours);
    auto near = [&](const std::pair<double, double>& a, const std::vector<std::pair<double, double>>& set) {
        for (const auto& b : set)
            if (std::abs(a.first - b.first) <= tolerance && std::abs(a.second - b.second) <= tolerance) return true;
        return false;
    };
    for (const auto& a : ours) EXPECT_TRUE(near(a, ref.ends)) << a.first << "," << a.second;
    for (const auto& b : ref.ends) EXPECT_TRUE(near(b, ours)) << b.first << "," << b.second;
}
