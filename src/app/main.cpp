// The program's entry. The main window does not exist yet, so the program says so and stops
// instead of showing an empty window.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "Quorvane Orlin: the main window is not built yet; run the tests instead.\n");
    return 2;
}
