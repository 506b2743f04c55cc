#include "platform/MeshRenderer.h"

// MeshRenderer has no behaviour of its own beyond its settings; this file
// keeps the class's file pair complete for the renderer to come.
