#pragma once
// Small GL helpers shared by the world and interface renderers.
#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

// Compiles and links a program from ES 3.00 sources; 0 and a message on failure.
GLuint Program(const char* vertexSource, const char* fragmentSource, std::string* error);

}  // namespace engine::gl
