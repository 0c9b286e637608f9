// MeshPrimitives: procedural meshes for models built from parts, all centred on the origin.
#pragma once
#include "platform/render/Mesh.h"

namespace engine {

namespace MeshPrimitives {

/// Edge `size`, flat faces.
Mesh Cube(float size = 1.0f);
/// Latitude-longitude sphere of the given radius (diameter 1 by default).
Mesh Sphere(float radius = 0.5f, int longitudeSegments = 24, int latitudeSegments = 16);
/// Subdivided icosahedron; level 0 is the icosahedron itself (clamped to 0..5).
Mesh Icosphere(int level = 2, float radius = 0.5f);
/// Along y, from -height/2 to +height/2, with flat caps.
Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
/// Along y; `height` is the whole length, caps included.
Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
/// Base on y = -height/2, apex at y = +height/2.
Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
/// In the x-z plane facing up (+y), `size` on each side.
Mesh Plane(float size = 10.0f, int subdivisions = 10);
/// In the x-y plane facing -z, towards a camera that looks along +z.
Mesh Quad(float size = 1.0f);
/// Ring in the x-z plane around the y axis.
Mesh Torus(float majorRadius = 0.5f, float minorRadius = 0.15f, int majorSegments = 32, int minorSegments = 12);

}  // namespace MeshPrimitives

}  // namespace engine
