// FreeType, for the font engine: opened at the first font face made.
// An FT_Error is 0 for success: the calls that report one fail with 1.
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY freetype, "libfreetype.so.6", "text is measured by its size alone and not drawn"
LAZY_SYMBOL FT_Init_FreeType, 1
LAZY_SYMBOL FT_New_Face, 1
LAZY_SYMBOL FT_Done_Face, 1
LAZY_SYMBOL FT_Request_Size, 1
LAZY_SYMBOL FT_Select_Size, 1
LAZY_SYMBOL FT_Load_Char, 1
LAZY_SYMBOL FT_Render_Glyph, 1
LAZY_SYMBOL FT_Outline_Transform
LAZY_SYMBOL FT_Outline_EmboldenXY, 1
LAZY_SYMBOL FT_MulFix
