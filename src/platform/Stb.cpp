// The one definition of the stb libraries the program uses (each header is
// the whole library): stb_vorbis decodes the sounds (platform/audio),
// stb_image reads the icon atlas (PNG only) and stb_image_write writes
// screenshots (frontend). stb_truetype, which only the font baking uses, is
// defined with it (frontend/FontAtlasBake.cpp). Elsewhere only their
// declarations are included. Their code is not ours: its warnings stay quiet.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wshadow"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#pragma clang diagnostic ignored "-Wcomma"
#endif
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop
