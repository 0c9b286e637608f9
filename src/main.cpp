// spacetd: the game's executable, windowed or --headless.
int main() { return 0; }
