// Shared fixtures for the game's tests and benchmarks.
