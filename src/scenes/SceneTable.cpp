// The build-index table of the game's scenes.
namespace spacetd {}
