// The stb implementations, alone in this file because they warn under
// -Wall -Wextra; the headers are included as system headers.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
