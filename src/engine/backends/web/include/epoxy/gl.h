#pragma once
// The browser build draws through WebGL2, whose calls are the GL ES 3.0 ones:
// the renderers include this in place of libepoxy.
#include <GLES3/gl3.h>
