// GlHeaders: the OpenGL 3.3 core declarations, taken from the system headers with prototypes on.
// libGL exports every core entry point, so no loader is needed on Linux.
#pragma once
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
