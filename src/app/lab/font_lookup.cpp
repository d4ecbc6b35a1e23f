#include "app/lab/font_lookup.hpp"

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace App::Lab {

std::string find_font_file(const std::string& pattern_text) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
    if (pattern != nullptr) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match != nullptr) {
            // fontconfig always answers with some font; only the family asked for will do.
            FcChar8* family = nullptr;
            FcChar8* path = nullptr;
            FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
            FcChar8* wanted_family = nullptr;
            const bool have_wanted = wanted != nullptr &&
                                     FcPatternGetString(wanted, FC_FAMILY, 0, &wanted_family) == FcResultMatch;
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
                (!have_wanted || FcStrCmpIgnoreCase(family, wanted_family) == 0))
                file = reinterpret_cast<const char*>(path);
            if (wanted != nullptr) FcPatternDestroy(wanted);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}

}  // namespace App::Lab
