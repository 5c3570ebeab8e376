// fontconfig, for the font engine: opened when the first face name is looked up. FcInit
// fails with FcFalse, the pattern reads with FcResultNoMatch (1), the language test with
// FcLangDifferentLang (2).
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY fontconfig, "libfontconfig.so.1", "no installed font is found for a face name"
LAZY_SYMBOL FcInit
LAZY_SYMBOL FcPatternCreate
LAZY_SYMBOL FcPatternDestroy
LAZY_SYMBOL FcPatternAddString
LAZY_SYMBOL FcPatternAddInteger
LAZY_SYMBOL FcConfigSubstitute
LAZY_SYMBOL FcDefaultSubstitute
LAZY_SYMBOL FcFontMatch
LAZY_SYMBOL FcPatternGetString, 1
LAZY_SYMBOL FcPatternGetInteger, 1
LAZY_SYMBOL FcPatternGetLangSet, 1
LAZY_SYMBOL FcLangSetHasLang, 2
LAZY_SYMBOL FcStrCmpIgnoreCase, 1
