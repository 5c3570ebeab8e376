// Face names of the handset settings (Windows names) to installed font files: the
// face→file map first, then a table of the usual Japanese handset faces, then
// fontconfig's own match; a match without Japanese falls back along a chain of
// Japanese Gothic families.
#include <fontconfig/fontconfig.h>

#include <map>
#include <string>
#include <utility>

#include "graphics/font/gfx_font.h"
#include "graphics/font/gfx_font_internal.h"
#include "vm/platform/RkPorting.h"

namespace {

struct FaceAlias {
  const char* face;
  const char* family;
};

// The lookup in tableFamily compares bytes exactly, so the full-width and the ASCII spelling each
// need a row. A name in another case or spacing misses the table and goes to fontconfig as it
// stands.
constexpr FaceAlias kFaceTable[] = {
    {"ＭＳ ゴシック", "IPAGothic"},     {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},  {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ＵＩ Gothic", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},         {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},      {"MS PMincho", "IPAPMincho"},
};

// Tried in this order by GfxFontResolveFile; the first family that is really present and covers
// Japanese wins, so moving an entry changes which substitute appears.
constexpr const char* kFallbackFamilies[] = {"IPAGothic", "VL Gothic", "TakaoGothic", "Noto Sans CJK JP"};

// The map is built on first use, so an entry can be added before this file's own globals would
// have been initialised.
std::map<std::string, std::string>& fileMap() {
  static std::map<std::string, std::string> map;
  return map;
}

std::string tableFamily(const std::string& face) {
  for (const FaceAlias& alias : kFaceTable)
    if (face == alias.face) return alias.family;
  // A name without a row is taken to be a family name already, which lets any installed family be
  // chosen directly.
  return face;
}

// fontconfig's best file for a family, and whether it covers Japanese and carries the
// family asked for.
struct Match {
  GfxFontFile file;
  bool japanese = false;
  // Needed because fontconfig answers with its nearest font even when the family is not installed;
  // finding a match alone proves nothing about the name.
  bool sameFamily = false;
};

Match fontconfigMatch(const std::string& family, bool fixedPitch) {
  Match result;
  // Initialisation is tried once per process. If it fails, this and later calls return an empty
  // match, which the resolver treats as nothing found.
  static bool ready = FcInit() == FcTrue;
  if (!ready) return result;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  if (fixedPitch) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  // Both substitutions must run before FcFontMatch: they apply the configuration's aliases and
  // fill in the properties the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult status = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &status);
  if (match) {
    FcChar8* path = nullptr;
    int index = 0;
    // The returned string belongs to the match pattern, so it is copied into the result before
    // FcPatternDestroy below.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) result.file.path = reinterpret_cast<char*>(path);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    result.file.index = index;
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch)
      result.japanese = FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
    FcChar8* name = nullptr;
    // One font can carry several family names, for example one per language, so the names are
    // walked by index until fontconfig reports no more.
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) result.sameFamily = true;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return result;
}

}  // namespace

void GfxFontMapFaceToFile(const std::string& face, const std::string& path) { fileMap()[face] = path; }

GfxFontFile GfxFontResolveFile(const std::string& face, bool fixedPitch) {
  auto mapped = fileMap().find(face);
  // An explicit mapping wins over the table and fontconfig. The path is returned unchecked with
  // face index 0, so in a font collection it means the first face.
  if (mapped != fileMap().end()) return GfxFontFile{mapped->second, 0};
  std::string family = tableFamily(face);
  Match first = fontconfigMatch(family, fixedPitch);
  // The right family is accepted even without Japanese coverage, and another family is accepted if
  // it has it. Only a match that fails both tests reaches the fallback chain.
  if (first.sameFamily || (first.japanese && !first.file.path.empty())) return first.file;
  for (const char* fallback : kFallbackFamilies) {
    Match next = fontconfigMatch(fallback, fixedPitch);
    if (next.sameFamily && next.japanese) {
      nxc_printf("Font \"%s\" is not installed; using \"%s\"\n", face.c_str(), fallback);
      return next.file;
    }
  }
  if (!first.file.path.empty())
    nxc_printf("Font \"%s\" is not installed; using \"%s\"\n", face.c_str(), first.file.path.c_str());
  else
    nxc_printf("Font \"%s\" is not installed and no font was found; its text is not drawn\n", face.c_str());
  return first.file;
}

std::string GfxFontResolveFace(const std::string& face, bool fixedPitch) {
  return GfxFontResolveFile(face, fixedPitch).path;
}
